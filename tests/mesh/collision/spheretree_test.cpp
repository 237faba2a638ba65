// Spheres filling a closed mesh: inside the volume, no smaller than R / 70,
// spaced 4 x that apart; none for a single flat region; the object unchanged.
#include <gtest/gtest.h>
#include <math.h>

#include <functional>

#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"

namespace {

// The unit octahedron, faces wound outwards.
void Octahedron(CObject3D* o) {
  const CVector p[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const int f[8][3] = {{0, 4, 2}, {2, 4, 1}, {1, 4, 3}, {3, 4, 0}, {0, 2, 5}, {2, 1, 5}, {1, 3, 5}, {3, 0, 5}};
  o->Init(6, 8);
  for (int i = 0; i < 6; ++i) o->Vertices[i].Stok = p[i];
  // Outward normals with the mesh convention: (P2 - P0) x (P1 - P0).
  for (int k = 0; k < 8; ++k) o->Faces[k].Init(f[k][0], f[k][1], f[k][2]);
  o->CalculateNormals(-1);
}

// Every sphere: radius above R / 70, centres 4 x that apart, its six test
// points (0.8 r along each axis) inside by the given test.
void ExpectSound(const CSphereTree* t, float R, const std::function<bool(const CVector&)>& inside) {
  const float rmin = R / 70.0f;
  ASSERT_GT(t->count, 0);
  EXPECT_LE(t->count, 15000);
  for (int i = 0; i < t->count; ++i) {
    const CSphereNode& s = t->nodes[i];
    EXPECT_GT(s.radius, rmin * 0.999f) << i;
    EXPECT_EQ(s.children[0], -1);
    const CVector c{s.centre[0], s.centre[1], s.centre[2]};
    const float o = 0.8f * s.radius;
    for (const CVector& d : {CVector{o, 0, 0}, CVector{0, o, 0}, CVector{0, 0, o}}) {
      EXPECT_TRUE(inside(c + d)) << i;
      EXPECT_TRUE(inside(c - d)) << i;
    }
    for (int j = 0; j < i; ++j) {
      const CSphereNode& q = t->nodes[j];
      const CVector e = c - CVector{q.centre[0], q.centre[1], q.centre[2]};
      EXPECT_GE(e.dot(e), 16.0f * rmin * rmin * 0.999f) << i << " " << j;
    }
  }
}

int RecursStandIn(CSphereTree* t, int first, int second) { return t->count + 100 * first + 1000 * second; }

}  // namespace

TEST(SphereTree, CubeAndOctahedronFilledFromInside) {
  CObject3D cube;
  cube.Cube(2, 2, 2);
  cube.CalculateNormals(-1);
  cube.Coo = CVector{5, 0, 0};  // spheres come in the object's own frame
  const CVector before = cube.Vertices[3].Stok;
  CSphereTree* t = cube.CalculateSphereTree();
  ExpectSound(t, sqrtf(3.0f), [](const CVector& p) {
    return fabsf(p.x) <= 1.0001f && fabsf(p.y) <= 1.0001f && fabsf(p.z) <= 1.0001f;
  });
  EXPECT_EQ(t->levels, 0);  // no hierarchy builder installed
  EXPECT_EQ(cube.Vertices[3].Stok.x, before.x);
  EXPECT_EQ(cube.Coo.x, 5.0f);
  t->Free();
  delete t;
  cube.Free();

  CObject3D oct;
  Octahedron(&oct);
  SphereTreeRecursHook = RecursStandIn;
  t = oct.CalculateSphereTree();
  SphereTreeRecursHook = nullptr;
  ExpectSound(t, 1.0f, [](const CVector& p) { return fabsf(p.x) + fabsf(p.y) + fabsf(p.z) <= 1.0001f; });
  EXPECT_EQ(t->levels, t->count + 1000);
  t->Free();
  delete t;
  oct.Free();
}

TEST(SphereTree, OneFlatRegionPlacesNone) {
  CObject3D grid;
  grid.Grid(2, 2, 4);
  grid.CalculateNormals(-1);
  CSphereTree* t = grid.CalculateSphereTree();
  EXPECT_EQ(t->count, 0);
  t->Free();
  delete t;
  grid.Free();
}
