// The dialog-backed edits: the reflection value and plane (and its refusals), the
// flatten onto another object, the generator's defaults, and the object dump
// with its failure.
#include "editor/core/interface/dialogedits.h"
#include "editor/state/editlog.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/kit/log.h"
#include "scene/qel.h"
#include "temp_dir.h"

namespace {

const char kNothing[] = "There is nothing to do with your selection.";

// A scene of world objects the test makes; the data folder a temporary one.
class DialogEditsTest : public ::testing::Test {
 protected:
  TempDir data;
  char keptFolder[VELMORA_PARENTDIR_SIZE];
  std::vector<CObject3D*> objects;

  void SetUp() override {
    memcpy(keptFolder, parentdir, sizeof keptFolder);
    snprintf(parentdir, sizeof parentdir, "%s", data.path.c_str());
    Scene.nbWorld = 0;
    Scene.Focus = Scene.FocusOld = -1;
    str_Attention[0] = 0;
  }
  void TearDown() override {
    for (int i = 0; i < SCENE_OBJECTS && i < Scene.nbWorld + 2; i++) Scene.World[i] = Scene.WorldParts[i] = nullptr;
    Scene.nbWorld = 0;
    Scene.Focus = Scene.FocusOld = -1;
    for (CObject3D* o : objects) {
      o->Free();
      delete o;
    }
    std::string inner = data.File("objects_log.txt");
    unlink((inner + "/kept").c_str());
    rmdir(inner.c_str());
    memcpy(parentdir, keptFolder, sizeof keptFolder);
  }
  CObject3D* Track(CObject3D* o) {
    objects.push_back(o);
    return o;
  }
  int AddWorld(CObject3D* o) {
    Scene.World[Scene.nbWorld] = o;
    return Scene.nbWorld++;
  }
  // A box of side 2 at a position, faces unselected.
  CObject3D* Box(const CVector& at) {
    CObject3D* o = Track(new CObject3D);
    o->Cube(2, 2, 2);
    o->Coo = at;
    o->Modified = 0;
    for (int f = 0; f < o->nFaces; f++) o->Faces[f].tag2 = 0, o->Faces[f].ref = 0;
    return o;
  }
  // The square |x|, |z| <= 10 at height 0 as two faces.
  CObject3D* Ground() {
    CObject3D* g = Track(new CObject3D);
    g->Init(4, 2);
    const float c[4][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    for (int i = 0; i < 4; i++) g->Vertices[i].Stok = CVector{c[i][0], 0, c[i][1]};
    g->Faces[0].Init(0, 1, 2);
    g->Faces[1].Init(0, 2, 3);
    for (int f = 0; f < 2; f++) g->Faces[f].Norm = CVector{0, 1, 0};
    g->SetFaces();
    return g;
  }
  // Loose vertices (no faces) at local positions, placed at `at`.
  CObject3D* Points(const std::vector<CVector>& p, const CVector& at) {
    CObject3D* o = Track(new CObject3D);
    o->Init((int)p.size(), 0);
    for (size_t i = 0; i < p.size(); i++) o->Vertices[i].Stok = p[i];
    o->Coo = at;
    return o;
  }
};

TEST_F(DialogEditsTest, GeneratorDefaults) {
  ParamGen gen;
  memset(&gen, 0x5a, sizeof gen);
  InitPG(&gen);
  EXPECT_EQ(gen.num, 8);
  EXPECT_EQ(gen.dx, 4);
  EXPECT_EQ(gen.dy, 4);
  EXPECT_EQ(gen.dz, 4);
  EXPECT_EQ(gen.p, 8);
  EXPECT_EQ(gen.style, 0);
  EXPECT_EQ(gen.application, 0);
  EXPECT_EQ(gen.ask, 0);
  EXPECT_EQ(gen.dq, 2);
  InitPG(nullptr);
}

// The selected faces become reflective and the last one gives the plane
// through its first corner's world position.
TEST_F(DialogEditsTest, ReflectionPlaneFromTheLastSelectedFace) {
  CObject3D* box = Box(CVector{1, 2, 3});
  Scene.Focus = AddWorld(box);
  box->Faces[1].tag2 = 1;
  box->Faces[4].tag2 = 1;
  box->Faces[6].tag2 = 2;  // only 1 is selected
  ScriptEditLogReset();
  doPropertyTexture(false, 12, 40);
  EXPECT_EQ(Scene.Textures[12].Opacity, 40);
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_STREQ(ScriptEdit_Log[0], "FACES SETREFLECT 12 40");
  for (int f = 0; f < box->nFaces; f++) EXPECT_EQ(box->Faces[f].ref, f == 1 || f == 4 ? 1 : 0) << f;
  ASSERT_EQ(box->nPlanes, 1);
  const CFace& face = box->Faces[4];
  const CVector p = box->Vertices[face.v0].Stok + CVector{1, 2, 3};  // no rotation
  EXPECT_FLOAT_EQ(box->Params[0], face.Norm.x);
  EXPECT_FLOAT_EQ(box->Params[1], face.Norm.y);
  EXPECT_FLOAT_EQ(box->Params[2], face.Norm.z);
  EXPECT_NEAR(box->Params[3], -(face.Norm.x * p.x + face.Norm.y * p.y + face.Norm.z * p.z), 1e-5);
  // The plane holds every corner of the face in world space.
  for (int c : {face.v0, face.v1, face.v2}) {
    const CVector w = box->Vertices[c].Stok + CVector{1, 2, 3};
    EXPECT_NEAR(box->Params[0] * w.x + box->Params[1] * w.y + box->Params[2] * w.z + box->Params[3], 0, 1e-4);
  }
  EXPECT_EQ(box->Modified, 1);
  EXPECT_STREQ(str_Attention, "");
}

// Without a current world object, without a selected face, with the planes full
// or for a texture outside the table: the nothing-to-do message, the object as
// it was. The texture's value is set whenever the texture exists.
TEST_F(DialogEditsTest, ReflectionRefusals) {
  CObject3D* box = Box(CVector{0, 0, 0});
  const int n = AddWorld(box);
  const int room = ReflectionPlaneRoom();
  EXPECT_EQ(room, 6);  // the object record holds six of the list's nine
  const struct {
    const char* name;
    int focus;
    bool selected;
    int planes;
    int texture;
    bool valueSet;
  } rows[] = {
      {"no current object", -1, true, 0, 3, true},   {"an index past the table", 5, true, 0, 3, true},
      {"no selected face", n, false, 0, 3, true},    {"the planes full", n, true, room, 3, true},
      {"a negative texture", n, true, 0, -1, false}, {"a texture past the table", n, true, 0, SCENE_SLOTS, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Scene.Focus = r.focus;
    box->nPlanes = r.planes;
    box->Modified = 0;
    for (int f = 0; f < box->nFaces; f++) box->Faces[f].tag2 = r.selected && f == 2 ? 1 : 0;
    Scene.Textures[3].Opacity = 0;
    str_Attention[0] = 0;
    doPropertyTexture(false, r.texture, 77);
    EXPECT_STREQ(str_Attention, kNothing);
    EXPECT_EQ(box->nPlanes, r.planes);
    EXPECT_EQ(box->Faces[2].ref, 0);
    EXPECT_EQ(box->Modified, 0);
    EXPECT_EQ(Scene.Textures[3].Opacity, r.valueSet ? 77 : 0);
  }
  // Values beyond a byte are held to it.
  Scene.Focus = n;
  box->nPlanes = 0;
  doPropertyTexture(false, 3, 999);
  EXPECT_EQ(Scene.Textures[3].Opacity, 255);
}

// Above the ground a vertex drops onto it, below it rises to `amount` under it,
// beyond it stays; the local positions undo the object's placement.
TEST_F(DialogEditsTest, FlattenLaysTheObjectOnTheOther) {
  CObject3D* ground = Ground();
  CObject3D* o = Points({{1, 2, 1}, {-2, -1, 3}, {50, 4, 0}}, CVector{0, 5, 0});
  o->Rot = CVector{0, 90, 0};
  Scene.FocusOld = AddWorld(ground);
  Scene.Focus = AddWorld(o);
  o->Modified = 0;
  o->Calculate();
  std::vector<CVector> before;
  for (int i = 0; i < o->nVertices; i++) before.push_back(o->Vertices[i].Calc);
  kit::ClearLog();
  ScriptEditLogReset();
  doFlatten(0.5f);
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_STREQ(ScriptEdit_Log[0], "FLATTEN 0.500");
  o->Calculate();
  const struct {
    int vertex;
    float y;
  } rows[] = {{0, 0.0f}, {1, 0.0f}, {2, 9.0f}};
  for (const auto& r : rows) {
    const CVector& w = o->Vertices[r.vertex].Calc;
    EXPECT_NEAR(w.y, r.y, 1e-4) << r.vertex;
    EXPECT_NEAR(w.x, before[r.vertex].x, 1e-4) << r.vertex;
    EXPECT_NEAR(w.z, before[r.vertex].z, 1e-4) << r.vertex;
  }
  EXPECT_EQ(o->Modified, 1);
  EXPECT_STREQ(kit::LastLogLine("tooltip"), "tooltip FLATTEN");

  // From below: the vertex is raised to 0.5 under the surface.
  CObject3D* low = Points({{0, -3, 0}}, CVector{0, 0, 0});
  Scene.Focus = AddWorld(low);
  doFlatten(0.5f);
  EXPECT_NEAR(low->Vertices[0].Stok.y, -0.5f, 1e-5);
}

TEST_F(DialogEditsTest, FlattenNeedsBothObjects) {
  CObject3D* o = Points({{0, 3, 0}}, CVector{0, 0, 0});
  const int n = AddWorld(o);
  for (int previous : {-1, 1, 9000}) {
    Scene.Focus = n;
    Scene.FocusOld = previous;
    doFlatten(1);
    EXPECT_FLOAT_EQ(o->Vertices[0].Stok.y, 3) << previous;
  }
  Scene.Focus = -1;
  Scene.FocusOld = n;
  doFlatten(1);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.y, 3);
  Scene.World[n] = nullptr;  // an empty slot
  Scene.Focus = n;
  doFlatten(1);
}

// The dump: one header a slot, the object's and the world part's vertices and
// faces in the formats of the dump, an empty slot as its header alone.
TEST_F(DialogEditsTest, ObjectDump) {
  CObject3D* o = Track(new CObject3D);
  o->Init(3, 1);
  o->Vertices[0].Stok = CVector{1, 2, 3};
  o->Vertices[0].Norm = CVector{0, 1, 0};
  o->Vertices[1].Stok = CVector{-0.5f, 0.25f, 100};
  o->Vertices[2].Stok = CVector{0.0004f, 0, 0};
  CFace& f = o->Faces[0];
  f.Init(0, 1, 2);
  f.nT = 7, f.nL = -1, f.nLV = 3, f.nT2 = 2, f.tag = 99;
  AddWorld(o);
  AddWorld(nullptr);
  AddWorld(nullptr);
  CObject3D* part = Track(new CObject3D);
  part->Init(1, 0);
  part->Vertices[0].Stok = CVector{4, 5, 6};
  Scene.WorldParts[2] = part;
  ASSERT_TRUE(LogObjects());
  EXPECT_EQ(ReadText(data.File("objects_log.txt")),
            "**** Object 0 ****\n"
            "Object\n"
            "------\n"
            "[0]: v:1.000 2.000 3.000 N:0.000 1.000 0.000\n"
            "[1]: v:-0.500 0.250 100.000 N:0.000 0.000 0.000\n"
            "[2]: v:0.000 0.000 0.000 N:0.000 0.000 0.000\n"
            "[0]: 0 1 2, nt: 7, nl: -1, nlv: 3, nt2: 2, tag: 99\n"
            "**** Object 1 ****\n"
            "**** Object 2 ****\n"
            "World Part\n"
            "----------\n"
            "[0]: v:4.000 5.000 6.000 N:0.000 0.000 0.000\n");
}

TEST_F(DialogEditsTest, DumpThatCannotBeWrittenSaysSo) {
  AddWorld(nullptr);
  const std::string inner = data.File("objects_log.txt");
  ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
  WriteBytes(inner + "/kept", {1});
  EXPECT_FALSE(LogObjects());
  EXPECT_STREQ(str_Attention, "Problem accessing file.");
  parentdir[0] = 0;
  str_Attention[0] = 0;
  EXPECT_FALSE(LogObjects());
  EXPECT_STREQ(str_Attention, "Problem accessing file.");
}

}  // namespace
