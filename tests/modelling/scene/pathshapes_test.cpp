// Shapes along a path on the scene's added table: the placed copies (names,
// selection, reversal by table and Status, refusals), the appended sweep, and
// the ribbon of the selected strip appended or made the path.
#include "modelling/scene/pathshapes.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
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

// A closed hoop of 16 faces round the y axis, or an open strip of `faces`
// faces along the same circle; normals outwards.
CObject3D* Strip(int faces, bool closed) {
  CObject3D* o = new CObject3D;
  std::vector<CVector> p;
  std::vector<Tri> t;
  const int n = closed ? 16 : faces + 2;
  for (int j = 0; j < n; ++j) {
    const float a = j * 0.39269908f;
    p.push_back({3 * cosf(a), (float)(j % 2), 3 * sinf(a)});
  }
  for (int j = 0; j < (closed ? 16 : faces); ++j)
    t.push_back(j % 2 ? Tri{(j + 1) % n, j, (j + 2) % n} : Tri{j, (j + 1) % n, (j + 2) % n});
  Build(*o, p, t);
  for (int i = 0; i < o->nVertices; ++i) {
    CVector v = o->Vertices[i].Stok;
    v.y = 0;
    v.Normalise();
    o->Vertices[i].Norm = v;
  }
  return o;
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

TEST_F(ScenePathShapes, RibbonOfTheSelectedObjectIsAppended) {
  for (int added : {0, 1}) {
    EmptyScene();
    TOGGLE_ADDED = added;
    Scene.CurrentType = 4;
    if (added) AddAdded(Model(0));
    CObject3D* hoop = Strip(0, true);
    Scene.Focus = added ? AddAdded(hoop) : AddWorld(hoop);
    const int before = Scene.nbAdded;
    srand(5);
    const int at = MakeRibbonAdded(&Scene, 0.25f);
    ASSERT_EQ(at, before) << added;
    EXPECT_EQ(Scene.nbAdded, before + 1);
    const CObject3D* r = Scene.Added[at];
    EXPECT_EQ(r->nFaces, 14);
    EXPECT_EQ(r->Status, 2);
    EXPECT_EQ(r->Layer, 4);
    EXPECT_EQ(added ? Scene.Added[Scene.Focus] : Scene.World[Scene.Focus], hoop);
  }
}

TEST_F(ScenePathShapes, RibbonRefusalsAppendNothing) {
  AddWorld(Strip(2, false));                  // a walk too short for a face
  CObject3D* bare = new CObject3D;            // no faces
  AddWorld(bare);
  AddWorld(Strip(0, true));
  struct Case {
    int focus, added;
  } cases[] = {{0, 0}, {1, 0}, {3, 0}, {-1, 0}, {2, 1}};
  for (const Case& c : cases) {
    Scene.Focus = c.focus;
    Scene.nbAdded = c.added ? SCENE_OBJECTS : 0;
    EXPECT_EQ(MakeRibbonAdded(&Scene, 0.5f), -1) << c.focus;
    EXPECT_EQ(Scene.nbAdded, c.added ? SCENE_OBJECTS : 0);
  }
  Scene.nbAdded = 0;
  EXPECT_EQ(MakeRibbonAdded(nullptr, 0.5f), -1);
}

TEST_F(ScenePathShapes, RibbonShapeReplacesThePath) {
  AddWorld(Strip(0, true));
  AddWorld(Strip(1, false));
  CList<CVector> path;
  Path(path, 3);
  Scene.Focus = 1;
  EXPECT_EQ(MakeRibbonShapePath(&Scene, &path), 0);
  EXPECT_EQ(path.Count(), 3);
  Scene.Focus = 0;
  srand(2);
  EXPECT_EQ(MakeRibbonShapePath(&Scene, &path), 8);
  ASSERT_EQ(path.Count(), 8);
  EXPECT_EQ(path[7]->x, path[0]->x);
  EXPECT_NEAR(path[3]->y, 0.5f, 1e-5f);
}
