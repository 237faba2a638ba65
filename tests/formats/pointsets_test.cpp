// Point sets: the plane through tagged points, normals estimated and turned
// outward on a noisy sphere, and the re-meshing's grid sizes (against a numpy
// transcription), its edge cases and the closed, consistently wound surface it
// grows over a sphere.
#include <gtest/gtest.h>
#include <math.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formats/pointsets.h"
#include "mesh/object/object3d.h"
#include "temp_dir.h"

namespace {

CObject3D* ps_Cloud(const std::vector<CVector>& points) {
  CObject3D* o = new CObject3D;
  o->Init((int)points.size(), 0);
  for (size_t i = 0; i < points.size(); ++i) {
    o->Vertices[i].Stok = points[i];
    o->Vertices[i].Diffuse.Init(1, 1, 1, 1);
  }
  return o;
}

// n points of a spiral over the sphere of centre c and radius r, the radius
// varied by up to noise (a fixed sequence).
std::vector<CVector> ps_Sphere(int n, CVector c, float r, float noise) {
  std::vector<CVector> out;
  unsigned seed = 12345;
  for (int i = 0; i < n; ++i) {
    const double z = 1 - 2 * (i + 0.5) / n, s = sqrt(1 - z * z), a = M_PI * (3 - sqrt(5.0)) * (i + 0.5);
    seed = seed * 1103515245u + 12345u;
    const double k = r * (1 + noise * (((seed >> 8) & 0xFFFF) / 32767.5 - 1));
    out.push_back(CVector{(float)(c.x + k * s * cos(a)), (float)(c.y + k * s * sin(a)), (float)(c.z + k * z)});
  }
  return out;
}

TEST(PointSets, NormalCloudFitsThePlaneOfTheTaggedVertices) {
  const float k = 1 / sqrtf(5);
  const struct {
    const char* name;
    std::vector<CVector> points;
    std::vector<int> tags;
    CVector normal;
  } cases[] = {
      {"z = 2x + 1",
       {{0, 0, 1}, {1, 0, 3}, {0, 1, 1}, {2, 3, 5}, {-1, 2, -1}, {7, 7, 7}},
       {1, 1, 1, 1, 1, 0},  // the untagged outlier takes no part
       {2 * k, 0, -k}},
      {"two tagged points", {{0, 0, 1}, {1, 0, 3}, {0, 1, 1}}, {1, 1, 0}, {0, 0, -1}},
      {"vertical plane", {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 2, 3}}, {1, 1, 1, 1}, {0, 0, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* o = ps_Cloud(c.points);
    for (size_t i = 0; i < c.tags.size(); ++i) o->Vertices[i].tag = c.tags[i];
    const CVector n = NormalCloud(o);
    EXPECT_NEAR(n.x, c.normal.x, 1e-5);
    EXPECT_NEAR(n.y, c.normal.y, 1e-5);
    EXPECT_NEAR(n.z, c.normal.z, 1e-5);
    DeleteObject(o);
  }
  EXPECT_EQ(NormalCloud(nullptr).z, -1);
}

// Three slabs across x of a square tube (walls y = +-1 and z = +-1), each three
// grid cells thick, two points a cell along the walls: every slice of the grid
// across x holds one connected ring. Points in any order.
std::vector<CVector> ps_SquareTube() {
  std::vector<CVector> out;
  const int side = 512;
  for (int slab = 0; slab < 3; ++slab)
    for (int k = 0; k < 3; ++k) {
      const float x = (float)slab + k * 0.0079f;
      for (int i = 0; i < side; ++i) {
        const float t = -1 + 2.0f * i / side;
        out.push_back(CVector{x, t, -1});
        out.push_back(CVector{x, 1, t});
        out.push_back(CVector{x, -t, 1});
        out.push_back(CVector{x, -1, -t});
      }
    }
  for (size_t i = 0; i < out.size(); i += 7) std::swap(out[i], out[(i * 7919) % out.size()]);
  return out;
}

// Two rings of a round tube along x (radius 1), each within one grid slice, four
// points a cell: a ring's cells join only through their diagonal steps.
std::vector<CVector> ps_TubeRings() {
  std::vector<CVector> out;
  const int around = 1600;
  for (float x : {0.0f, 2.05f})
    for (int layer = 0; layer < 4; ++layer)
      for (int i = 0; i < around; ++i) {
        const double a = 2 * M_PI * (i + 0.5 * layer) / around;
        out.push_back(CVector{x + 0.0015f * layer, (float)cos(a), (float)sin(a)});
      }
  return out;
}

enum Shape { SPHERE, SQUARE_TUBE, ROUND_TUBE };

// The estimate agrees up to sign with the true normal (the direction from the
// centre on the sphere, the wall's on the tubes), and the orientation turns
// them outward: on a sparse sphere (a few points a cell of the full grid) and
// on rings of cells that touch by their corners.
TEST(PointSets, NormalsOfScansAgreeWithTheSurfaceAndTurnOutward) {
  const CVector centre{5, -3, 2};
  const struct {
    const char* name;
    std::vector<CVector> points;
    Shape shape;
  } cases[] = {
      {"sphere", ps_Sphere(20000, centre, 2, 0.002f), SPHERE},
      {"noisier sphere", ps_Sphere(20000, centre, 2, 0.01f), SPHERE},
      {"square tube", ps_SquareTube(), SQUARE_TUBE},
      {"round tube", ps_TubeRings(), ROUND_TUBE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = (int)c.points.size();
    CObject3D* o = ps_Cloud(c.points);
    CalculateNormalsVertices(o);
    int outward = 0, along = 0, reached = 0;
    for (int i = 0; i < n; ++i) {
      const CVertex& v = o->Vertices[i];
      CVector d{v.Stok.x - centre.x, v.Stok.y - centre.y, v.Stok.z - centre.z};
      if (c.shape == SQUARE_TUBE)
        d = fabsf(v.Stok.y) > fabsf(v.Stok.z) ? CVector{0, v.Stok.y, 0} : CVector{0, 0, v.Stok.z};
      if (c.shape == ROUND_TUBE) d = CVector{0, v.Stok.y, v.Stok.z};
      const float l = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
      const float dot = (v.Norm.x * d.x + v.Norm.y * d.y + v.Norm.z * d.z) / l;
      EXPECT_NEAR(v.Norm.x * v.Norm.x + v.Norm.y * v.Norm.y + v.Norm.z * v.Norm.z, 1, 1e-3);
      outward += dot > 0;
      along += fabsf(dot) > 0.9f;
      reached += v.tag > 0;
    }
    EXPECT_GT(along, n * 95 / 100);
    EXPECT_GT(outward, n * 95 / 100);
    EXPECT_GT(reached, n / 2);
    DeleteObject(o);
  }
}

// Points that are not numbers take no part: the others get the normals they
// get without them.
TEST(PointSets, NormalsLeaveOutPointsThatAreNotNumbers) {
  std::vector<CVector> tube = ps_SquareTube();
  tube.resize(6000);
  CObject3D* clean = ps_Cloud(tube);
  tube.insert(tube.begin() + 10, CVector{NAN, 0, 0});
  tube.push_back(CVector{0, INFINITY, 0});
  CObject3D* dirty = ps_Cloud(tube);
  CalculateNormalsVertices(clean);
  CalculateNormalsVertices(dirty);
  for (int i = 0, k = 0; i < dirty->nVertices; ++i) {
    if (!isfinite(dirty->Vertices[i].Stok.x) || !isfinite(dirty->Vertices[i].Stok.y)) continue;
    EXPECT_EQ(dirty->Vertices[i].Norm.y, clean->Vertices[k].Norm.y) << i;
    EXPECT_EQ(dirty->Vertices[i].Norm.z, clean->Vertices[k++].Norm.z) << i;
  }
  DeleteObject(clean);
  DeleteObject(dirty);
}

// A flat cloud (one cell across z) with two longest axes of equal length.
TEST(PointSets, NormalsOfAFlatSquareStayUnitAndAcrossIt) {
  std::vector<CVector> points;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) points.push_back(CVector{i * 0.1f, j * 0.1f, 0});
  CObject3D* o = ps_Cloud(points);
  CalculateNormalsVertices(o);
  for (int i = 0; i < o->nVertices; ++i) EXPECT_NEAR(fabsf(o->Vertices[i].Norm.z), 1, 1e-4) << i;
  DeleteObject(o);
}

// Sizes from tests/fixtures/formats/ply/grid_sizes.py (numpy).
TEST(PointSets, GridSizesFollowTheLongestSideAndTheCellBudget) {
  std::vector<CVector> line, plane, lattice;
  for (int i = 0; i < 50; ++i) line.push_back(CVector{-1 + 2 * i / 49.0f, 0, 0});
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) plane.push_back(CVector{-1 + 2 * j / 19.0f, -1 + 2 * i / 19.0f, 0});
  for (int i = 0; i < 300; ++i)
    for (int j = 0; j < 300; ++j) lattice.push_back(CVector{-1 + 2 * j / 299.0f, -1 + 2 * i / 299.0f, 0});
  const struct {
    const char* name;
    const std::vector<CVector>& points;
    int resolution;
    int dims[3];
  } cases[] = {
      {"line 70", line, 70, {70, 6, 6}},          {"line 140", line, 140, {140, 12, 12}},
      {"line 280", line, 280, {280, 25, 25}},     {"plane 70", plane, 70, {70, 70, 8}},
      {"plane 280", plane, 280, {280, 280, 34}},  {"lattice 400", lattice, 400, {177, 177, 21}},
      {"lattice 100", lattice, 100, {100, 100, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* o = ps_Cloud(c.points);
    int dims[3];
    ASSERT_TRUE(PointCloudGrid(o, c.resolution, dims));
    EXPECT_EQ(std::vector<int>(dims, dims + 3), std::vector<int>(c.dims, c.dims + 3));
    DeleteObject(o);
  }
  // 90,000 occupied cells at 400 are gridded again once: 157 x 157 cells hold
  // points, one vertex each (no normals: no face grows).
  CObject3D* o = ps_Cloud(lattice);
  CObject3D* r = ReModelizeObjectTriangulateOnlyVertices(o, 400, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 157 * 157);
  EXPECT_EQ(r->nFaces, 0);
  DeleteObject(r);
  DeleteObject(o);
}

CObject3D* ps_OrientedSphere(int n) {
  CObject3D* o = ps_Cloud(ps_Sphere(n, CVector{0, 0, 0}, 1, 0));
  for (int i = 0; i < n; ++i) o->Vertices[i].Norm = o->Vertices[i].Stok;
  return o;
}

TEST(PointSets, ASphereBecomesAConsistentlyWoundSurfaceOnIt) {
  CObject3D* o = ps_OrientedSphere(3000);
  snprintf(o->Name, OBJECT_NAME_SIZE, "scan");
  o->Coo = CVector{1, 2, 3};
  o->Status = 1;
  CObject3D* r = ReModelizeObjectTriangulateOnlyVertices(o, 20, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->Name, "scan");
  EXPECT_EQ(r->Coo.x, 1);
  EXPECT_EQ(r->Coo.z, 3);
  EXPECT_EQ(r->Status, 1);
  ASSERT_GT(r->nVertices, 100);
  EXPECT_GT(r->nFaces, r->nVertices);
  // Cells of side 2.2 / 20: every vertex within half a cell of the sphere.
  for (int i = 0; i < r->nVertices; ++i) {
    const CVector& p = r->Vertices[i].Stok;
    EXPECT_NEAR(sqrtf(p.x * p.x + p.y * p.y + p.z * p.z), 1, 0.055) << i;
  }
  std::set<std::pair<int, int>> directed;
  std::map<std::pair<int, int>, int> undirected;
  int outward = 0;
  for (int f = 0; f < r->nFaces; ++f) {
    const CFace& face = r->Faces[f];
    const int c[3] = {face.v0, face.v1, face.v2};
    for (int k = 0; k < 3; ++k) {
      const int a = c[k], b = c[(k + 1) % 3];
      EXPECT_TRUE(directed.insert({a, b}).second) << "edge " << a << " " << b << " used twice";
      ++undirected[{std::min(a, b), std::max(a, b)}];
    }
    const CVector& p = r->Vertices[face.v0].Stok;
    outward += face.Norm.x * p.x + face.Norm.y * p.y + face.Norm.z * p.z > 0;
  }
  for (const auto& e : undirected) EXPECT_LE(e.second, 2);
  // The engine's winding: every face's normal points away from the centre.
  EXPECT_EQ(outward, r->nFaces);
  DeleteObject(r);
  DeleteObject(o);
}

TEST(PointSets, RemeshingEdgeCases) {
  // Points that are not numbers take no part.
  CObject3D* clean = ps_OrientedSphere(800);
  std::vector<CVector> points;
  for (int i = 0; i < clean->nVertices; ++i) {
    points.push_back(clean->Vertices[i].Stok);
    if (i % 100 == 0) points.push_back(CVector{NAN, 0, 0});
  }
  points.push_back(CVector{0, INFINITY, 0});
  CObject3D* dirty = ps_Cloud(points);
  for (int i = 0, k = 0; i < dirty->nVertices; ++i)
    if (isfinite(dirty->Vertices[i].Stok.x) && isfinite(dirty->Vertices[i].Stok.y))
      dirty->Vertices[i].Norm = clean->Vertices[k++].Stok;
  CObject3D* a = ReModelizeObjectTriangulateOnlyVertices(clean, 16, nullptr);
  CObject3D* b = ReModelizeObjectTriangulateOnlyVertices(dirty, 16, nullptr);
  ASSERT_GT(a->nFaces, 0);
  ASSERT_EQ(a->nVertices, b->nVertices);
  ASSERT_EQ(a->nFaces, b->nFaces);
  for (int f = 0; f < a->nFaces; ++f) {
    EXPECT_EQ(a->Faces[f].v0, b->Faces[f].v0);
    EXPECT_EQ(a->Faces[f].v2, b->Faces[f].v2);
  }
  for (CObject3D* o : {a, b, clean, dirty}) DeleteObject(o);

  const struct {
    const char* name;
    std::vector<CVector> points;
    int vertices;
  } cases[] = {
      {"one cell", {{1, 1, 1}, {1.0001f, 1, 1}, {1, 1.0001f, 1}, {1, 1, 1.0001f}}, 1},
      {"radius 0", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0},
      {"no points", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* o = ps_Cloud(c.points);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Norm = CVector{0, 0, 1};
    // An odd resolution: the points sit in the middle of the middle cell.
    CObject3D* r = ReModelizeObjectTriangulateOnlyVertices(o, 71, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nFaces, 0);
    EXPECT_EQ(r->nVertices, c.vertices);
    DeleteObject(r);
    DeleteObject(o);
  }
  EXPECT_EQ(ReModelizeObjectTriangulateOnlyVertices(nullptr, 70, nullptr), nullptr);
}

// The texture is written only for a path, and only there.
TEST(PointSets, OnlyAPathWritesTheTexture) {
  TempDir dir;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  CObject3D* o = ps_OrientedSphere(600);
  CObject3D* r = ReModelizeObjectTriangulateOnlyVertices(o, 16, nullptr);
  EXPECT_GT(r->nFaces, 0);
  EXPECT_TRUE(dir.Files().empty());
  DeleteObject(r);
  r = ReModelizeObjectTriangulateOnlyVertices(o, 16, dir.File("cloud.png").c_str());
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"cloud.png"});
  DeleteObject(r);
  DeleteObject(o);
  ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
