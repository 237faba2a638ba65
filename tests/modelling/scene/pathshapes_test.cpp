// Shapes along a path on the scene's added table: the placed copies (names,
// selection, reversal by table and Status, refusals) and the appended sweep.
#include "modelling/scene/pathshapes.h"

#include <gtest/gtest.h>
#include <string.h>

#include "foundation/list.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/generate/pathshapes.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_tables.h"

namespace scene_pathshapes_test {

CObject3D* Model(int status) {
  CObject3D* o = new CObject3D;
  Build(*o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 2, 1}, {1, 2, 3}});
  o->CalculateNormals(-1);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = 3, o->Faces[f].tag2 = 1;
  o->Status = status;
  return o;
}

void Path(CList<CVector>& path, int m) {
  for (int i = 0; i < m; ++i) path.Add(CVector{2.0f * i, 0, (float)(i % 2)});
}

int SelectedCount() {
  int n = 0;
  for (int i = 0; i < SCENE_OBJECTS; ++i) n += WorldObjectSelected[i] != 0;
  return n;
}

class ScenePathShapes : public ::testing::Test {
 protected:
  void TearDown() override {
    TOGGLE_ADDED = 0;
    TOGGLE_SELECTION = 0;
    Scene.CurrentType = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    EmptyScene();
  }
};

}  // namespace scene_pathshapes_test

using namespace scene_pathshapes_test;

TEST_F(ScenePathShapes, CopiesAtEveryPointButTheLastAreTheSelection) {
  CObject3D* model = Model(0);
  AddWorld(model);
  AddAdded(Model(0));
  AddAdded(Model(0));
  WorldObjectSelected[0] = 1;
  Scene.CurrentType = 5;
  CList<CVector> path;
  Path(path, 6);
  EXPECT_EQ(CreateShapedObjectSampled(&Scene, &path, model), 5);
  ASSERT_EQ(Scene.nbAdded, 7);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(WorldObjectSelected[0], 0);
  EXPECT_EQ(SelectedCount(), 5);
  for (int i = 0; i < 5; ++i) {
    const CObject3D* c = Scene.Added[2 + i];
    EXPECT_STREQ(c->Name, "SMAPLE2") << i;  // the added count before the call
    EXPECT_EQ(WorldObjectSelected[2 + i], 1);
    EXPECT_EQ(c->Status, 2);
    EXPECT_EQ(c->Layer, 5);
    EXPECT_EQ(c->Coo.x, 2.0f * i);
    const CVector rot = ShapedSampleRotation(*path[i], *path[i + 1]);
    EXPECT_EQ(c->Rot.y, rot.y);
    for (int f = 0; f < c->nFaces; ++f) EXPECT_EQ(c->Faces[f].tag + c->Faces[f].tag2, 0);
  }
}

TEST_F(ScenePathShapes, ReversedOnlyForWorldModelsOfNonZeroStatus) {
  struct Case {
    int added, status;
    bool reversed;
  } cases[] = {{0, 1, true}, {0, 0, false}, {1, 1, false}, {1, 0, false}};
  for (const Case& c : cases) {
    EmptyScene();
    TOGGLE_ADDED = c.added;
    CObject3D* model = Model(c.status);
    if (c.added)
      AddAdded(model);
    else
      AddWorld(model);
    CList<CVector> path;
    Path(path, 2);
    ASSERT_EQ(CreateShapedObjectSampled(&Scene, &path, model), 1);
    const CObject3D* copy = Scene.Added[Scene.nbAdded - 1];
    EXPECT_NEAR(WindingNormal(*copy, copy->Faces[0]).dot(WindingNormal(*model, model->Faces[0])),
                c.reversed ? -1.0f : 1.0f, 1e-5f)
        << c.added << " " << c.status;
  }
}

TEST_F(ScenePathShapes, RefusalsChangeNothing) {
  CObject3D* model = Model(0);
  AddWorld(model);
  WorldObjectSelected[0] = 1;
  CList<CVector> path;
  EXPECT_EQ(CreateShapedObjectSampled(&Scene, &path, model), 0);
  Path(path, 1);
  EXPECT_EQ(CreateShapedObjectSampled(&Scene, &path, model), 0);
  EXPECT_EQ(CreateShapedObjectSampled(&Scene, nullptr, model), 0);
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(WorldObjectSelected[0], 1);
  EXPECT_EQ(TOGGLE_SELECTION, 0);

  // Six points need five slots: four free refuse all of them, five take them.
  CList<CVector> six;
  Path(six, 6);
  Scene.nbAdded = SCENE_OBJECTS - 4;
  EXPECT_EQ(CreateShapedObjectSampled(&Scene, &six, model), 0);
  EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS - 4);
  EXPECT_EQ(Scene.Added[SCENE_OBJECTS - 4], nullptr);
  EXPECT_EQ(WorldObjectSelected[0], 1);
  Scene.nbAdded = SCENE_OBJECTS - 5;
  EXPECT_EQ(CreateShapedObjectSampled(&Scene, &six, model), 5);
  EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS);
  EXPECT_STREQ(Scene.Added[SCENE_OBJECTS - 1]->Name, "SMAPLE8187");
}

TEST_F(ScenePathShapes, SweepIsAppendedSelectedBesideTheSelection) {
  AddAdded(Model(0));
  WorldObjectSelected[0] = 1;
  Scene.CurrentType = 3;
  CList<CVector> path;
  Path(path, 5);
  CVector quad[4];
  ShapeSection(4, 0.5f, quad);
  EXPECT_EQ(GenerateShapedObjectFromFig(&Scene, &path, quad, 4), 1);
  ASSERT_EQ(Scene.nbAdded, 2);
  const CObject3D* o = Scene.Added[1];
  EXPECT_STREQ(o->Name, "SHAPEDFIG");
  EXPECT_EQ(o->nFaces, 28);
  EXPECT_EQ(o->Status, 2);
  EXPECT_EQ(o->Layer, 3);
  EXPECT_EQ(WorldObjectSelected[0], 1);
  EXPECT_EQ(WorldObjectSelected[1], 1);

  CList<CVector> one;
  Path(one, 1);
  EXPECT_EQ(GenerateShapedObjectFromFig(&Scene, &one, quad, 4), -1);
  EXPECT_EQ(GenerateShapedObjectFromFig(&Scene, &path, nullptr, 4), -1);
  Scene.nbAdded = SCENE_OBJECTS;
  EXPECT_EQ(GenerateShapedObjectFromFig(&Scene, &path, quad, 4), -1);
  Scene.nbAdded = 2;
}
