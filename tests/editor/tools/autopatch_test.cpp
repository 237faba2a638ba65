// Automatic replication of a model over groups of faces of a target.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "../viewport/view_fixture.h"
#include "editor/menus/panelrows.h"  // command_modes
#include "editor/state/banks.h"
#include "editor/state/extra_create.h"
#include "editor/state/extra_modes.h"
#include "editor/state/extra_viewport.h"
#include "editor/tools/autopatch.h"
#include "editor/tools/cut.h"  // EFCBOSF
#include "foundation/hostwindows.h"

namespace autopatch_test {

int infos = 0;
void CountInfo(const char*) { ++infos; }

// A flat rectangle of two triangles, w along x and d along z, at height y.
CObject3D* Rectangle(float w, float d, float y = 0) {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  const float x = w / 2, z = d / 2;
  o->Vertices[0].Stok = CVector{-x, y, -z};
  o->Vertices[1].Stok = CVector{x, y, -z};
  o->Vertices[2].Stok = CVector{x, y, z};
  o->Vertices[3].Stok = CVector{-x, y, z};
  o->Faces[0].Init(0, 2, 1);
  o->Faces[1].Init(0, 3, 2);
  o->SetFaces();
  o->CalculateNormals(-1);
  o->SetF012();
  o->Coo = o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  o->Calculate();
  return o;
}

// Two sheets of 4 x 4 quads, sx by sz, at y = -sy / 2 and sy / 2: inner vertices
// stand on any group the copy covers, so every copy keeps a part once folded.
// The vertex colours are the weights (1, 0, 0, 0) on fold 0.
CObject3D* Model(float sx, float sy, float sz) {
  CObject3D* o = new CObject3D;
  o->Grid(sx, sz, 4);
  CObject3D top;
  top.Grid(sx, sz, 4);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.y = -sy / 2;
  for (int i = 0; i < top.nVertices; ++i) top.Vertices[i].Stok.y = sy / 2;
  o->Add(&top);
  top.Free();
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Coo = o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  for (int i = 0; i < o->nVertices; ++i) {
    o->Vertices[i].Diffuse.Init(1, 0, 0, 0);
    memset(&o->Vertices[i].Map2, 0, sizeof o->Vertices[i].Map2);
  }
  return o;
}

// The box of an object's vertices placed by its rotation and position.
std::vector<float> WorldBox(CObject3D* o) {
  CMatrix m;
  m.Id();
  m.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
  m.Translation(o->Coo);
  std::vector<float> b{1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector p = o->Vertices[i].Stok * m;
    const float c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) b[k] = std::min(b[k], c[k]), b[k + 3] = std::max(b[k + 3], c[k]);
  }
  return b;
}

std::vector<float> Union(const std::vector<float>& a, const std::vector<float>& b) {
  std::vector<float> u(6);
  for (int k = 0; k < 3; ++k) u[k] = std::min(a[k], b[k]), u[k + 3] = std::max(a[k + 3], b[k + 3]);
  return u;
}

class AutoPatch : public ViewTest {
 protected:
  CObject3D* model = nullptr;

  void SetUp() override {
    ViewTest::SetUp();
    ResetUndoAndEditLog();
    POK_INFO_Text[0] = 0;
    POK_INFOHook = CountInfo;
    infos = 0;
    POZADDED_SINGLE = 0;
    POZADDED_SINGLE_START = -666;
    RADIUS_IMPOSTORS_PATCHSILLY = 1;
    ANGLE_IMPOSTORS_PATCH = ANGLE_IMPOSTORS_PATCH2 = 0;
    model = Model(2, 1, 2);
    ReplicateAdded = model;
  }
  void TearDown() override {
    ResetUndoAndEditLog();
    ReplicateAdded = nullptr;
    DeleteObject(model);
    POK_INFOHook = nullptr;
    POZADDED_SINGLE = 0;
    POZADDED_SINGLE_START = -666;
    ViewTest::TearDown();
  }
  CObject3D* World(CObject3D* o) {
    Scene.World[Scene.nbWorld++] = o;
    return o;
  }
  int Faces(int from = 0) const {
    int n = 0;
    for (int i = from; i < Scene.nbAdded; ++i) n += Scene.Added[i] ? Scene.Added[i]->nFaces : 0;
    return n;
  }
};

TEST_F(AutoPatch, GroupGridFollowsTheFootprint) {
  struct Case {
    float w, d;        // target rectangle
    int copies;        // stored objects
    float lastAlong;   // last placement, along the in-plane x axis from the centre
  } cases[] = {
      {1.5f, 1.5f, 1, 0.0f},   // smaller than the footprint in both directions: one copy at the centre
      {5.5f, 1.0f, 7, 3.0f},   // ex 6.6 over dx 2: nx 3, seven positions 1 apart
      {5.5f, 2.0f, 21, 3.0f},  // ez 2.4 over dz 2: nz 1 as well
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    EmptyEditorScene();
    CObject3D* t = World(Rectangle(c.w, c.d, 1));
    AutoPatchSillyReplicate(model, t, 1);
    EXPECT_EQ(Scene.nbAdded, c.copies);
    for (int i = 0; i < Scene.nbAdded; ++i) EXPECT_STREQ(Scene.Added[i]->Name, "SINGLE");
    EXPECT_EQ(t->Faces[0].tag, 1);
    EXPECT_EQ(t->Faces[1].tag, 1);
    EXPECT_EQ(t->Faces[0].tag2, 1);
    EXPECT_NEAR(fabsf(Pointer.x), c.lastAlong, 1e-4f);
    EXPECT_NEAR(Pointer.y, 1.0f, 1e-4f);
    EXPECT_NEAR(fabsf(Pointer.z), c.copies == 21 ? 1.0f : 0.0f, 1e-4f);
  }
}

TEST_F(AutoPatch, CopiesInsideTheGroupStandAtTheirPositions) {
  CObject3D* t = World(Rectangle(5.5f, 1.0f));
  AutoPatchSillyReplicate(model, t, 1);
  ASSERT_EQ(Scene.nbAdded, 7);
  std::vector<float> x;
  for (int i = 0; i < 7; ++i) x.push_back(Scene.Added[i]->Coo.x);
  std::sort(x.begin(), x.end());
  // The three middle copies do not reach the group's ends: only the z skirts fold.
  for (int i = 2; i <= 4; ++i) EXPECT_NEAR(x[i], (float)(i - 3), 1e-3f) << i;
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(Scene.Added[i]->Coo.z, 0.0f, 1e-3f) << i;
}

TEST_F(AutoPatch, OneSelectedFaceIsTheOnlyGroup) {
  CObject3D* t = new CObject3D;
  t->Grid(4, 4, 4);
  t->Coo = t->Rot = CVector{0, 0, 0};
  t->Impostor = -1;
  t->CalculateNormals(-1);
  World(t);
  t->Faces[5].tag2 = 1;
  AutoPatchSillyReplicate(model, t, 1);
  for (int i = 0; i < t->nFaces; ++i) EXPECT_EQ(t->Faces[i].tag, i == 5 ? 1 : -666) << i;
  ASSERT_EQ(Scene.nbAdded, 1);
  CVector c{0, 0, 0};
  for (int k : {t->Faces[5].v0, t->Faces[5].v1, t->Faces[5].v2}) c = c + t->Vertices[k].Calc / 3.0f;
  EXPECT_NEAR((Pointer - c).Norme(), 0.0f, 1e-4f);
}

TEST_F(AutoPatch, ShiftAndSignPlaceTheCopyAlongTheNormal) {
  CObject3D* tall = Model(1, 3, 1);  // added object 0, height 1.5
  struct Case {
    bool shift;
    float sign;
    int instance;  // the model's instance source
    float offset;  // along s N, in units of the height used
    float h;
  } cases[] = {
      {false, 1, -1, 1, 0.5f}, {true, 1, -1, 0, 0.5f},  {false, -1, -1, 1, 0.5f},
      {true, -1, -1, 0, 0.5f}, {false, 1, 0, 1, 1.5f},  {false, 1, 7, 1, 0.5f},  // 7: no such object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shift << " " << c.sign << " " << c.instance);
    EmptyEditorScene();
    Scene.Added[0] = tall->Duplicate2();
    Scene.nbAdded = 1;
    CObject3D* t = World(Rectangle(20, 20, 2));
    model->Impostor = c.instance;
    AutoPatchInput in = AutoPatchEditorInput();
    in.shift = c.shift;
    const CVector p{1, 2, -1};
    const CVector N = t->Faces[0].NormCalc;
    ASSERT_TRUE(AutoPatchPlace(in, AUTOPATCH_SOURCE, model, t, 1, 0, c.sign, 0, p));
    model->Impostor = -1;
    ASSERT_EQ(Scene.nbAdded, 2);
    const CVector want = p + (c.offset * c.sign * c.h) * N;
    EXPECT_NEAR((Scene.Added[1]->Coo - want).Norme(), 0.0f, 1e-3f);
    EXPECT_NEAR(EFCBOSF, (c.shift ? 0.3f : 0.7f) * c.h, 1e-5f);
    EXPECT_EQ(Scene.Added[1]->nFaces, model->nFaces);
    EXPECT_EQ(POZADDED_SINGLE_START, 1);
  }
  DeleteObject(tall);
}

TEST_F(AutoPatch, GatheringMakesOneObjectPerGroup) {
  // Three selected sides of a box of side 3: three groups of nine copies each.
  int separate = 0, faces = 0;
  std::vector<float> boxes[3];
  for (int single : {0, 1}) {
    SCOPED_TRACE(single);
    EmptyEditorScene();
    CObject3D* t = new CObject3D;
    t->Cube(3, 3, 3);
    t->Coo = t->Rot = CVector{0, 0, 0};
    t->Impostor = -1;
    World(t);
    t->CalculateNormals(-1);
    for (int i = 0; i < t->nFaces; ++i) {
      const CVector& n = t->Faces[i].Norm;
      t->Faces[i].tag2 = n.x > 0.5f || n.y > 0.5f || n.z > 0.5f;
    }
    POZADDED_SINGLE = single;
    AutoPatchSillyReplicate(model, t, 1);
    if (!single) {
      separate = Scene.nbAdded;
      faces = Faces();
      ASSERT_EQ(separate, 27);
      for (int g = 0; g < 3; ++g) {
        boxes[g] = WorldBox(Scene.Added[9 * g]);
        for (int i = 1; i < 9; ++i) boxes[g] = Union(boxes[g], WorldBox(Scene.Added[9 * g + i]));
      }
    } else {
      ASSERT_EQ(Scene.nbAdded, 3);
      EXPECT_EQ(Faces(), faces);
      for (int g = 0; g < 3; ++g) {
        EXPECT_STREQ(Scene.Added[g]->Name, "SINGLE");
        const std::vector<float> b = WorldBox(Scene.Added[g]);
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(b[k], boxes[g][k], 1e-3f) << g << " " << k;
      }
    }
  }
}

TEST_F(AutoPatch, ComposeRotateWithOneDrawsNoTurn) {
  auto run = [&](int n, unsigned seed, bool compose) {
    EmptyEditorScene();
    CObject3D* t = World(Rectangle(1, 1));
    srand(seed);
    if (compose)
      AutoPatchSillyReplicateCompose(model, t, 1);
    else
      AutoPatchSillyReplicateComposeRotate(model, t, 1, n);
    std::vector<float> box;
    if (Scene.nbAdded != 1) return box;
    CVector mn, mx;
    Box(Scene.Added[0], mn, mx);
    return std::vector<float>{mn.x, mn.z, mx.x, mx.z};
  };
  // An asymmetric model: one corner pulled out, so the mirror images and the turn show.
  model->Vertices[1].Stok = model->Vertices[1].Stok * 1.5f;
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const std::vector<float> plain = run(1, seed, true);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(run(1, seed, false), plain);
  }
  // A seed whose second draw turns by a non-zero angle gives another footprint.
  for (unsigned seed = 1; seed < 50; ++seed) {
    srand(seed);
    rand();
    if (rand() % 40 - 20 == 0) continue;
    EXPECT_NE(run(40, seed, false), run(1, seed, true)) << seed;
    break;
  }
}

// Two rectangles in one object, at heights 0 and 2: two groups, each placed
// as it is alone, and the target's tag2 left marking the last group only.
TEST_F(AutoPatch, EachGroupIsPlacedAsAloneAndTheLastStaysMarked) {
  int alone = 0;
  std::vector<std::vector<float>> boxes;
  for (float y : {0.0f, 2.0f}) {
    EmptyEditorScene();
    CObject3D* t = World(Rectangle(5.5f, 1.0f, y));
    AutoPatchSillyReplicate(model, t, 1);
    alone += Scene.nbAdded;
    for (int i = 0; i < Scene.nbAdded; ++i) boxes.push_back(WorldBox(Scene.Added[i]));
  }
  EmptyEditorScene();
  CObject3D* both = Rectangle(5.5f, 1.0f, 0);
  CObject3D* upper = Rectangle(5.5f, 1.0f, 2);
  both->Add(upper);
  DeleteObject(upper);
  both->SetF012();
  both->Calculate();
  World(both);
  AutoPatchSillyReplicate(model, both, 1);
  ASSERT_EQ(alone, 14);
  ASSERT_EQ(Scene.nbAdded, alone);
  for (int i = 0; i < Scene.nbAdded; ++i) {
    const std::vector<float> b = WorldBox(Scene.Added[i]);
    for (size_t k = 0; k < b.size(); ++k) EXPECT_NEAR(b[k], boxes[(size_t)i][k], 1e-4f) << i;
  }
  for (int i = 0; i < both->nFaces; ++i) EXPECT_EQ(both->Faces[i].tag2, both->Faces[i].tag == 2 ? 1 : 0) << i;
  EXPECT_EQ(both->Faces[0].tag, 1);
  EXPECT_EQ(both->Faces[3].tag, 2);
}

// A model far smaller than its group would ask for millions of copies: the
// group is left out at once.
TEST_F(AutoPatch, AGroupAskingForTooManyCopiesIsLeftOut) {
  CObject3D* t = World(Rectangle(400, 400));
  CObject3D* tiny = Model(0.05f, 0.05f, 0.05f);
  const int records = nb_Undo;
  AutoPatchSillyReplicate(tiny, t, 1);
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(nb_Undo - records, 1);  // the group's record, no placement's
  DeleteObject(tiny);
}

TEST_F(AutoPatch, RefusedArgumentsDoNothing) {
  CObject3D* t = World(Rectangle(4, 4));
  const int records = nb_Undo;
  for (int n : {0, -3}) AutoPatchSillyReplicateComposeRotate(model, t, 1, n);
  AutoPatchSillyReplicate(nullptr, t, 1);
  AutoPatchSillyReplicate(model, nullptr, 1);
  for (int face : {-1, 2, 1000}) AutoPatchSillyReplicatePointer(model, t, 1, face, 1);
  ReplicateAdded = nullptr;
  Pointer = CVector{0, 0, 0};
  AutoPatchSillyReplicateTag(model, t, 1, 0, 1);
  ReplicateAdded = model;
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(nb_Undo, records);
  EXPECT_EQ(t->Faces[0].tag, 0);
}

TEST_F(AutoPatch, FullTableStopsTheRunKeepingWhatItPlaced) {
  CObject3D* t = World(Rectangle(5.5f, 1.0f));
  Scene.nbAdded = SCENE_OBJECTS - 2;  // empty slots below
  AutoPatchSillyReplicate(model, t, 1);
  EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS);
  EXPECT_TRUE(Scene.Added[SCENE_OBJECTS - 2] && Scene.Added[SCENE_OBJECTS - 1]);
  EXPECT_EQ(infos, 1);
  EXPECT_STREQ(POK_INFO_Text, "Number of -Additionnals- is overpassed.");
  // A second run is refused at once, with its own message.
  const int records = nb_Undo;
  AutoPatchSillyReplicatePointer(model, t, 1, 0, 1);
  EXPECT_EQ(infos, 2);
  EXPECT_EQ(nb_Undo, records + 1);  // the run's record, no placement's
}

TEST_F(AutoPatch, TaggedRunUsesTheCallersTags) {
  CObject3D* t = World(Rectangle(5.5f, 1.0f));
  t->Faces[0].tag = 1;
  t->Faces[1].tag = 3;
  const int records = nb_Undo;
  AutoPatchSillyReplicatePointer(model, t, 1, 0, 1);
  EXPECT_GT(Scene.nbAdded, 0);
  EXPECT_EQ(t->Faces[1].tag, 3);
  EXPECT_EQ(t->Faces[0].tag2, 1);
  EXPECT_EQ(t->Faces[1].tag2, 0);
  EXPECT_EQ(nb_Undo - records, 1 + 7);  // the run's record and seven placements
}

TEST_F(AutoPatch, PanelRunsUndoByteForByte) {
  for (unsigned code : {5889u, 5890u, 6146u}) {
    SCOPED_TRACE(code);
    EmptyEditorScene();
    ResetUndoAndEditLog();
    World(Rectangle(5.5f, 1.0f));
    Scene.Focus = 0;
    TempDir dir;
    const std::vector<unsigned char> before = SavedScene(dir, "s0.qel");
    srand(3);
    Bouton[0] = 1;
    command_modes(code);
    EXPECT_EQ(Bouton[0], 0);  // the click is consumed
    ASSERT_EQ(Scene.nbAdded, 7);
    EXPECT_EQ(nb_Undo, 8);  // the group's record and one per placement
    EXPECT_NE(SavedScene(dir, "s1.qel"), before);
    // The group tags and selection marks stay on the target, as after any run.
    for (int i = 0; i < 2; ++i) Scene.World[0]->Faces[i].tag = Scene.World[0]->Faces[i].tag2 = 0;
    for (int k = 0; k < 8; ++k) {
      execute_undo();
      marvelous_undo();
    }
    EXPECT_EQ(Scene.nbAdded, 0);
    Scene.Focus = 0;  // undoing the last append leaves no current object
    EXPECT_EQ(SavedScene(dir, "s2.qel"), before);
  }
}

}  // namespace autopatch_test
