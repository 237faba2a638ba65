// Regrouping scene objects by texture, detaching them by quarters or by
// connected groups, and removing the faceless ones.
#include "modelling/scene/regroup.h"

#include <gtest/gtest.h>
#include <string.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_tables.h"

namespace scene_regroup_test {

CObject3D* Cube(float lo, float hi) {
  CObject3D* o = new CObject3D;
  BuildCubeOutward(*o, lo, hi);
  o->CalculateNormals(-1);
  return o;
}

// One flat triangle around each of the given (x, z) centres, at y = 0, each
// on vertices of its own.
CObject3D* Triangles(const std::vector<std::pair<float, float>>& centres) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (const auto& c : centres) {
    const int a = (int)p.size();
    p.push_back({c.first - 0.1f, 0, c.second - 0.1f});
    p.push_back({c.first + 0.2f, 0, c.second - 0.1f});
    p.push_back({c.first - 0.1f, 0, c.second + 0.2f});
    t.push_back({a, a + 2, a + 1});
  }
  CObject3D* o = new CObject3D;
  Build(*o, p, t);
  return o;
}

class SceneRegroup : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    EmptyScene();
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    for (int& s : WorldObjectSelected) s = 0;
    Scene.Focus = Scene.FocusOld = 0;
    Scene.CurrentType = 0;
  }
};

TEST_F(SceneRegroup, RemodelizeTexRegroupsTheObjectOfTheTable) {
  CObject3D* o = Cube(0, 1);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = i < 6 ? 3 : 1;
  AddAdded(o);
  RemodelizeTex(0, 0);  // the world table is empty
  EXPECT_EQ(o->Faces[0].nT, 3);
  RemodelizeTex(0, 1);
  EXPECT_EQ(o->Faces[0].nT, 1);
  EXPECT_EQ(o->Faces[11].nT, 3);
  EXPECT_GT(o->nVertices, 8);  // the seam is doubled
  RemodelizeTex(-1, 1);
  RemodelizeTex(1, 1);
}

TEST_F(SceneRegroup, DetachQuadsAppendsTheQuartersInOrder) {
  AddWorld(Cube(20, 21));
  // One face in each quarter, listed 4, 3, 2, 1; the object is centred on its box.
  CObject3D* o = Triangles({{5, 5}, {-5, 5}, {5, -5}, {-5, -5}});
  o->Coo.Init(1, 2, 3);
  o->Rot.Init(0, 45, 0);
  o->Status = 5;
  AddWorld(o);
  Scene.CurrentType = 2;
  EXPECT_EQ(DetachQuads(1, 0), 4);
  ASSERT_EQ(Scene.nbWorld, 5);
  const float wantX[4] = {-5, 5, -5, 5}, wantZ[4] = {-5, -5, 5, 5};
  for (int q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    const CObject3D* p = Scene.World[1 + q];
    ASSERT_EQ(p->nFaces, 1);
    const float x = (p->Vertices[0].Stok.x + p->Vertices[1].Stok.x + p->Vertices[2].Stok.x) / 3;
    const float z = (p->Vertices[0].Stok.z + p->Vertices[1].Stok.z + p->Vertices[2].Stok.z) / 3;
    EXPECT_NEAR(x, wantX[q] - 0.05f, 1e-4f);
    EXPECT_NEAR(z, wantZ[q] - 0.05f, 1e-4f);
    EXPECT_EQ(p->Status, 5);
    EXPECT_EQ(p->Layer, 2);
    EXPECT_EQ(p->Rot.y, 0.0f);
    EXPECT_NEAR(p->Coo.x, 1.0f + 0.05f, 1e-4f);  // Coo takes the box centre
  }
}

TEST_F(SceneRegroup, AFaceOnTheExactCentreIsQuarterOneAndRegionsKeepTheirStart) {
  // A flat grid centred on the origin: one coplanar region, started by face 0
  // (quarter 1), takes every face.
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(2, p, t);
  CObject3D* o = new CObject3D;
  Build(*o, p, t);
  o->CalculateNormals(-1);
  AddWorld(o);
  EXPECT_EQ(DetachQuads(0, 0), 1);
  ASSERT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.World[0]->nFaces, 8);

  // Face 1's corner average is the box centre exactly: quarter 1, so its
  // object comes before that of face 0 (quarter 2).
  Reset();
  CObject3D* c = new CObject3D;
  Build(*c, {{0.2f, 0, -0.8f}, {0.8f, 1, -0.5f}, {0.5f, 0, -0.2f}, {-1, 0, 0}, {1, 0, 1}, {0, 0, -1}},
        {{0, 2, 1}, {3, 4, 5}});
  AddWorld(Cube(5, 6));
  AddWorld(c);
  EXPECT_EQ(DetachQuads(1, 0), 2);
  ASSERT_EQ(Scene.nbWorld, 3);
  EXPECT_EQ(Scene.World[1]->Vertices[0].Stok.y, -0.5f);  // face 1, flat, its y centred
  EXPECT_EQ(Scene.World[1]->Vertices[1].Stok.y, -0.5f);
  EXPECT_EQ(Scene.World[2]->Vertices[1].Stok.y, 0.5f);  // face 0, tilted
}

TEST_F(SceneRegroup, DetachAllGivesOneSelectedObjectPerPiece) {
  CObject3D* o = Cube(0, 1);
  CObject3D* b = Cube(3, 4);
  CObject3D* c = Cube(6, 7);
  o->Add(b);
  o->Add(c);
  DeleteObject(b);
  DeleteObject(c);
  AddWorld(Cube(-5, -4));
  AddWorld(o);
  Scene.Focus = 1;
  WorldObjectSelected[0] = 1;
  Scene.CurrentType = 4;
  EXPECT_EQ(DetachAllFacesGroupingSelected(), 3);
  ASSERT_EQ(Scene.nbWorld, 4);
  EXPECT_EQ(WorldObjectSelected[0], 0);
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(Scene.World[i]->Name, "DETACH");
    EXPECT_EQ(Scene.World[i]->nFaces, 12);
    EXPECT_EQ(Scene.World[i]->Layer, 4);
    EXPECT_EQ(WorldObjectSelected[i], 1);
    EXPECT_EQ(Scene.World[i]->Vertices[0].Stok.x, 3.0f * (i - 1));
  }
}

TEST_F(SceneRegroup, DetachesRefuseWhatTheyCannotDoWithNothingChanged) {
  struct Case {
    const char* name;
    int (*run)();
  } cases[] = {
      {"quarters", [] { return DetachQuads(0, 0); }},
      {"groups", [] { return DetachAllFacesGroupingSelected(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A faceless object stays.
    Reset();
    CObject3D* empty = new CObject3D;
    AddWorld(empty);
    EXPECT_EQ(c.run(), -1);
    EXPECT_EQ(Scene.nbWorld, 1);
    EXPECT_EQ(Scene.World[0], empty);
    // A full table has no room for two pieces in place of one object.
    Reset();
    CObject3D* two = Triangles({{5, 5}, {-5, -5}});
    AddWorld(two);
    for (int i = 1; i < SCENE_OBJECTS; ++i) Scene.World[Scene.nbWorld++] = nullptr;
    EXPECT_EQ(c.run(), -1);
    EXPECT_EQ(Scene.World[0], two);
    EXPECT_EQ(Scene.nbWorld, (int)SCENE_OBJECTS);
    Scene.nbWorld = 1;
    // A face corner outside the vertex array.
    two->Faces[1].v1 = 40;
    EXPECT_EQ(c.run(), -1);
    EXPECT_EQ(Scene.World[0], two);
  }
  Reset();
  EXPECT_EQ(DetachQuads(0, 1), -1);
  EXPECT_EQ(DetachAllFacesGroupingSelected(), -1);
}

TEST_F(SceneRegroup, CleanAllLooksAtEachSlotOnce) {
  CObject3D* full = Cube(0, 1);
  CObject3D* e1 = new CObject3D;
  CObject3D* e2 = new CObject3D;
  AddWorld(full);
  AddWorld(e1);
  AddWorld(e2);
  CObject3D* lone = new CObject3D;
  AddAdded(Cube(0, 1));
  AddAdded(lone);
  EXPECT_EQ(CleanAll(), 1);
  // The first faceless object went; the second took its slot and stays.
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.World[0], full);
  EXPECT_EQ(Scene.World[1], e2);
  EXPECT_EQ(Scene.nbAdded, 1);
}

}  // namespace scene_regroup_test
