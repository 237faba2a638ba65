// Mapping-driven tessellation: faces with vertices of their own moved by whole
// texture repeats, and per-face mapping turned into per-vertex mapping.
#include "modelling/refine/maptess.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace maptess_test {

float Dist(const CVector& a, const CVector& b) {
  const CVector d = a - b;
  return sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
}

void MapCorners(CFace& f, CVector2 a, CVector2 b, CVector2 c) {
  f.mp0 = a;
  f.mp1 = b;
  f.mp2 = c;
}

TEST(MapTess, EveryFaceGetsThreeVerticesMovedByWholeRepeats) {
  HeapObj o;
  Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  o->Vertices[0].Map = {{2.2f}, {5.5f}};
  o->Vertices[1].Map = {{2.8f}, {5.5f}};
  o->Vertices[2].Map = {{2.2f}, {5.9f}};
  strcpy(o->Name, "tile");
  o->Coo = {1, 2, 3};
  o->Rot = {0, 90, 0};
  o->Status = 5;
  o->Layer = 2;
  CObject3D* r = mappingcoo_tesselate(o.o);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->nFaces, 1);
  EXPECT_EQ(r->nVertices, 3);
  float lo = 10, hi = -10, vlo = 10, vhi = -10;
  for (int i = 0; i < 3; ++i) {
    lo = fminf(lo, r->Vertices[i].Map.x), hi = fmaxf(hi, r->Vertices[i].Map.x);
    vlo = fminf(vlo, r->Vertices[i].Map.y), vhi = fmaxf(vhi, r->Vertices[i].Map.y);
  }
  EXPECT_NEAR(lo, -0.8f, 1e-5f);
  EXPECT_NEAR(hi, -0.2f, 1e-5f);
  EXPECT_NEAR(vlo, -0.5f, 1e-5f);
  EXPECT_NEAR(vhi, -0.1f, 1e-5f);
  EXPECT_STREQ(r->Name, "tile");
  ExpectEq(r->Coo, {1, 2, 3}, "Coo");
  ExpectEq(r->Rot, {0, 90, 0}, "Rot");
  EXPECT_EQ(r->Status, 5);
  EXPECT_EQ(r->Layer, 2);
  DeleteObject(r);
}

TEST(MapTess, LongEdgesAreCutBeforeTheFacesAreSeparated) {
  HeapObj o;
  // A 5 x 5 quad: three passes of halving bring every edge under 2.
  Build(*o.o, {{0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {5, 0, 5}}, {{0, 2, 1}, {1, 2, 3}});
  for (int i = 0; i < 4; ++i) o->Vertices[i].Map = {{o->Vertices[i].Stok.x}, {o->Vertices[i].Stok.z}};
  CObject3D* r = mappingcoo_tesselate(o.o);
  ASSERT_TRUE(r);
  EXPECT_GT(r->nFaces, 2);
  EXPECT_EQ(r->nVertices, 3 * r->nFaces);
  double area = 0;
  std::vector<int> uses(r->nVertices, 0);
  for (int i = 0; i < r->nFaces; ++i) {
    const CFace& f = r->Faces[i];
    for (int c : {f.v0, f.v1, f.v2}) ++uses[c];
    const CVector n = Winding(*r, f);
    area += 0.5 * sqrt((double)n.x * n.x + (double)n.y * n.y + (double)n.z * n.z);
    // Each face's least u lands in (-1, 0]: the quad's mapping is not negative.
    const float least = fminf(r->Vertices[f.v0].Map.x, fminf(r->Vertices[f.v1].Map.x, r->Vertices[f.v2].Map.x));
    EXPECT_GT(least, -1.0f - 1e-5f) << i;
    EXPECT_LE(least, 1e-5f) << i;
    for (int c : {f.v0, f.v1, f.v2})
      for (int d : {f.v0, f.v1, f.v2}) EXPECT_LT(Dist(r->Vertices[c].Stok, r->Vertices[d].Stok), 2.0f);
  }
  for (int u : uses) EXPECT_EQ(u, 1);
  EXPECT_NEAR(area, 25, 1e-3);
  DeleteObject(r);
}

TEST(MapTess, LargeObjectLosesNoFace) {
  // 180 x 180 unit quads: 64,800 faces and three times as many vertices, more
  // than a builder of 50,000 faces and 150,000 vertices holds.
  const int side = 180;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(side, p, t);
  HeapObj o;
  Build(*o.o, p, t);
  CObject3D* r = mappingcoo_tesselate(o.o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nFaces, 2 * side * side);
  EXPECT_EQ(r->nVertices, 3 * r->nFaces);
  DeleteObject(r);
}

TEST(MapTess, DisagreeingCornersGetVertexCopies) {
  // A fan of twelve triangles round vertex 0, each face giving the centre its
  // own mapping: eleven copies, more than eight per vertex.
  const int n = 12;
  std::vector<CVector> p = {{0, 0, 0}};
  std::vector<Tri> t;
  for (int i = 0; i < n; ++i) p.push_back({cosf(6.2831853f * i / n), 0, sinf(6.2831853f * i / n)});
  for (int i = 0; i < n; ++i) t.push_back({0, 1 + (i + 1) % n, 1 + i});
  HeapObj o;
  Build(*o.o, p, t);
  for (int i = 0; i < n; ++i) {
    CFace& f = o->Faces[i];
    MapCorners(f, {{(float)i}, {0}}, {{0.5f}, {1}}, {{0.5f}, {1}});
  }
  CObject3D* r = ConvertMptoUV(o.o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nFaces, n);
  EXPECT_EQ(r->nVertices, (n + 1) + (n - 1));
  for (int i = 0; i < r->nFaces; ++i) {
    const CFace& f = r->Faces[i];
    const CFace& s = o->Faces[i];
    EXPECT_EQ(r->Vertices[f.v0].Map.x, (float)i) << i;
    ExpectEq(r->Vertices[f.v0].Stok, {0, 0, 0}, "centre");
    EXPECT_EQ(f.v1, s.v1);
    EXPECT_EQ(f.v2, s.v2);
  }
  DeleteObject(r);
}

TEST(MapTess, CornersWithinTheToleranceShareAVertex) {
  struct Case {
    const char* name;
    float offset;
    int vertices;
  } cases[] = {{"equal", 0, 4}, {"half the tolerance", 0.5f, 4}, {"twice the tolerance", 2, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapObj o;
    Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 2, 1}, {1, 2, 3}});
    const float d = c.offset * SMALLF;
    MapCorners(o->Faces[0], {{0}, {0}}, {{0}, {1}}, {{1}, {0}});
    MapCorners(o->Faces[1], {{1 + d}, {0}}, {{0}, {1 + d}}, {{1}, {1}});
    o->Faces[1].nT = 7;
    o->Faces[1].nT2 = 3;
    o->Faces[1].ref = 9;
    o->Vertices[3].Map2 = {{0.25f}, {0.75f}};
    CObject3D* r = ConvertMptoUV(o.o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nVertices, c.vertices);
    EXPECT_EQ(r->Faces[1].nT, 7);
    EXPECT_EQ(r->Faces[1].nT2, 3);
    EXPECT_EQ(r->Faces[1].ref, 9);
    EXPECT_EQ(r->Vertices[r->Faces[1].v2].Map2.x, 0.25f);
    // The faces' normals are made afresh.
    EXPECT_NEAR(fabsf(r->Faces[0].Norm.y), 1, 1e-5f);
    DeleteObject(r);
  }
}

TEST(MapTess, BadAndEmptyObjects) {
  HeapObj o;
  Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  o->Faces[0].v1 = 5;
  EXPECT_EQ(mappingcoo_tesselate(o.o), nullptr);
  EXPECT_EQ(ConvertMptoUV(o.o), nullptr);
  EXPECT_EQ(mappingcoo_tesselate(nullptr), nullptr);
  // An object without faces gives an empty object.
  HeapObj empty;
  for (CObject3D* r : {mappingcoo_tesselate(empty.o), ConvertMptoUV(empty.o)}) {
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nFaces, 0);
    DeleteObject(r);
  }
  EXPECT_EQ(ConvertMptoUV(nullptr), nullptr);
}

}  // namespace maptess_test
