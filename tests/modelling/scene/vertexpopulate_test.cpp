// Copies of a model scattered over the selected vertices of the current object.
#include "modelling/scene/vertexpopulate.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "../../scene/scene_fixture.h"  // EmptyScene
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace vertexpopulate_test {

// A flat 31 x 31-cell grid of side `side` in y = 0, the first `selected`
// vertices selected, every vertex normal n.
CObject3D* Target(float side, int selected, CVector n) {
  CObject3D* o = new CObject3D;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(31, p, t, side / 31.0f);
  Build(*o, p, t);
  for (int i = 0; i < o->nVertices; ++i) {
    o->Vertices[i].Norm = n;
    o->Vertices[i].tag2 = i < selected ? 1 : 0;
  }
  return o;
}

// A box of the given sides.
CObject3D* Model(float sx, float sy, float sz) {
  CObject3D* o = new CObject3D;
  o->Cube(sx, sy, sz);
  return o;
}

CVector Up(const CVector& rot) {
  CMatrix M;
  M.Id();
  M.RotationDegre(rot);
  CVector y{0, 1, 0};
  return y * M;
}

class PopulateVerticesTest : public ::testing::Test {
 protected:
  CObject3D* model = nullptr;
  void SetUp() override {
    EmptyScene(&Scene);
    TOGGLE_ADDED = 0;
    Scene.Focus = 0;
    srand(1);
  }
  void TearDown() override {
    DeleteObject(model);
    Scene.WorldNodesCount[0] = 0;
    Scene.nbAdded = Scene.nbAdded > 8192 ? 0 : Scene.nbAdded;
    EmptyScene(&Scene);
    TOGGLE_ADDED = 0;
    // A copy is left selected, as the command leaves it.
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  }
  void World(CObject3D* o, int status) {
    o->Status = status;
    Scene.World[0] = o;
    Scene.nbWorld = 1;
    Scene.Focus = 0;
  }
};

// 1,000 selected at 80 %: n = 800; a small model gives at most 20 copies, a
// model wider than a tenth of the target fewer; thin divides n by 7.
TEST_F(PopulateVerticesTest, CopyCountsFollowTheSizeRule) {
  struct Case {
    float modelSide;
    int thin;
    int lo, hi;
  };
  const Case cases[] = {{0.1f, 0, 19, 20}, {5.0f, 0, 3, 4}, {0.1f, 1, 2, 2}};
  for (const Case& c : cases) {
    EmptyScene(&Scene);
    World(Target(10.0f, 1000, CVector{0, 1, 0}), 1);
    DeleteObject(model);
    model = Model(c.modelSide, c.modelSide, c.modelSide);
    EXPECT_EQ(PopulateVertices(model, 80, c.thin, 0), 0);
    EXPECT_GE(Scene.nbAdded, c.lo) << c.modelSide << " " << c.thin;
    EXPECT_LE(Scene.nbAdded, c.hi) << c.modelSide << " " << c.thin;
    for (int i = 0; i < Scene.nbAdded; ++i) {
      const CObject3D* a = Scene.Added[i];
      EXPECT_STREQ(a->Name, "IMPOSTOR");
      EXPECT_EQ(a->Status, 2);
      EXPECT_EQ(a->Status2, 10);
      EXPECT_EQ(a->nFaces, model->nFaces);
      EXPECT_EQ(WorldObjectSelected[i], 1);
      EXPECT_EQ(a->Coo.y, 0.0f);  // at a vertex of the grid
    }
    EXPECT_EQ(WorldObjectSelected[Scene.nbAdded], 0);
  }
}

// Tests seed rand: the same seed picks the same vertices.
TEST_F(PopulateVerticesTest, TheSameSeedPicksTheSameVertices) {
  std::vector<float> first;
  for (int run = 0; run < 2; ++run) {
    EmptyScene(&Scene);
    World(Target(10.0f, 1000, CVector{0, 1, 0}), 1);
    DeleteObject(model);
    model = Model(0.1f, 0.1f, 0.1f);
    srand(7);
    PopulateVertices(model, 80, 0, 0);
    for (int i = 0; i < Scene.nbAdded; ++i) {
      if (run == 0) first.push_back(Scene.Added[i]->Coo.x + 100 * Scene.Added[i]->Coo.z);
      else EXPECT_EQ(first[(size_t)i], Scene.Added[i]->Coo.x + 100 * Scene.Added[i]->Coo.z);
    }
  }
  EXPECT_FALSE(first.empty());
}

// No selected vertex: a plain target gets nothing, a skinned one an empty
// append and the result 1.
TEST_F(PopulateVerticesTest, NoSelectionAndSkinnedTargets) {
  model = Model(0.1f, 0.1f, 0.1f);
  CObject3D* t = Target(10.0f, 0, CVector{0, 1, 0});
  World(t, 1);
  const int nf = t->nFaces;
  EXPECT_EQ(PopulateVertices(model, 80, 0, 0), 0);
  EXPECT_EQ(Scene.nbAdded, 0);
  Scene.WorldNodesCount[0] = 1;
  EXPECT_EQ(PopulateVertices(model, 80, 0, 0), 1);
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(t->nFaces, nf);

  // Selected: every copy merged into the target with its vertex's bones.
  for (int i = 0; i < t->nVertices; ++i) {
    t->Vertices[i].tag2 = i < 1000 ? 1 : 0;
    t->Vertices[i].Map2 = CVector2{3.0f, 4.0f};
    t->Vertices[i].Diffuse.Init(0.5f, 0.5f, 0, 0);
  }
  const int nv = t->nVertices;
  EXPECT_EQ(PopulateVertices(model, 80, 0, 0), 1);
  EXPECT_EQ(Scene.nbAdded, 0);
  const int copies = (t->nFaces - nf) / model->nFaces;
  EXPECT_GE(copies, 19);
  EXPECT_LE(copies, 20);
  EXPECT_EQ(t->nFaces - nf, copies * model->nFaces);
  for (int i = nv; i < t->nVertices; ++i) {
    EXPECT_EQ(t->Vertices[i].Map2.x, 3.0f);
    EXPECT_EQ(t->Vertices[i].Diffuse.r, 0.5f);
  }
}

// With 4,090 added objects and 10 copies wanted the copies merge into one
// object even with separate; a full added table refuses.
TEST_F(PopulateVerticesTest, CopiesMergeWhenTheAddedTableLacksRoom) {
  model = Model(0.1f, 0.1f, 0.1f);
  World(Target(10.0f, 1000, CVector{0, 1, 0}), 1);
  Scene.nbAdded = 4090;  // empty slots
  EXPECT_EQ(PopulateVertices(model, 50, 0, 1), 0);  // n = 500: 12 copies at most
  ASSERT_EQ(Scene.nbAdded, 4091);
  const CObject3D* m = Scene.Added[4090];
  ASSERT_TRUE(m);
  EXPECT_STREQ(m->Name, "IMPOSTOR");
  EXPECT_GE(m->nFaces, 10 * model->nFaces);
  EXPECT_EQ(m->nFaces % model->nFaces, 0);
  EXPECT_EQ(WorldObjectSelected[4090], 1);

  Scene.nbAdded = SCENE_OBJECTS;
  Scene.Added[4090] = nullptr;
  EXPECT_EQ(PopulateVertices(model, 50, 0, 1), 0);
  EXPECT_EQ(Scene.nbAdded, (int)SCENE_OBJECTS);
  Scene.Added[4090] = const_cast<CObject3D*>(m);
  Scene.nbAdded = 4091;
}

// A target and a model both without extent: a zero divisor gives no copy.
TEST_F(PopulateVerticesTest, AZeroDivisorGivesNoCopy) {
  CObject3D* t = new CObject3D;
  Build(*t, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}});
  for (int i = 0; i < 3; ++i) t->Vertices[i].tag2 = 1;
  World(t, 1);
  model = new CObject3D;
  Build(*model, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 1, 2}});
  EXPECT_EQ(PopulateVertices(model, 100, 0, 0), 0);
  EXPECT_EQ(Scene.nbAdded, 0);
  // No current object, or none at all: nothing.
  Scene.Focus = 3;
  EXPECT_EQ(PopulateVertices(model, 100, 0, 0), 0);
  EXPECT_EQ(PopulateVertices(nullptr, 100, 0, 0), 0);
}

// The up axis: the normal (times the sign) for PopulateVertices; tilted
// towards the horizontal, a vertical normal kept, for the horizontal form.
TEST_F(PopulateVerticesTest, CopiesStandAlongTheirDirection) {
  const float r = sqrtf(0.5f);
  struct Case {
    bool horizontal;
    int status;
    CVector n;
    CVector up;
  };
  const float hx = 0.34f * r + 0.66f, hy = 0.34f * r, hl = sqrtf(hx * hx + hy * hy);
  const Case cases[] = {
      {false, 1, {0, 1, 0}, {0, 1, 0}},     {false, 0, {0, 1, 0}, {0, -1, 0}},
      {true, 1, {0, 1, 0}, {0, 1, 0}},      {false, 1, {r, r, 0}, {r, r, 0}},
      {true, 1, {r, r, 0}, {hx / hl, hy / hl, 0}},
  };
  for (const Case& c : cases) {
    EmptyScene(&Scene);
    World(Target(10.0f, 1000, c.n), c.status);
    DeleteObject(model);
    model = Model(0.1f, 0.1f, 0.1f);
    if (c.horizontal) PopulateVerticesHorizontal(model, 80, 0, 0);
    else PopulateVertices(model, 80, 0, 0);
    ASSERT_GT(Scene.nbAdded, 0);
    const CVector up = Up(Scene.Added[0]->Rot);
    EXPECT_NEAR(up.x, c.up.x, 1e-3) << c.horizontal << " " << c.n.x;
    EXPECT_NEAR(up.y, c.up.y, 1e-3) << c.horizontal << " " << c.n.x;
    EXPECT_NEAR(up.z, c.up.z, 1e-3) << c.horizontal << " " << c.n.x;
  }
}

}  // namespace vertexpopulate_test
