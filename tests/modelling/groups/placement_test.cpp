// Placement about the box: the horizontal bounding centre, the centring that
// takes the key frames along, the bounding-horizontal bake, and a world origin
// given without moving the object or its key frames.
#include "modelling/groups/placement.h"

#include <gtest/gtest.h>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace placement_test {

// A box spanning lo..hi with two key frames: the rest shape, and the rest
// shape raised by 1 in y (normals along +y).
void KeyedBox(CObject3D& o, CVector lo, CVector hi) {
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  Build(o, p, {{0, 1, 2}, {1, 3, 2}, {4, 6, 5}, {5, 6, 7}});
  for (int i = 0; i < 8; ++i) o.Vertices[i].Norm.Init(0, 1, 0);
  o.nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o.Keys[k] = new CShortVertex[8];
    for (int i = 0; i < 8; ++i) {
      o.Keys[k][i].Stok = o.Vertices[i].Stok + CVector{0, (float)k, 0};
      o.Keys[k][i].Norm = o.Vertices[i].Norm;
    }
  }
}

CMatrix Placement(const CObject3D& o) {
  CMatrix M;
  M.Id();
  M.RotationDegre(o.Rot.x, o.Rot.y, o.Rot.z);
  M.Translation(o.Coo);
  return M;
}

// World positions of the vertices and of every key frame's records.
std::vector<CVector> WorldPoints(const CObject3D& o) {
  const CMatrix M = Placement(o);
  std::vector<CVector> w;
  for (int i = 0; i < o.nVertices; ++i) w.push_back(o.Vertices[i].Stok * M);
  for (int k = 0; k < o.nKeys; ++k)
    for (int i = 0; i < o.nVertices; ++i) w.push_back(o.Keys[k][i].Stok * M);
  return w;
}

std::vector<CVector> WorldNormals(const CObject3D& o) {
  CMatrix R;
  R.Id();
  R.RotationDegre(o.Rot.x, o.Rot.y, o.Rot.z);
  std::vector<CVector> w;
  for (int i = 0; i < o.nVertices; ++i) w.push_back(o.Vertices[i].Norm * R);
  for (int k = 0; k < o.nKeys; ++k)
    for (int i = 0; i < o.nVertices; ++i) w.push_back(o.Keys[k][i].Norm * R);
  return w;
}

void ExpectSame(const std::vector<CVector>& a, const std::vector<CVector>& b, float tol) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, tol) << i;
    EXPECT_NEAR(a[i].y, b[i].y, tol) << i;
    EXPECT_NEAR(a[i].z, b[i].z, tol) << i;
  }
}

}  // namespace placement_test

using namespace placement_test;

TEST(BoundingCenterH, MiddleOfTheBoxInXAndZ) {
  Obj o;
  KeyedBox(o, {1, 5, -2}, {3, 9, 0});
  const CVector c = BoundingCenterH(&o);
  EXPECT_EQ(c.x, 2.0f);
  EXPECT_EQ(c.y, 0.0f);
  EXPECT_EQ(c.z, -1.0f);
  Obj empty;
  const CVector e = BoundingCenterH(&empty);
  EXPECT_EQ(e.x, 0.0f);
  EXPECT_EQ(e.z, 0.0f);
  EXPECT_EQ(BoundingCenterH(nullptr).x, 0.0f);
}

TEST(BoundingCenteredH, VerticesAndKeyFramesMoveTogether) {
  Obj o;
  KeyedBox(o, {1, 5, -2}, {3, 9, 0});
  o.Modified = 0;
  BoundingCenteredH(&o);
  EXPECT_EQ(o.Modified, 1);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(o.Vertices[i].Stok.x, i & 1 ? 1.0f : -1.0f);
    EXPECT_EQ(o.Vertices[i].Stok.y, i & 2 ? 9.0f : 5.0f);
    EXPECT_EQ(o.Vertices[i].Stok.z, i & 4 ? 1.0f : -1.0f);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(o.Keys[k][i].Stok.x, o.Vertices[i].Stok.x);
      EXPECT_EQ(o.Keys[k][i].Stok.y, o.Vertices[i].Stok.y + k);
      EXPECT_EQ(o.Keys[k][i].Stok.z, o.Vertices[i].Stok.z);
    }
  }
  BoundingCenteredH(nullptr);
}

TEST(BoundHorizontal, RotatedKeyedObjectKeepsItsWorldShape) {
  Obj o;
  KeyedBox(o, {1, 5, -2}, {3, 9, 0});
  o.Coo.Init(10, 20, 30);
  o.Rot.Init(0, 90, 0);
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag = 4, o.Faces[f].tag2 = 1;
  const std::vector<CVector> before = WorldPoints(o);
  BoundHorizontal(&o);
  EXPECT_EQ(o.Rot.x, 0.0f);
  EXPECT_EQ(o.Rot.y, 0.0f);
  EXPECT_EQ(o.Rot.z, 0.0f);
  EXPECT_EQ(o.Coo.y, 20.0f);
  const CVector c = BoundingCenterH(&o);
  EXPECT_NEAR(c.x, 0.0f, 1e-5f);
  EXPECT_NEAR(c.z, 0.0f, 1e-5f);
  // Nothing moves in the world, key frames included.
  ExpectSame(WorldPoints(o), before, 1e-4f);
  for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag + o.Faces[f].tag2, 0);
}

TEST(SetWorldOrigin, NothingMovesAndTheFrameIsThePivot) {
  struct Case {
    const char* name;
    CVector coo, rot, p;
  } cases[] = {
      {"plain move", {4, 0, 0}, {0, 0, 0}, {2, 0, 0}},
      {"rotated", {1, 2, 3}, {30, 45, 60}, {-1, 0.5f, 7}},
  };
  for (const Case& c : cases) {
    Obj o;
    KeyedBox(o, {-1, -1, -1}, {1, 1, 1});
    o.Coo = c.coo;
    o.Rot = c.rot;
    const std::vector<CVector> points = WorldPoints(o);
    const std::vector<CVector> normals = WorldNormals(o);
    o.Modified = 0;
    SetWorldOrigin(&o, c.p);
    EXPECT_EQ(o.Coo.x, c.p.x) << c.name;
    EXPECT_EQ(o.Coo.z, c.p.z) << c.name;
    EXPECT_EQ(o.Rot.x + o.Rot.y + o.Rot.z, 0.0f) << c.name;
    EXPECT_EQ(o.Modified, 1) << c.name;
    ExpectSame(WorldPoints(o), points, 1e-4f);
    ExpectSame(WorldNormals(o), normals, 1e-5f);
  }
  // The first cube of two at 0 and 4 given the origin (2, 0, 0) lies in -3..-1.
  Obj o;
  KeyedBox(o, {-1, -1, -1}, {1, 1, 1});
  SetWorldOrigin(&o, CVector{2, 0, 0});
  for (int i = 0; i < 8; ++i) EXPECT_EQ(o.Vertices[i].Stok.x, i & 1 ? -1.0f : -3.0f);
  SetWorldOrigin(nullptr, CVector{0, 0, 0});
}
