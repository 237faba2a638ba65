// Group placement on the scene's tables: the scaling of the group's positions,
// the four common origins (pivots, nothing moving, key frames along, bone
// trees for the world centre only, refusals), and "Bound Horizontal".
#include "modelling/scene/grouporigin.h"

#include <gtest/gtest.h>
#include <string.h>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/bonetree.h"
#include "modelling/groups/placement.h"
#include "modelling/scene/groupscale.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_tables.h"

namespace scene_grouporigin_test {

// A box of edge 2 centred on its origin, placed at coo, with one key frame
// (the rest shape).
CObject3D* Box(CVector coo) {
  CObject3D* o = new CObject3D;
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
  Build(*o, p, {{0, 1, 2}, {1, 3, 2}, {4, 6, 5}, {5, 6, 7}});
  for (int i = 0; i < 8; ++i) o->Vertices[i].Norm = o->Vertices[i].Stok * 0.57735026f;
  o->nKeys = 1;
  o->Keys[0] = new CShortVertex[8];
  for (int i = 0; i < 8; ++i) o->Keys[0][i].Stok = o->Vertices[i].Stok, o->Keys[0][i].Norm = o->Vertices[i].Norm;
  o->Coo = coo;
  return o;
}

std::vector<CVector> World(const CObject3D* o) {
  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
  M.Translation(o->Coo);
  std::vector<CVector> w;
  for (int i = 0; i < o->nVertices; ++i) w.push_back(o->Vertices[i].Stok * M);
  for (int k = 0; k < o->nKeys; ++k)
    for (int i = 0; i < o->nVertices; ++i) w.push_back(o->Keys[k][i].Stok * M);
  return w;
}

void ExpectNear(const CVector& a, const CVector& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// A tree of two bones with pivots at (1, 0, 0) and (1, 2, 0).
CTree* Tree() {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  t->Root->SetPivot(1, 0, 0);
  CNode* child = new CNode(t->Root, 1);
  child->SetPivot(1, 2, 0);
  t->Root->Add(child);
  return t;
}

class GroupOrigin : public ::testing::Test {
 protected:
  // Nothing selected at the start: another case's objects may have left their marks.
  void SetUp() override {
    TOGGLE_ADDED = 0;
    Scene.Focus = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    EmptyScene();
  }
  void TearDown() override {
    TOGGLE_ADDED = 0;
    Scene.Focus = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    EmptyScene();
  }
  // Objects a and b in the table TOGGLE_ADDED chooses, both selected, and an
  // unselected third one.
  void Three(CVector a, CVector b) {
    auto add = [](CObject3D* o) { return TOGGLE_ADDED ? AddAdded(o) : AddWorld(o); };
    WorldObjectSelected[add(Box(a))] = 1;
    WorldObjectSelected[add(Box(b))] = 1;
    add(Box(CVector{100, 0, 0}));
  }
  CObject3D* At(int i) { return TOGGLE_ADDED ? Scene.Added[i] : Scene.World[i]; }
};

}  // namespace scene_grouporigin_test

using namespace scene_grouporigin_test;

TEST_F(GroupOrigin, ScaleSpreadsSelectedPositionsAboutTheirMean) {
  for (int added : {0, 1}) {
    EmptyScene();
    TOGGLE_ADDED = added;
    Three(CVector{0, 0, 0}, CVector{10, 2, 0});
    if (added)
      ScaleAddedCoo(&Scene, 2.0f);
    else
      ScaleWorldCoo(&Scene, 2.0f);
    EXPECT_EQ(At(0)->Coo.x, -5.0f) << added;
    EXPECT_EQ(At(1)->Coo.x, 15.0f) << added;
    EXPECT_EQ(At(1)->Coo.y, 3.0f) << added;
    EXPECT_EQ(At(2)->Coo.x, 100.0f) << added;
    // The other table's function leaves this one.
    if (added)
      ScaleWorldCoo(&Scene, 2.0f);
    else
      ScaleAddedCoo(&Scene, 2.0f);
    EXPECT_EQ(At(0)->Coo.x, -5.0f) << added;
  }
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  ScaleAddedCoo(&Scene, 3.0f);
  EXPECT_EQ(At(0)->Coo.x, -5.0f);
  ScaleWorldCoo(nullptr, 2.0f);
}

TEST_F(GroupOrigin, PivotsOfTheFourForms) {
  struct Case {
    const char* name;
    bool (*run)(QEL*);
    CVector pivot;
  } cases[] = {
      // Boxes of edge 2 at (0, 0, 0) and (4, 2, 0): x -1..5, y -1..3.
      {"mean", [](QEL* q) { return CenterGroupObjects(q, false); }, {2, 1, 0}},
      {"mean with shift: the selected object", [](QEL* q) { return CenterGroupObjects(q, true); }, {4, 2, 0}},
      {"bound centre", BoundCenterGroupObjects, {2, 1, 0}},
      {"ground: largest y", GroundGroupObjects, {2, 3, 0}},
      {"upper: smallest y", UpperGroupObjects, {2, -1, 0}},
  };
  for (int added : {0, 1}) {
    for (const Case& c : cases) {
      EmptyScene();
      memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
      TOGGLE_ADDED = added;
      Three(CVector{0, 0, 0}, CVector{4, 2, 0});
      At(1)->Rot.Init(0, 90, 0);  // the box keeps its extents
      Scene.Focus = 1;
      const std::vector<CVector> w0 = World(At(0)), w1 = World(At(1)), w2 = World(At(2));
      ASSERT_TRUE(c.run(&Scene)) << c.name;
      for (int i = 0; i < 2; ++i) {
        ExpectNear(At(i)->Coo, c.pivot, c.name);
        EXPECT_EQ(At(i)->Rot.x + At(i)->Rot.y + At(i)->Rot.z, 0.0f) << c.name;
        EXPECT_EQ(At(i)->Modified, 1) << c.name;
      }
      // Nothing moves on screen, key frames included; the unselected box stays.
      const std::vector<CVector> a0 = World(At(0)), a1 = World(At(1));
      for (size_t v = 0; v < w0.size(); ++v) ExpectNear(a0[v], w0[v], c.name), ExpectNear(a1[v], w1[v], c.name);
      EXPECT_EQ(At(2)->Coo.x, 100.0f);
      EXPECT_EQ(At(2)->Vertices[0].Stok.x, w2[0].x - 100.0f);
    }
  }
}

TEST_F(GroupOrigin, SameCenterOfTwoCubes) {
  Three(CVector{0, 0, 0}, CVector{4, 0, 0});
  ASSERT_TRUE(CenterGroupObjects(&Scene, false));
  EXPECT_EQ(Scene.World[0]->Coo.x, 2.0f);
  EXPECT_EQ(Scene.World[1]->Coo.x, 2.0f);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Scene.World[0]->Vertices[i].Stok.x, i & 1 ? -1.0f : -3.0f);
    EXPECT_EQ(Scene.World[0]->Keys[0][i].Stok.x, i & 1 ? -1.0f : -3.0f);
    EXPECT_EQ(Scene.World[1]->Vertices[i].Stok.x, i & 1 ? 3.0f : 1.0f);
  }
}

TEST_F(GroupOrigin, BoneTreesMoveOnlyForTheWorldCentre) {
  struct Case {
    const char* name;
    int added;
    bool centre;
    float moved;  // pivot x of the first object's root after
  } cases[] = {
      {"world centre", 0, true, 1.0f + (0.0f - 2.0f)},
      {"world bound centre", 0, false, 1.0f},
      {"added centre", 1, true, 1.0f},
  };
  for (const Case& c : cases) {
    EmptyScene();
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    TOGGLE_ADDED = c.added;
    Three(CVector{0, 0, 0}, CVector{4, 0, 0});
    if (c.added) AddWorld(Box(CVector{0, 0, 0}));
    Scene.WorldTrees[0] = Tree();
    ASSERT_TRUE(c.centre ? CenterGroupObjects(&Scene, false) : BoundCenterGroupObjects(&Scene)) << c.name;
    CNode* root = Scene.WorldTrees[0]->Root;
    EXPECT_EQ(root->Pivot.x, c.moved) << c.name;
    EXPECT_EQ(root->Childs[0]->Pivot.x, c.moved) << c.name;
    EXPECT_EQ(root->Childs[0]->Pivot.y, 2.0f) << c.name;
  }
}

TEST_F(GroupOrigin, WithoutAnyVertexOrSelectionNothingChanges) {
  struct Case {
    const char* name;
    bool (*run)(QEL*);
  } cases[] = {
      {"mean", [](QEL* q) { return CenterGroupObjects(q, false); }},
      {"bound centre", BoundCenterGroupObjects},
      {"ground", GroundGroupObjects},
      {"upper", UpperGroupObjects},
  };
  for (const Case& c : cases) {
    EmptyScene();
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    CObject3D* empty = new CObject3D;
    empty->Coo.Init(5, 6, 7);
    empty->Rot.Init(0, 10, 0);
    WorldObjectSelected[AddWorld(empty)] = 1;
    AddWorld(Box(CVector{3, 0, 0}));  // not selected
    EXPECT_FALSE(c.run(&Scene)) << c.name;
    EXPECT_EQ(empty->Coo.x, 5.0f) << c.name;
    EXPECT_EQ(empty->Rot.y, 10.0f) << c.name;
    EXPECT_EQ(Scene.World[1]->Coo.x, 3.0f) << c.name;
    EXPECT_FALSE(c.run(nullptr)) << c.name;
  }
  // Shift with no object at the selected index.
  EmptyScene();
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  Three(CVector{0, 0, 0}, CVector{4, 0, 0});
  Scene.Focus = 7;
  EXPECT_FALSE(CenterGroupObjects(&Scene, true));
  EXPECT_EQ(Scene.World[1]->Coo.x, 4.0f);
  // An empty table.
  TOGGLE_ADDED = 1;
  EXPECT_FALSE(CenterGroupObjects(&Scene, false));
}

TEST_F(GroupOrigin, BoundHorizontalOnEverySelectedObject) {
  TOGGLE_ADDED = 1;
  Three(CVector{0, 5, 0}, CVector{4, 0, 0});
  for (int i = 0; i < 3; ++i) {
    At(i)->Rot.Init(0, 45, 0);
    for (int v = 0; v < 8; ++v) At(i)->Vertices[v].Stok.x += 1.0f;
  }
  const std::vector<CVector> w0 = World(At(0));
  EXPECT_EQ(BoundHorizontalGroupObjects(&Scene), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(At(i)->Rot.y, 0.0f);
    const CVector c = BoundingCenterH(At(i));
    EXPECT_NEAR(c.x, 0.0f, 1e-5f);
    EXPECT_NEAR(c.z, 0.0f, 1e-5f);
  }
  EXPECT_EQ(At(0)->Coo.y, 5.0f);
  const std::vector<CVector> a0 = World(At(0));
  for (size_t v = 0; v < w0.size(); ++v) ExpectNear(a0[v], w0[v], "bound horizontal");
  EXPECT_EQ(At(2)->Rot.y, 45.0f);
  EXPECT_EQ(BoundHorizontalGroupObjects(nullptr), 0);
}
