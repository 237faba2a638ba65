// The bridge between two border loops: the band between concentric rims in
// each axis plane, coincident copies, refused selections and long loops.
#include "modelling/borders/bridge.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace bridge_test {

enum Plane { XZ, XY, YZ };

// In-plane coordinates (u, w) and the height h across the plane.
CVector Place(Plane plane, float u, float w, float h) {
  switch (plane) {
    case XY: return {u, w, h};
    case YZ: return {h, u, w};
    default: return {u, h, w};
  }
}

void InPlane(Plane plane, const CVector& p, double& u, double& w) {
  u = plane == YZ ? p.y : p.x;
  w = plane == XY ? p.y : p.z;
}

// Appends a tube of one row of quads: its rim of n vertices, radius r round
// (cu, cw) in the plane, then its other end at height h.
void Tube(Plane plane, int n, float r, float cu, float cw, float h, std::vector<CVector>& p, std::vector<Tri>& t) {
  const int rim = (int)p.size();
  for (float at : {0.0f, h})
    for (int k = 0; k < n; ++k) {
      const double a = 2 * M_PI * k / n;
      p.push_back(Place(plane, (float)(cu + r * cos(a)), (float)(cw + r * sin(a)), at));
    }
  for (int k = 0; k < n; ++k) {
    const int a = rim + k, b = rim + (k + 1) % n;
    t.push_back({a, b, a + n});
    t.push_back({b, b + n, a + n});
  }
}

// Selects the rims starting at the given vertices; rim vertex k gets mapping
// (k / n, r).
void SelectAndMap(CObject3D& o, const std::vector<int>& rims, const std::vector<int>& sizes,
                  const std::vector<float>& radii) {
  for (size_t c = 0; c < rims.size(); ++c)
    for (int k = 0; k < sizes[c]; ++k) {
      CVertex& v = o.Vertices[rims[c] + k];
      v.tag2 = 1;
      v.Map.Init((float)k / sizes[c], radii[c]);
    }
}

// Two tubes with concentric rims of radius 1 (n1 vertices) and 2 (n2).
void Concentric(CObject3D& o, Plane plane, int n1, int n2, float scale = 1) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  Tube(plane, n1, scale, 0, 0, -1, p, t);
  Tube(plane, n2, 2 * scale, 0, 0, -1, p, t);
  Build(o, p, t);
  SelectAndMap(o, {0, 2 * n1}, {n1, n2}, {scale, 2 * scale});
}

double PolygonArea(int n, double r) { return 0.5 * n * r * r * sin(2 * M_PI / n); }

// The band is the region between the two rims (the first loop inside), each
// triangle spanning both, all turning clockwise in the projection plane, with
// the rims' mapping.
void ExpectBand(const CObject3D& r, Plane plane, double r1, double r2, double area) {
  double sum = 0;
  int positive = 0, negative = 0;
  for (int k = 0; k < r.nFaces; ++k) {
    const CFace& f = r.Faces[k];
    double u[3], w[3];
    int inner = 0;
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int i = 0; i < 3; ++i) {
      const CVertex& v = r.Vertices[c[i]];
      InPlane(plane, v.Stok, u[i], w[i]);
      const double d = sqrt(u[i] * u[i] + w[i] * w[i]);
      ASSERT_TRUE(fabs(d - r1) < 1e-3 * r1 || fabs(d - r2) < 1e-3 * r2) << "face " << k;
      inner += fabs(d - r1) < 1e-3 * r1;
      EXPECT_NEAR(v.Map.y, fabs(d - r1) < 1e-3 * r1 ? r1 : r2, 1e-6) << "face " << k;
    }
    EXPECT_TRUE(inner == 1 || inner == 2) << "face " << k;
    const double s = 0.5 * ((u[1] - u[0]) * (w[2] - w[0]) - (u[2] - u[0]) * (w[1] - w[0]));
    sum += fabs(s);
    positive += s > 1e-9 * area;
    negative += s < -1e-9 * area;
  }
  EXPECT_EQ(positive, 0);
  EXPECT_GT(negative, 0);
  EXPECT_NEAR(sum, area, 1e-4 * area);
}

std::vector<int> Marks(const CObject3D& o) {
  std::vector<int> m;
  for (int i = 0; i < o.nVertices; ++i) m.push_back(o.Vertices[i].tag2);
  return m;
}


TEST(LoopBridge, ConcentricRimsInEachPlane) {
  for (Plane plane : {XZ, XY, YZ}) {
    Obj o;
    Concentric(o, plane, 8, 12);
    for (int k = 0; k < o.nFaces; ++k) o.Faces[k].nT = 7;
    o.Coo = {1, 2, 3};
    o.Rot = {10, 20, 30};
    o.Layer = 4;
    o.Status = 9;
    CObject3D* r = UnselectNonEdgesMergeSingle(&o);
    ASSERT_NE(r, nullptr) << "plane " << plane;
    EXPECT_EQ(r->nFaces, 20);
    EXPECT_EQ(r->nVertices, 60);
    ExpectBand(*r, plane, 1, 2, PolygonArea(12, 2) - PolygonArea(8, 1));
    ExpectFacesWellFormed(*r, 0);
    for (int k = 0; k < r->nFaces; ++k) {
      EXPECT_EQ(r->Faces[k].nT, 7);
      EXPECT_EQ(r->Faces[k].tag2, 0);
    }
    ExpectEq(r->Coo, {1, 2, 3}, "Coo");
    ExpectEq(r->Rot, {10, 20, 30}, "Rot");
    EXPECT_EQ(r->Layer, 4);
    EXPECT_EQ(r->Status, 0);
    // The loop of the lowest selected vertex is the first; the far ends stay out.
    std::vector<int> want(40, 0);
    for (int k = 0; k < 8; ++k) want[k] = 2;
    for (int k = 16; k < 28; ++k) want[k] = 1;
    EXPECT_EQ(Marks(o), want);
    DeleteObject(r);
  }
}

// Loose copies of the inner rim's positions: those below a selected vertex
// join its loop, those above do not.
TEST(LoopBridge, CoincidentCopies) {
  for (bool below : {true, false}) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    if (below)
      for (int k = 0; k < 8; ++k) p.push_back({(float)cos(2 * M_PI * k / 8), 0, (float)sin(2 * M_PI * k / 8)});
    const int first = (int)p.size();
    Tube(XZ, 8, 1, 0, 0, -1, p, t);
    Tube(XZ, 12, 2, 0, 0, -1, p, t);
    if (!below)
      for (int k = 0; k < 8; ++k) p.push_back({(float)cos(2 * M_PI * k / 8), 0, (float)sin(2 * M_PI * k / 8)});
    Obj o;
    Build(o, p, t);
    SelectAndMap(o, {first, first + 16}, {8, 12}, {1, 2});
    for (int k = 0; k < 8; ++k) o.Vertices[below ? k : o.nVertices - 8 + k].Map.Init(0, 1);
    CObject3D* r = UnselectNonEdgesMergeSingle(&o);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nFaces, below ? 28 : 20);
    ExpectBand(*r, XZ, 1, 2, PolygonArea(12, 2) - PolygonArea(8, 1));
    DeleteObject(r);
  }
}

TEST(LoopBridge, RefusedSelections) {
  struct Case {
    const char* name;
    int firstLoop;  // vertices the walk marks 2, none left 1; -1 unchecked
    void (*build)(CObject3D&);
  } cases[] = {
      {"one loop selected", 8,
       [](CObject3D& o) {
         Concentric(o, XZ, 8, 12);
         for (int k = 16; k < o.nVertices; ++k) o.Vertices[k].tag2 = 0;
       }},
      {"interior vertices only", 0,
       [](CObject3D& o) {
         BuildCube02(o);
         for (int k = 0; k < o.nVertices; ++k) o.Vertices[k].tag2 = 1;
       }},
      {"nothing selected", 0,
       [](CObject3D& o) {
         Concentric(o, XZ, 8, 12);
         for (int k = 0; k < o.nVertices; ++k) o.Vertices[k].tag2 = 0;
       }},
      {"two loops meeting at a coincident vertex", 16,
       [](CObject3D& o) {
         std::vector<CVector> p;
         std::vector<Tri> t;
         Tube(XZ, 8, 1, 0, 0, -1, p, t);
         Tube(XZ, 8, 1, 2, 0, -1, p, t);
         Build(o, p, t);
         SelectAndMap(o, {0, 16}, {8, 8}, {1, 1});
       }},
      {"a face corner outside the vertices", -1,
       [](CObject3D& o) {
         Concentric(o, XZ, 8, 12);
         o.Faces[2].v1 = o.nVertices;
       }},
      {"no faces", -1,
       [](CObject3D& o) {
         o.Init(3, 0);
         for (int k = 0; k < 3; ++k) o.Vertices[k].tag2 = 1;
       }},
  };
  for (const Case& c : cases) {
    Obj o;
    c.build(o);
    EXPECT_EQ(UnselectNonEdgesMergeSingle(&o), nullptr) << c.name;
    if (c.firstLoop < 0) continue;
    const std::vector<int> m = Marks(o);
    EXPECT_EQ(std::count(m.begin(), m.end(), 2), c.firstLoop) << c.name;
    EXPECT_EQ(std::count(m.begin(), m.end(), 1), 0) << c.name;
  }
  EXPECT_EQ(UnselectNonEdgesMergeSingle(nullptr), nullptr);
}

// Loops far longer than any fixed list.
TEST(LoopBridge, LongLoops) {
  Obj o;
  Concentric(o, XZ, 9000, 10000, 100);
  CObject3D* r = UnselectNonEdgesMergeSingle(&o);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nFaces, 19000);
  EXPECT_EQ(r->nVertices, 57000);
  ExpectBand(*r, XZ, 100, 200, PolygonArea(10000, 200) - PolygonArea(9000, 100));
  DeleteObject(r);
}

}  // namespace bridge_test
