// Overlap trimming of objects of the scene's tables.
#include "modelling/scene/cutlocal.h"

#include <gtest/gtest.h>

#include <vector>

#include "../../scene/scene_fixture.h"  // EmptyScene
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/cut/overlapcut.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace cutlocal_test {

// Two crossing closed boxes: [0, 2]^3 and [1, 3] x [0.5, 1.5] x [0.5, 1.5].
CObject3D* BoxAt(float x0, float x1, float lo, float hi) {
  CObject3D* o = new CObject3D;
  BuildCubeOutward(*o, 0.0f, 1.0f);
  for (int i = 0; i < o->nVertices; ++i) {
    CVector& p = o->Vertices[i].Stok;
    p.x = x0 + p.x * (x1 - x0);
    p.y = lo + p.y * (hi - lo);
    p.z = lo + p.z * (hi - lo);
  }
  return o;
}

float MaxX(const CObject3D* o) {
  float x = -1e30f;
  for (int i = 0; i < o->nVertices; ++i) x = o->Vertices[i].Stok.x > x ? o->Vertices[i].Stok.x : x;
  return x;
}

float MinX(const CObject3D* o) {
  float x = 1e30f;
  for (int i = 0; i < o->nVertices; ++i) x = o->Vertices[i].Stok.x < x ? o->Vertices[i].Stok.x : x;
  return x;
}

class CutLocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene(&Scene);
    TOGGLE_ADDED = 0;
    TOGGLE_SELECTION = 0;
    Scene.World[0] = BoxAt(0, 2, 0, 2);
    Scene.World[1] = BoxAt(1, 3, 0.5f, 1.5f);
    Scene.nbWorld = 2;
    Scene.Focus = 0;
  }
  void TearDown() override { EmptyScene(&Scene); }
};

// Twice trims both against the untrimmed other: the results are those of
// separate trims of the two originals.
TEST_F(CutLocalTest, TwiceTrimsBothAgainstTheUntrimmedOther) {
  CObject3D* a = Scene.World[0];
  CObject3D* b = Scene.World[1];
  CObject3D* ea = TreatmentFacesOverlap(a, b);
  CObject3D* eb = TreatmentFacesOverlap(b, a);
  ASSERT_TRUE(ea && eb);
  const int na = a->nFaces;
  ASSERT_TRUE(CutLocal(1, 1));
  EXPECT_NE(Scene.World[0], a);
  EXPECT_NE(Scene.World[1], b);
  EXPECT_GT(Scene.World[0]->nFaces, na);  // the face x = 2 is cut around the hole
  EXPECT_EQ(Scene.World[0]->nFaces, ea->nFaces);
  EXPECT_EQ(Scene.World[1]->nFaces, eb->nFaces);
  EXPECT_NEAR(MaxX(Scene.World[0]), 2.0f, 1e-5);
  // The second's sides lose their part inside the first.
  const CObject3D* r = Scene.World[1];
  for (int i = 0; i < r->nVertices; ++i) {
    const float x = r->Vertices[i].Stok.x;
    EXPECT_FALSE(x > 1.001f && x < 1.999f) << x;
  }
  DeleteObject(ea);
  DeleteObject(eb);
}

TEST_F(CutLocalTest, OnceReplacesOnlyTheCurrentObject) {
  CObject3D* b = Scene.World[1];
  ASSERT_TRUE(CutLocal(1, 0));
  EXPECT_EQ(Scene.World[1], b);
  EXPECT_EQ(b->nFaces, 12);
}

// An empty or missing second slot, the same slot, or multiple selection:
// nothing happens.
TEST_F(CutLocalTest, RefusedLinesChangeNothing) {
  CObject3D* a = Scene.World[0];
  CObject3D* b = Scene.World[1];
  Scene.World[1] = nullptr;
  EXPECT_FALSE(CutLocal(1, 1));
  Scene.World[1] = b;
  EXPECT_FALSE(CutLocal(5, 0));
  EXPECT_FALSE(CutLocal(0, 1));
  TOGGLE_SELECTION = 1;
  EXPECT_FALSE(CutLocal(1, 0));
  TOGGLE_SELECTION = 0;
  EXPECT_EQ(Scene.World[0], a);
  EXPECT_EQ(Scene.World[1], b);
}

}  // namespace cutlocal_test
