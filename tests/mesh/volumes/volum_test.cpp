// Voxel volumes: the trilinear field, the sweep against the step-by-step
// reference, closed surfaces and the sphere's size, the vertex placement and
// its refinement bound, and the grids that are refused.
#include "mesh/volumes/volum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "closed_surface.h"
#include "volum_literal.h"

namespace {

const float kVolumLevel = 15.1f;

// n^3 voxels: 255 where inside(x, y, z), 0 elsewhere.
std::vector<unsigned char> VolumSolid(int n, const std::function<bool(int, int, int)>& inside) {
  std::vector<unsigned char> v((size_t)n * n * n, 0);
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        if (inside(x, y, z)) v[(size_t)x + (size_t)n * y + (size_t)n * n * z] = 255;
  return v;
}

// 255 within radius r of (15.5, 15.5, 15.5) in a 32^3 volume.
std::vector<unsigned char> VolumSphere(float r) {
  return VolumSolid(32, [r](int x, int y, int z) {
    const float dx = x - 15.5f, dy = y - 15.5f, dz = z - 15.5f;
    return dx * dx + dy * dy + dz * dz <= r * r;
  });
}

// 255 on voxels lo .. hi of every axis in an n^3 volume.
std::vector<unsigned char> VolumBox(int n, int lo, int hi) {
  return VolumSolid(n, [lo, hi](int x, int y, int z) {
    return x >= lo && x <= hi && y >= lo && y <= hi && z >= lo && z <= hi;
  });
}

int VolumRun(CVolum& v, const std::vector<unsigned char>& vox, int n, float iso, float cs) {
  v.SetVolum(vox.data(), n);
  v.SetEquipotentielle(iso, 1);
  v.CellSize = cs;
  v.Init();
  return v.Calculate();
}

// Restores the refinement bound when a test ends.
struct VolumSteps {
  explicit VolumSteps(int k) { VOLUM_K_ITERATIONS = k; }
  ~VolumSteps() { VOLUM_K_ITERATIONS = 3; }
};

TEST(Volum, ANewVolumIsEmpty) {
  CVolum v;
  EXPECT_EQ(v.Voxels, nullptr);
  EXPECT_EQ(v.Samples, nullptr);
  EXPECT_EQ(v.Edge, 0);
  EXPECT_EQ(v.nCells, -1);
  EXPECT_EQ(v.Built, 0);
  EXPECT_EQ(v.Winding, 1);
  EXPECT_EQ(v.mesh.nVertices, 0);
  EXPECT_EQ(v.mesh.nFaces, 0);
  EXPECT_EQ(VOLUM_K_ITERATIONS, 3);
}

TEST(Volum, TheTrilinearField) {
  // Voxel bytes from an independent rule; values at integer points, on the
  // last voxel plane, between points, and outside (0).
  const int n = 5;
  std::vector<unsigned char> vox((size_t)n * n * n);
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) vox[(size_t)x + n * y + n * n * z] = (unsigned char)(7 * x + 11 * y + 5 * z * z);
  CVolum v;
  v.SetVolum(vox.data(), n);
  EXPECT_EQ(v.EdgeSquared, 25);
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const CVector p = {(float)x, (float)y, (float)z};
        ASSERT_EQ(v.Potentiel(p), (float)vox[(size_t)x + n * y + n * n * z]) << x << " " << y << " " << z;
      }
  struct Row {
    const char* name;
    CVector p;
    float want;
  } rows[] = {
      // 7 x + 11 y + 5 z^2 is linear in x and y; along z, between 1 and 2: 5 and 20.
      {"middle of an x edge", {1.5f, 0, 0}, 10.5f},
      {"inside a cell", {1.25f, 2.5f, 1.5f}, 8.75f + 27.5f + 12.5f},
      {"on the last plane", {4, 2.5f, 3}, 28 + 27.5f + 45},
      {"past the last plane", {4.001f, 1, 1}, 0},
      {"below the first", {-0.001f, 1, 1}, 0},
      {"not a number", {NAN, 1, 1}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_FLOAT_EQ(v.Potentiel(r.p), r.want);
  }
  // After Free there are no voxels: 0.
  v.Free();
  EXPECT_EQ(v.Voxels, nullptr);
  EXPECT_EQ(v.Edge, 0);
  EXPECT_EQ(v.Potentiel(CVector{1, 1, 1}), 0.0f);
}

TEST(Volum, TheEdgeCases) {
  struct Row {
    const char* name;
    std::vector<unsigned char> vox;
    int n;
    float cs;
    int steps;
    std::function<void(const CVolum&)> check;
  };
  const std::vector<Row> rows = {
      {"all zeros: empty", std::vector<unsigned char>(16 * 16 * 16, 0), 16, 1, 3,
       [](const CVolum& v) {
         EXPECT_EQ(v.nCells, 14 * 14 * 14);
         EXPECT_EQ(v.mesh.nFaces, 0);
         EXPECT_EQ(v.mesh.nVertices, 0);
       }},
      // Refined as the remodelling does: along face diagonals near the box's
      // edges the field is far from linear.
      {"solid cube: its faces where the field is 15.1", VolumBox(12, 3, 8), 12, 1, 32,
       [](const CVolum& v) {
         ASSERT_GT(v.mesh.nFaces, 0);
         // From an empty voxel to a full one the value is 15.1 at 15.1 / 255 of the way.
         const float lo = 2 + 15.1f / 255, hi = 9 - 15.1f / 255;
         CVector mn = v.mesh.Vertices[0].Stok, mx = mn;
         for (int i = 0; i < v.mesh.nVertices; ++i) {
           const CVector& p = v.mesh.Vertices[i].Stok;
           ASSERT_NEAR(v.Potentiel(p), 15.1f, 1e-3f) << i;
           mn.Init(std::fmin(mn.x, p.x), std::fmin(mn.y, p.y), std::fmin(mn.z, p.z));
           mx.Init(std::fmax(mx.x, p.x), std::fmax(mx.y, p.y), std::fmax(mx.z, p.z));
         }
         for (float c : {mn.x, mn.y, mn.z}) EXPECT_NEAR(c, lo, 1e-5f);
         for (float c : {mx.x, mx.y, mx.z}) EXPECT_NEAR(c, hi, 1e-5f);
         const IsoClosedCheck k = IsoCheckClosed(v.mesh);
         EXPECT_TRUE(k.closed);
         ASSERT_EQ(k.euler.size(), 1u);
         EXPECT_EQ(k.euler[0], 2);
       }},
      {"no refinement: the linear point and one final step", VolumSphere(9), 32, 2, 0,
       [](const CVolum& v) {
         ASSERT_GT(v.mesh.nVertices, 0);
         // Each vertex lies on a grid edge (along an axis or a face diagonal)
         // between points P and Q; the expected place from them alone.
         for (int i = 0; i < v.mesh.nVertices; ++i) {
           const CVector p = v.mesh.Vertices[i].Stok;
           const float g[3] = {p.x / 2, p.y / 2, p.z / 2};
           float P[3], Q[3];
           int free[2], nfree = 0;
           for (int a = 0; a < 3; ++a) {
             P[a] = Q[a] = std::floor(g[a]);
             if (g[a] != P[a]) {
               ASSERT_LT(nfree, 2) << i;
               free[nfree++] = a;
               Q[a] = P[a] + 1;
             }
           }
           ASSERT_GE(nfree, 1) << i;
           if (nfree == 2) {
             // The diagonal through (0, 1) and (1, 0) rather than (0, 0) and (1, 1)?
             const float u = g[free[0]] - P[free[0]], w = g[free[1]] - P[free[1]];
             if (std::fabs(u + w - 1) < std::fabs(u - w)) P[free[1]] += 1, Q[free[1]] -= 1;
           }
           const CVector A0 = {2 * P[0], 2 * P[1], 2 * P[2]}, B0 = {2 * Q[0], 2 * Q[1], 2 * Q[2]};
           CVector A = A0, B = B0;
           float vA = v.Potentiel(A), vB = v.Potentiel(B);
           if (vA < 15.1f) std::swap(A, B), std::swap(vA, vB);
           ASSERT_GT(vA, 15.1f) << i;
           ASSERT_LT(vB, 15.1f) << i;
           const CVector X = A + ((15.1f - vA) / (vB - vA)) * (B - A);
           const float f = v.Potentiel(X);
           const CVector want = f >= 15.1f ? X + ((15.1f - f) / (vB - f)) * (B - X) : A + ((15.1f - vA) / (f - vA)) * (X - A);
           ASSERT_LT(std::sqrt(ClosedSquaredDistance(want, p)), 1e-5f) << i;
         }
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    VolumSteps steps(r.steps);
    CVolum v;
    ASSERT_GT(VolumRun(v, r.vox, r.n, kVolumLevel, r.cs), 0);
    EXPECT_STREQ(v.mesh.Name, "Volum");
    r.check(v);
    v.Free();
  }
}

TEST(Volum, TheSweepGivesTheBytesOfTheStepByStepReference) {
  struct Row {
    const char* name;
    std::vector<unsigned char> vox;
    int n;
    float iso, cs;
    int steps;
  };
  const std::vector<Row> rows = {
      {"sphere, cell 1", VolumSphere(10), 32, kVolumLevel, 1, 3},
      {"sphere, cell 2, no refinement", VolumSphere(10), 32, kVolumLevel, 2, 0},
      {"noisy sphere, cell 1", VolumNoisySphere(24, 4, 24, 12, 5), 24, kVolumLevel, 1, 3},
      {"noisy sphere, cell 2, 32 steps", VolumNoisySphere(32, 5, 24, 12, 6), 32, kVolumLevel, 2, 32},
      {"noisy sphere, cell 0.7", VolumNoisySphere(20, 3, 24, 6, 7), 20, kVolumLevel, 0.7f, 3},
      {"grid points on the level", VolumNoisySphere(20, 6, 8, 6, 8), 20, 128, 1, 3},
      {"box, cell 1.5", VolumBox(20, 3, 9), 20, kVolumLevel, 1.5f, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    VolumSteps steps(r.steps);
    const IsoLiteralResult lit = VolumLiteral(r.vox, r.n, r.iso, r.cs, r.steps);
    ASSERT_GT(lit.cells, 0);
    CVolum v;
    EXPECT_EQ(VolumRun(v, r.vox, r.n, r.iso, r.cs), lit.cells);
    ASSERT_EQ(v.mesh.nVertices, (int)lit.vertices.size());
    ASSERT_EQ(v.mesh.nFaces * 3, (int)lit.faces.size());
    EXPECT_GT(v.mesh.nFaces, 0);
    for (int i = 0; i < v.mesh.nVertices; ++i)
      ASSERT_EQ(std::memcmp(&v.mesh.Vertices[i].Stok, &lit.vertices[i], sizeof(CVector)), 0) << i;
    for (int f = 0; f < v.mesh.nFaces; ++f) {
      ASSERT_EQ(v.mesh.Faces[f].v0, lit.faces[3 * f]) << f;
      ASSERT_EQ(v.mesh.Faces[f].v1, lit.faces[3 * f + 1]) << f;
      ASSERT_EQ(v.mesh.Faces[f].v2, lit.faces[3 * f + 2]) << f;
    }
    v.Free();
  }
}

TEST(Volum, ClosedSurfaces) {
  struct Row {
    const char* name;
    std::vector<unsigned char> vox;
    int n;
    float cs;
  };
  const std::vector<Row> rows = {
      {"sphere, cell 1", VolumSphere(10), 32, 1},
      {"sphere, cell 2", VolumSphere(10), 32, 2},
      {"box, cell 1", VolumBox(16, 2, 12), 16, 1},
      {"box, cell 1.5", VolumBox(16, 2, 12), 16, 1.5f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CVolum v;
    ASSERT_GT(VolumRun(v, r.vox, r.n, kVolumLevel, r.cs), 0);
    const IsoClosedCheck k = IsoCheckClosed(v.mesh);
    EXPECT_TRUE(k.closed);
    EXPECT_GT(k.faces, 0);
    ASSERT_EQ(k.euler.size(), 1u);
    EXPECT_EQ(k.euler[0], 2);
    // Triangles wind towards the full side: the signed volume is negative.
    EXPECT_LT(IsoSignedVolume(v.mesh), 0);
    v.Free();
  }
}

TEST(Volum, TheSphereHasItsSizeAndNormalsOut) {
  CVolum v;
  const std::vector<unsigned char> vox = VolumSphere(10);
  ASSERT_EQ(VolumRun(v, vox, 32, kVolumLevel, 1), 30 * 30 * 30);
  const double vol = IsoSignedVolume(v.mesh);
  EXPECT_LT(vol, 0);
  EXPECT_GT(-vol, 4.0 / 3.0 * M_PI * std::pow(9.5, 3));
  EXPECT_LT(-vol, 4.0 / 3.0 * M_PI * std::pow(11.0, 3));
  EXPECT_EQ(v.mesh.Coo.x, 0.0f);
  EXPECT_EQ(v.mesh.Coo.z, 0.0f);
  // Normals from the faces point away from the middle; the voxel steps tilt
  // them, radial on the whole.
  const CVector c = {15.5f, 15.5f, 15.5f};
  double mean = 0;
  for (int i = 0; i < v.mesh.nVertices; ++i) {
    const CVertex& p = v.mesh.Vertices[i];
    const CVector out = p.Stok - c;
    const float cosine = out.dot(p.Norm) / std::sqrt(out.dot(out));
    ASSERT_GT(cosine, 0.2f) << i;
    mean += cosine;
  }
  EXPECT_GT(mean / v.mesh.nVertices, 0.9);
  // Calculated again: the same mesh.
  std::vector<CVector> first;
  for (int i = 0; i < v.mesh.nVertices; ++i) first.push_back(v.mesh.Vertices[i].Stok);
  const int nf = v.mesh.nFaces;
  v.Calculate();
  ASSERT_EQ(v.mesh.nVertices, (int)first.size());
  ASSERT_EQ(v.mesh.nFaces, nf);
  for (int i = 0; i < v.mesh.nVertices; ++i)
    ASSERT_EQ(std::memcmp(&first[i], &v.mesh.Vertices[i].Stok, sizeof(CVector)), 0) << i;
  v.Free();
  EXPECT_EQ(v.Built, 0);
  EXPECT_EQ(v.mesh.Vertices, nullptr);
}

TEST(Volum, MoreRefinementsPlaceTheVerticesCloserToTheLevel) {
  const std::vector<unsigned char> vox = VolumSphere(10);
  float last = 1e30f;
  for (int k : {0, 3, 32}) {
    SCOPED_TRACE(k);
    VolumSteps steps(k);
    CVolum v;
    ASSERT_GT(VolumRun(v, vox, 32, kVolumLevel, 2), 0);
    ASSERT_GT(v.mesh.nVertices, 0);
    float worst = 0;
    for (int i = 0; i < v.mesh.nVertices; ++i)
      worst = std::fmax(worst, std::fabs(v.Potentiel(v.mesh.Vertices[i].Stok) - kVolumLevel));
    EXPECT_LE(worst, last);
    if (k == 32) {
      EXPECT_LT(worst, 1e-3f);
    }
    last = worst;
    v.Free();
  }
}

// The corner list is the faces' own corners, and goes with Free.
TEST(Volum, TheCornerListIsTheFacesCorners) {
  CVolum v;
  const std::vector<unsigned char> ball = VolumSphere(9);
  ASSERT_GT(VolumRun(v, ball, 32, kVolumLevel, 1), 0);
  ASSERT_GT(v.mesh.nFaces, 100);
  ASSERT_EQ(v.FaceCorners.size(), 3 * (size_t)v.mesh.nFaces);
  for (int i = 0; i < v.mesh.nFaces; ++i) {
    const CFace& f = v.mesh.Faces[i];
    ASSERT_TRUE(v.FaceCorners[3 * i] == f.v0 && v.FaceCorners[3 * i + 1] == f.v1 && v.FaceCorners[3 * i + 2] == f.v2)
        << "face " << i;
  }
  v.Free();
  EXPECT_TRUE(v.FaceCorners.empty());
}

TEST(Volum, GridsWithoutCellsOrPastTheLimitsGiveAnEmptyMesh) {
  struct Row {
    const char* name;
    int n;  // voxels a side (an array of max(n, 1)^3 zeros, a sphere's bytes in the middle)
    float cs;
    bool voxels;
  } rows[] = {
      {"no voxels", 16, 1, false},
      {"n = 2", 2, 1, true},
      {"n = 0", 0, 1, true},
      {"cell size 0", 16, 0, true},
      {"negative cell size", 16, -1, true},
      {"NaN cell size", 16, NAN, true},
      {"cell size above n - 2", 16, 14.5f, true},
      {"more than 4096 cells along y", 16, 14.0f / 5000, true},
      {"m^3 past INT32_MAX", 16, 14.0f / 2000, true},
      {"samples past the size cap", 16, 14.0f / 700, true},
  };
  const std::vector<unsigned char> ball = VolumSphere(10);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CVolum v;
    // A mesh from before goes.
    ASSERT_GT(VolumRun(v, ball, 32, kVolumLevel, 1), 0);
    ASSERT_GT(v.mesh.nFaces, 0);
    ASSERT_EQ(v.FaceCorners.size(), 3 * (size_t)v.mesh.nFaces);
    const int side = r.n > 0 ? r.n : 1;
    std::vector<unsigned char> vox((size_t)side * side * side, 0);
    for (int i = 0; i < (int)vox.size(); i += 3) vox[(size_t)i] = 200;
    v.SetVolum(r.voxels ? vox.data() : nullptr, r.n);
    v.CellSize = r.cs;
    EXPECT_EQ(v.Calculate(), 0);
    EXPECT_EQ(v.nCells, 0);
    EXPECT_EQ(v.mesh.nVertices, 0);
    EXPECT_EQ(v.mesh.nFaces, 0);
    EXPECT_TRUE(v.FaceCorners.empty());
    EXPECT_EQ(v.Built, 1);
    v.Free();
  }
  // A cell size of exactly n - 2: one cell.
  CVolum one;
  const std::vector<unsigned char> box = VolumBox(5, 1, 2);
  EXPECT_EQ(VolumRun(one, box, 5, kVolumLevel, 3), 1);
  one.Free();
}

TEST(Volum, ChgMirrorsTheWorkingCorners) {
  // The swaps for an odd x, y or z give the base offsets with that axis flipped.
  const int swaps[3][4][2] = {{{0, 4}, {1, 5}, {2, 6}, {3, 7}}, {{0, 2}, {1, 3}, {4, 6}, {5, 7}},
                              {{0, 1}, {2, 3}, {4, 5}, {6, 7}}};
  for (int mask = 0; mask < 8; ++mask) {
    SCOPED_TRACE(mask);
    CVolum v;
    for (int a = 0; a < 3; ++a)
      if (mask >> (2 - a) & 1)
        for (const auto& s : swaps[a]) v.chg(s[0], s[1]);
    for (int c = 0; c < 8; ++c) {
      EXPECT_EQ(v.Corners[c].x, ((c >> 2) & 1) ^ ((mask >> 2) & 1));
      EXPECT_EQ(v.Corners[c].y, ((c >> 1) & 1) ^ ((mask >> 1) & 1));
      EXPECT_EQ(v.Corners[c].z, (c & 1) ^ (mask & 1));
    }
  }
  CVolum v;
  v.chg(-1, 9);  // out of range: nothing
  EXPECT_EQ(v.Corners[7].x, 1);
}

}  // namespace
