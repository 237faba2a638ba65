// The fitted plane's square appended to the world table: its record, the undo
// step, and the refusals that leave the table and the object alone.
#include "modelling/scene/planefit.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene_tables.h"

namespace scene_planefit_test {

// A 3 x 3 grid in local x-y on z = 0.5·x + 1.
CObject3D* TiltedGrid() {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(3, p, t);
  for (CVector& q : p) q = CVector{q.x, q.z, 0.5f * q.x + 1};
  CObject3D* o = new CObject3D;
  Build(*o, p, t);
  return o;
}

class ScenePlane : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    EmptyScene();
    Scene.CurrentType = 0;
    UndoRecordId = 0;
  }
};

TEST_F(ScenePlane, AppendsThePlane) {
  CObject3D* o = TiltedGrid();
  o->Rot = CVector{3, 4, 5};
  AddWorld(o);
  Scene.CurrentType = 7;
  const int index = OrientationPlaneGrid(o);
  ASSERT_EQ(index, 1);
  EXPECT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(UndoRecordId, 345);
  CObject3D* q = Scene.World[1];
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q->Name, "PLANE");
  EXPECT_EQ(q->Layer, 7);
  EXPECT_EQ(q->Status, 2);
  ExpectEq(o->Rot, {3, 4, 5}, "the object's rotation is kept");
}

TEST_F(ScenePlane, RefusalsAddNothing) {
  // A fit without solution: every vertex at one y.
  CObject3D* flat = new CObject3D;
  Build(*flat, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  AddWorld(flat);
  EXPECT_EQ(OrientationPlaneGrid(flat), -1);
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(UndoRecordId, 0) << "no undo step";
  EXPECT_EQ(OrientationPlaneGrid(nullptr), -1);

  // A full world table: the object is not even cleaned or tagged.
  CObject3D* o = TiltedGrid();
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 5;
  AddWorld(o);
  const int was = Scene.nbWorld;
  Scene.nbWorld = SCENE_OBJECTS;
  EXPECT_EQ(OrientationPlaneGrid(o), -1);
  EXPECT_EQ(Scene.nbWorld, (int)SCENE_OBJECTS);
  Scene.nbWorld = was;
  EXPECT_EQ(UndoRecordId, 0);
  for (int i = 0; i < o->nFaces; ++i) EXPECT_EQ(o->Faces[i].tag, 5);
}

}  // namespace scene_planefit_test
