// Re-orientation on the oriented box: local x along the longest axis, the look
// unchanged, repeat runs, key frames and bad input.
#include "modelling/deform/reorient.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace reorient_test {

// A box of half sizes (hx, hy, hz) about the origin, 8 shared corners.
void BoxMesh(CObject3D& o, float hx, float hy, float hz) {
  BuildCubeOutward(o, -1, 1);
  for (int i = 0; i < o.nVertices; ++i) {
    CVector& p = o.Vertices[i].Stok;
    p = CVector{p.x * hx, p.y * hy, p.z * hz};
  }
  o.CalculateNormals(-1);
}

std::vector<CVector> World(CObject3D& o) {
  o.Calculate();
  std::vector<CVector> w;
  for (int i = 0; i < o.nVertices; ++i) w.push_back(o.Vertices[i].Calc);
  return w;
}

void ExpectSameLook(CObject3D& o, const std::vector<CVector>& before) {
  const std::vector<CVector> after = World(o);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_NEAR(after[i].x, before[i].x, 1e-4f) << "vertex " << i;
    EXPECT_NEAR(after[i].y, before[i].y, 1e-4f) << "vertex " << i;
    EXPECT_NEAR(after[i].z, before[i].z, 1e-4f) << "vertex " << i;
  }
}

CVector Turned(const CObject3D& o, const CVector& v) {
  CMatrix R;
  R.Id();
  R.RotationDegre(o.Rot);
  return v * R;
}

float LocalExtent(const CObject3D& o, int axis) {
  float m = 0;
  for (int i = 0; i < o.nVertices; ++i) {
    const CVector& p = o.Vertices[i].Stok;
    m = fmaxf(m, fabsf(axis == 0 ? p.x : axis == 1 ? p.y : p.z));
  }
  return m;
}


// A long box along world z: local x ends along world z, the object looks the
// same, sits at its centre, and a second run changes nothing visible.
TEST(OrientationHighVertical, LongBoxAlongZ) {
  Obj o;
  BoxMesh(o, 0.5f, 1, 5);
  o.Coo = CVector{3, -2, 7};
  const std::vector<CVector> before = World(o);
  OrientationHighVertical(&o);
  EXPECT_EQ(o.Modified, 1);
  ExpectSameLook(o, before);
  EXPECT_NEAR(LocalExtent(o, 0), 5, 0.01f);
  const CVector x = Turned(o, CVector{1, 0, 0});
  // The box of the triangulated corners leans a little off the world axes.
  EXPECT_NEAR(fabsf(x.z), 1, 1e-3f) << "local x along world z";
  EXPECT_NEAR(o.Coo.x, 3, 1e-5f);
  EXPECT_NEAR(o.Coo.y, -2, 1e-5f);
  EXPECT_NEAR(o.Coo.z, 7, 1e-5f);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag, 0);

  OrientationHighVertical(&o);
  ExpectSameLook(o, before);
  EXPECT_NEAR(fabsf(Turned(o, CVector{1, 0, 0}).z), 1, 1e-3f);
}

// A turned and moved object keeps its look; its longest axis becomes local x.
TEST(OrientationHighVertical, TurnedObjectKeepsItsLook) {
  struct Case {
    const char* name;
    float hx, hy, hz;
    CVector rot;
  } cases[] = {
      {"longest x", 4, 2, 1, {30, 40, 10}},
      {"longest y", 1, 4, 2, {-20, 75, 5}},
      {"longest z", 2, 1, 4, {0, 0, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    BoxMesh(o, c.hx, c.hy, c.hz);
    o.Rot = c.rot;
    o.Coo = CVector{1, 2, 3};
    const std::vector<CVector> before = World(o);
    OrientationHighVertical(&o);
    ExpectSameLook(o, before);
    EXPECT_GT(LocalExtent(o, 0), LocalExtent(o, 1));
    EXPECT_GT(LocalExtent(o, 0), LocalExtent(o, 2));
  }
}

// Equal half sizes: the third box axis becomes local x.
TEST(OrientationHighVertical, CubeTakesTheThirdAxis) {
  Obj o;
  BoxMesh(o, 1, 1, 1);
  const std::vector<CVector> before = World(o);
  OrientationHighVertical(&o);
  ExpectSameLook(o, before);
  const CVector x = Turned(o, CVector{1, 0, 0});
  EXPECT_NEAR(fabsf(x.z), 1, 1e-5f) << "the box's third axis is world z";
}

// Key frames are carried through the same changes: one equal to the rest pose
// stays equal to the vertices.
TEST(OrientationHighVertical, KeyFramesFollow) {
  Obj o;
  BoxMesh(o, 0.5f, 1, 5);
  o.Rot = CVector{10, 0, 0};
  o.Coo = CVector{0, 4, 0};
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[o.nVertices]();
  for (int i = 0; i < o.nVertices; ++i) o.Keys[0][i].Stok = o.Vertices[i].Stok;
  OrientationHighVertical(&o);
  for (int i = 0; i < o.nVertices; ++i) {
    EXPECT_NEAR(o.Keys[0][i].Stok.x, o.Vertices[i].Stok.x, 1e-5f);
    EXPECT_NEAR(o.Keys[0][i].Stok.y, o.Vertices[i].Stok.y, 1e-5f);
    EXPECT_NEAR(o.Keys[0][i].Stok.z, o.Vertices[i].Stok.z, 1e-5f);
  }
}

TEST(OrientationHighVertical, EmptyAndBadInput) {
  Obj empty;
  empty.Init(0, 0);
  OrientationHighVertical(&empty);
  EXPECT_EQ(empty.nVertices, 0);
  OrientationHighVertical(nullptr);

  // Vertices without faces: no box to follow, the look stays.
  Obj cloud;
  Build(cloud, {{0, 0, 0}, {4, 0, 1}, {1, 2, 0}}, {});
  cloud.Coo = CVector{1, 1, 1};
  const std::vector<CVector> before = World(cloud);
  OrientationHighVertical(&cloud);
  ExpectSameLook(cloud, before);

  Obj o;
  BoxMesh(o, 1, 2, 3);
  o.Faces[2].v1 = 99;
  o.Rot = CVector{1, 2, 3};
  const CVector p = o.Vertices[0].Stok;
  OrientationHighVertical(&o);
  ExpectEq(o.Rot, {1, 2, 3}, "rotation");
  ExpectEq(o.Vertices[0].Stok, {p.x, p.y, p.z}, "vertex");
}

}  // namespace reorient_test
