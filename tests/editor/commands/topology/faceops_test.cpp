// The face operations and junctions through the command entry: which tags
// each command takes, the refusals, the junctions built whole or not at all,
// and the undo of their snapshots.
#include <functional>

#include "editor/core/interface/toolbar.h"  // Required for: buttons, getIndexTB()
#include "editor/state/banks.h"             // Required for: Bank_Object, ReplicateAdded
#include "topology_fixture.h"

namespace {

const char kFaces[] = "You must select faces before applying such an operations.";
const char kTooMuch[] = "Too much faces selected.";

class FaceOps : public TopologyTest {
 protected:
  // A box of side 0.5 without its bottom: its border is the square at y = -0.25.
  static CObject3D* OpenBox() {
    CObject3D* b = Box("open", 0.5f);
    for (int f = 0; f < b->nFaces; ++f) b->Faces[f].tag = f == 2 || f == 3;
    CObject3D* open = b->DuplicateSelected2(0);
    DeleteObject(b);
    return open;
  }
  void TearDown() override {
    for (CObject3D*& b : Bank_Object) DeleteObject(b), b = nullptr;
    TopologyTest::TearDown();
  }
  static int State(int id) { return buttons[getIndexTB(id)][2]; }
};

TEST_F(FaceOps, FaceCountsByTags) {
  // A strip of four faces, the tags given per face.
  struct Case {
    const char* name;
    int id;
    std::vector<short> tags;
    bool facesMode;
    int faces, tagged;
    const char* message;
  };
  const Case cases[] = {
      {"Delete Faces: every non-zero tag goes", 40152, {1, 2, 0, 0}, false, 2, 0, ""},
      {"Delete Faces of every face", 40152, {1, 1, 2, 1}, false, 4, 4, kTooMuch},
      {"Delete Faces without a tag", 40152, {0, 0, 0, 0}, false, 4, 0, kFaces},
      {"Duplicate Faces: a copy of tag 1, tagged alone", 15695, {1, 2, 0, 0}, false, 5, 1, ""},
      {"Duplicate Faces without a tag 1: the whole object", 15695, {2, 2, 0, 0}, false, 8, 4, ""},
      {"Tesselate Faces: one face in four", 57009, {1, 0, 0, 0}, false, 7, 0, ""},
      {"Tesselate Faces without a tag", 57009, {0, 0, 0, 0}, false, 4, 0, kFaces},
      {"Double Faces: a reversed copy", 15000, {1, 0, 0, 0}, false, 5, 1, ""},
      {"Merge Group outside face mode", 16357, {1, 0, 0, 0}, false, 4, 1, kNothing},
      {"Merge Group", 16357, {1, 1, 0, 0}, true, 4, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Strip("strip", 2);
    for (int f = 0; f < 4; ++f) o->Faces[f].tag2 = c.tags[f];
    AddWorld(o);
    Scene.FacesMode = c.facesMode;
    Run(c.id);
    EXPECT_EQ(World(0)->nFaces, c.faces);
    EXPECT_EQ(TaggedFaces(World(0)), c.tagged);
    EXPECT_EQ(Message(), c.message);
  }
}

TEST_F(FaceOps, FacePropertiesAndGroups) {
  CObject3D* o = Strip("strip", 2);
  o->Faces[0].tag2 = 1;
  o->Faces[1].tag2 = 2;
  AddWorld(o);
  o->Modified = 0;
  Run(230);
  EXPECT_EQ(o->Faces[0].ref, 1);
  EXPECT_EQ(o->Faces[1].ref, 0);
  EXPECT_EQ(o->Modified, 1);

  // A keyed object is refused before any tooltip.
  Key(o);
  Run(57204);
  EXPECT_EQ(Message(), "Cannot apply to morph object.");
  EXPECT_EQ(Last("tooltip"), "");

  Reset();
  AddWorld(Strip("strip", 2));
  Run(57204);
  EXPECT_EQ(Last("tooltip"), "SMOOTHING GROUP");
  EXPECT_EQ(Message(), "You must select a group of Faces.");
}

TEST_F(FaceOps, ExtrusionByMode) {
  CObject3D* o = Strip("strip", 2);
  TagFaces(o, {0, 1});
  AddWorld(o);
  Scene.FacesMode = 1;
  Run(608);
  ASSERT_NE(World(0), o);
  EXPECT_GT(World(0)->nFaces, 4);
  EXPECT_EQ(LastLog(), "EXTRUSION");
  EXPECT_EQ(Last("tooltip"), "EXTRUDE FACES");
  EXPECT_EQ(Scene.FacesMode, 0);
  EXPECT_EQ(Scene.VertexTagsMode, 1);
  EXPECT_EQ(State(40202), 3);
  EXPECT_EQ(State(40096), 1);

  // Vertex mode extrudes the open edges of the tagged vertices, no face tagged.
  Reset();
  CObject3D* v = Strip("strip", 2);
  TagVertices(v, {0, 2, 4});
  AddWorld(v);
  Scene.VertexTagsMode = 1;
  Run(608);
  EXPECT_GT(World(0)->nFaces, 4);
  EXPECT_EQ(Last("tooltip"), "EXTRUDE VERTICES");
}

TEST_F(FaceOps, JunctionRefusalsLeaveTheObject) {
  struct Case {
    const char* name;
    int id;
    std::vector<short> tags;
    bool facesMode, bank, closedBank, multi;
    const char* message;
  };
  const Case cases[] = {
      {"multiple selection", 16413, {1, 0, 0, 0}, true, true, false, true, kNothing},
      {"face mode off", 16413, {1, 0, 0, 0}, false, true, false, false, "You must select Faces to replace."},
      {"empty bank", 16414, {1, 0, 0, 0}, true, false, false, false, "Object to Add undefined."},
      {"no face tagged 1", 16413, {2, 2, 0, 0}, true, true, false, false, "You must Select Faces to replace."},
      {"every face tagged", 16413, {1, 1, 1, 1}, true, true, false, false, kTooMuch},
      {"a source without a border", 16413, {1, 0, 0, 0}, true, true, true, false, ""},
      {"previous object: every face tagged", 16418, {1, 1, 1, 1}, true, false, false, false, kTooMuch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    DeleteObject(Bank_Object[0]);
    Bank_Object[0] = c.bank ? (c.closedBank ? Box("bank", 1) : Strip("bank", 1)) : nullptr;
    CObject3D* o = Strip("strip", 2);
    for (int f = 0; f < 4; ++f) o->Faces[f].tag2 = c.tags[f];
    AddWorld(o);
    AddWorld(Strip("previous", 1));
    Scene.FocusOld = 1;
    Scene.FacesMode = c.facesMode;
    if (c.multi) Select({0});
    TagVertices(o, {1, 2});
    const std::vector<unsigned char> before = Save("before.qel");
    Run(c.id);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(World(0), o);
    EXPECT_EQ(Save("after.qel"), before);
  }
}

TEST_F(FaceOps, JunctionsBuildAndRefuseAFullTable) {
  // A strip of four squares with one square cut out, joined to a
  // smaller open box or to a smaller square above the hole. The box is aimed
  // along the cut's normal for a world object of a non-zero attribute value,
  // against it otherwise.
  struct Case {
    const char* name;
    int id;
    bool full;
    int attribute;
    float aim;  // the copy's y axis along (1) or against (-1) the cut faces' normal
  };
  const Case cases[] = {{"previous", 16418, false, 0, 0},       {"bank", 16413, false, 0, -1},
                        {"bank, inverted object", 16413, false, 1, 1}, {"bank, full", 16413, true, 0, 0},
                        {"previous, full", 16418, true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    DeleteObject(Bank_Object[0]);
    Bank_Object[0] = OpenBox();
    CObject3D* o = Strip("strip", 4);
    o->Status = c.attribute;
    TagFaces(o, {2, 3});
    AddWorld(o);
    const CVector normal = o->Faces[2].Norm;
    CObject3D* p = Strip("previous", 1);
    for (int i = 0; i < p->nVertices; ++i) p->Vertices[i].Stok = p->Vertices[i].Stok * 0.5f + CVector{1.25f, 1, 0.25f};
    AddWorld(p);
    Scene.FocusOld = 1;
    Scene.FacesMode = 1;
    const std::vector<unsigned char> before = Save("before.qel");
    if (c.full) Scene.nbWorld = SCENE_OBJECTS;
    Run(c.id);
    if (c.full) {
      EXPECT_EQ(Message(), kWorldFull);
      EXPECT_EQ(World(0), o);
      Scene.nbWorld = 2;
      EXPECT_EQ(Save("after.qel"), before);
      continue;
    }
    ASSERT_EQ(Scene.nbWorld, 3) << Message();
    EXPECT_EQ(World(0)->nFaces, 6);
    EXPECT_EQ(Last("tooltip"), "JUNCTION TO OBJECT");
    EXPECT_GT(World(2)->nFaces, c.id == 16418 ? 0 : 2);
    // The bank junction makes the copy current, in vertex mode.
    EXPECT_EQ(Scene.Focus, c.id == 16418 ? 0 : 2);
    EXPECT_EQ(Scene.VertexTagsMode, c.id == 16418 ? 0 : 1);
    if (c.id == 16418) continue;
    CMatrix M;
    M.Id();
    M.RotationDegre(World(2)->Rot);
    EXPECT_NEAR(M.row(1).dot(normal), c.aim, 1e-4f);
  }
}

TEST_F(FaceOps, UndoGivesBackTheSavedFile) {
  struct Case {
    const char* name;
    int id;
    bool facesMode;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Delete Faces: copies", 40152, false, {"FACES DEL"}},
      {"Extrude Faces: the object before the extrusion", 608, true, {"EXTRUSION"}},
      {"Double Faces: copies", 15000, false, {"DOUBLE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Box("box", 1));
    CObject3D* o = Strip("strip", 2);
    o->Coo.Init(2, 0, 1);
    TagFaces(o, {1, 2});
    AddWorld(o);
    Scene.Focus = 1;
    Scene.FacesMode = c.facesMode;
    EXPECT_EQ(UndoAndAgain(c.id,
                           [&c] {
                             Scene.FacesMode = c.facesMode;
                             Scene.VertexTagsMode = 0;
                           }),
              c.lines);
  }
}

}  // namespace
