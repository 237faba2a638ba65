// Ring, open-border and mapping-row vertex selections: rings round cylinders
// and tori, the start rules, the border selection and the mapping rows.
#include "modelling/borders/rings.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"
#include "mesh_helpers.h"

namespace rings_test {

std::vector<int> Selected(const CObject3D& o) {
  std::vector<int> s;
  for (int i = 0; i < o.nVertices; ++i)
    if (o.Vertices[i].tag2) s.push_back(i);
  return s;
}

// The walks read world positions and normals: the identity placement.
void WorldSpace(CObject3D& o) {
  for (int i = 0; i < o.nVertices; ++i) {
    o.Vertices[i].Calc = o.Vertices[i].Stok;
    o.Vertices[i].NormCalc = o.Vertices[i].Norm;
  }
}

// Quads of a (rows + 1) x segments lattice closed round the segments, two
// triangles each, appended to t; vertex first + r * segments + k.
void Lattice(int segments, int rows, int first, std::vector<Tri>& t) {
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < segments; ++k) {
      const int a = first + r * segments + k, b = first + r * segments + (k + 1) % segments;
      const int c = a + segments, d = b + segments;
      t.push_back({a, c, b});
      t.push_back({b, c, d});
    }
}

// Welded open cylinders round y (copies at the same place, not welded to each
// other), rows of quads one unit high, radial normals.
void Cylinder(CObject3D& o, int segments, int rows, float radius, int copies = 1) {
  std::vector<CVector> p, n;
  std::vector<Tri> t;
  for (int c = 0; c < copies; ++c) {
    Lattice(segments, rows, (int)p.size(), t);
    for (int r = 0; r <= rows; ++r)
      for (int k = 0; k < segments; ++k) {
        const double a = 2 * M_PI * k / segments;
        p.push_back({(float)(radius * cos(a)), (float)r, (float)(radius * sin(a))});
        n.push_back({(float)cos(a), 0, (float)sin(a)});
      }
  }
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Norm = n[i];
  WorldSpace(o);
}

// A torus round y of major radius 3 and minor 1: 24 positions round y, 8 round
// the tube; vertex i * 8 + j, j = 0 on the outer equator, normals off the tube.
void Torus(CObject3D& o) {
  const int major = 24, minor = 8;
  std::vector<CVector> p, n;
  std::vector<Tri> t;
  for (int i = 0; i < major; ++i)
    for (int j = 0; j < minor; ++j) {
      const double a = 2 * M_PI * i / major, b = 2 * M_PI * j / minor;
      p.push_back({(float)((3 + cos(b)) * cos(a)), (float)sin(b), (float)((3 + cos(b)) * sin(a))});
      n.push_back({(float)(cos(b) * cos(a)), (float)sin(b), (float)(cos(b) * sin(a))});
    }
  for (int i = 0; i < major; ++i)
    for (int j = 0; j < minor; ++j) {
      const int a = i * minor + j, b = i * minor + (j + 1) % minor;
      const int c = (i + 1) % major * minor + j, d = (i + 1) % major * minor + (j + 1) % minor;
      t.push_back({a, c, b});
      t.push_back({b, c, d});
    }
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Norm = n[i];
  WorldSpace(o);
}

// One right triangle in the plane y = 0, normals up.
void Triangle(CObject3D& o) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  for (int i = 0; i < 3; ++i) o.Vertices[i].Norm = {0, 1, 0};
  WorldSpace(o);
}

std::vector<int> Range(int first, int count, int stride = 1) {
  std::vector<int> r;
  for (int i = 0; i < count; ++i) r.push_back(first + i * stride);
  return r;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(VertexRings, Rings) {
  struct Case {
    const char* name;
    void (*build)(CObject3D&);
    bool vertical;
    int vertex;
    float sign;
    std::vector<int> want;
  } cases[] = {
      {"cylinder: the picked middle row", [](CObject3D& o) { Cylinder(o, 8, 4, 1); }, false, 2 * 8 + 3, 1,
       Range(16, 8)},
      {"normal sign -1 walks the same", [](CObject3D& o) { Cylinder(o, 8, 4, 1); }, false, 2 * 8 + 3, -1, Range(16, 8)},
      {"normal sign 0 stops at the first step", [](CObject3D& o) { Cylinder(o, 8, 4, 1); }, false, 2 * 8 + 3, 0, {}},
      {"open cylinder column: only the return closes", [](CObject3D& o) { Cylinder(o, 8, 4, 1); }, true, 2 * 8 + 3, 1,
       {}},
      {"two unwelded copies add their rings", [](CObject3D& o) { Cylinder(o, 8, 4, 1, 2); }, false, 1 * 8 + 5, 1,
       Join(Range(8, 8), Range(40 + 8, 8))},
      {"torus: the outer equator", Torus, false, 5 * 8, 1, Range(0, 24, 8)},
      {"torus: the tube's cross-section", Torus, true, 5 * 8, 1, Range(5 * 8, 8)},
      {"a single triangle closes no ring", Triangle, false, 0, 1, {}},
  };
  for (const Case& c : cases) {
    Obj o;
    c.build(o);
    o.NormalSign = c.sign;
    if (c.vertical) SelectVerticesRingY(&o, c.vertex);
    else SelectVerticesRing(&o, c.vertex);
    EXPECT_EQ(Selected(o), c.want) << c.name;
  }
}

TEST(VertexRings, OnlyAddsToTheSelection) {
  Obj o;
  Cylinder(o, 8, 4, 1);
  o.Vertices[0].tag2 = 1;
  SelectVerticesRing(&o, 3 * 8);
  EXPECT_EQ(Selected(o), Join({0}, Range(24, 8)));
}

// A ring far longer than any fixed walk buffer.
TEST(VertexRings, LongRing) {
  Obj o;
  Cylinder(o, 20000, 2, 100);
  SelectVerticesRing(&o, 20000 + 7);
  EXPECT_EQ(Selected(o), Range(20000, 20000));
}

TEST(VertexRings, BadInputChangesNothing) {
  Obj o;
  Cylinder(o, 8, 4, 1);
  for (int v : {-1, o.nVertices}) {
    SelectVerticesRing(&o, v);
    SelectVerticesRingY(&o, v);
  }
  EXPECT_TRUE(Selected(o).empty());
  o.Faces[3].v2 = o.nVertices;
  SelectVerticesRing(&o, 16);
  SelectVerticesCut(&o);
  EXPECT_TRUE(Selected(o).empty());
  SelectVerticesRing(nullptr, 0);
  SelectVerticesCut(nullptr);
  MapCoordSelect(nullptr, 1, 0);
  EdgeList list;
  EXPECT_EQ(StartingPointRingY(&o, -1, &list), -1);
  EXPECT_EQ(StartingPointRingYM(&o, 0, nullptr), -1);
}

// Start vertex 0 at the origin; the list's entries hold it at either end.
TEST(VertexRings, StartingPoints) {
  struct Case {
    const char* name;
    std::vector<CVector> points;
    std::vector<Tri> edges;  // a, b of each entry (c unused)
    int start;
    int tagged;  // a vertex tagged before the call, -1 none
    int flattest, steepest;
  } cases[] = {
      {"least and most height difference", {{0, 0, 0}, {1, 0.5f, 0}, {3, 0.2f, 0}, {0, -0.1f, 1}},
       {{0, 1, 0}, {2, 0, 0}, {3, 0, 0}}, 0, -1, 3, 1},
      {"equal heights: the first entry; equal steepness: the nearer",
       {{0, 0, 0}, {0, -0.5f, 2}, {1, 0.5f, 0}, {0, 0.5f, 0.5f}}, {{0, 1, 0}, {2, 0, 0}, {0, 3, 0}}, 0, -1, 1, 3},
      {"tagged neighbours are no candidates", {{0, 0, 0}, {1, 0.5f, 0}, {3, 0.2f, 0}}, {{0, 1, 0}, {0, 2, 0}}, 0, 2, 1,
       1},
      {"no candidate: vertex 0, and the start", {{5, 0, 0}, {0, 0, 0}, {1, 1, 1}}, {{0, 1, 0}}, 2, -1, 0, 2},
      {"no height difference: the start", {{0, 0, 0}, {5, 0, 0}, {1, 0, 1}}, {{2, 1, 0}, {1, 0, 0}}, 1, -1, 2, 1},
  };
  for (const Case& c : cases) {
    Obj o;
    o.Init((int)c.points.size(), 0);
    for (size_t i = 0; i < c.points.size(); ++i) o.Vertices[i].Calc = c.points[i];
    EdgeList list;
    list.Init(8);
    for (const Tri& e : c.edges) list.AddEdge2(e.a, e.b);
    if (c.tagged >= 0) o.Vertices[c.tagged].tag = 5;
    EXPECT_EQ(StartingPointRingY(&o, c.start, &list), c.flattest) << c.name;
    EXPECT_EQ(o.Vertices[c.start].tag, 1) << c.name;
    EXPECT_EQ(StartingPointRingYM(&o, c.start, &list), c.steepest) << c.name;
  }
}

// More candidates round a start than any fixed list held: the steepest is last.
TEST(VertexRings, ManyCandidates) {
  const int n = 6000;
  Obj o;
  o.Init(n + 1, 0);
  EdgeList list;
  list.Init(n);
  for (int k = 1; k <= n; ++k) {
    o.Vertices[k].Calc = {(float)cos(k * 0.001), k == n ? 2.0f : 1.0f, (float)sin(k * 0.001)};
    list.AddEdge2(k, 0);
  }
  EXPECT_EQ(StartingPointRingYM(&o, 0, &list), n);
}

TEST(VertexRings, SelectUnclosed) {
  struct Case {
    const char* name;
    void (*build)(CObject3D&);
    std::vector<int> want;
  } cases[] = {
      {"closed cube: the selection is cleared", [](CObject3D& o) { BuildCube02(o); }, {}},
      {"grid: every vertex but the centre",
       [](CObject3D& o) {
         std::vector<CVector> p;
         std::vector<Tri> t;
         GridMesh(2, p, t);
         Build(o, p, t);
       },
       {0, 1, 2, 3, 5, 6, 7, 8}},
      {"unwelded fan: the centre copies share their edges",
       [](CObject3D& o) {
         const CVector rim[4] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
         std::vector<CVector> p;
         std::vector<Tri> t;
         for (int k = 0; k < 4; ++k) {
           p.push_back({1, 0, 1});
           p.push_back(rim[(k + 1) % 4]);
           p.push_back(rim[k]);
           t.push_back({3 * k, 3 * k + 1, 3 * k + 2});
         }
         Build(o, p, t);
       },
       {1, 2, 4, 5, 7, 8, 10, 11}},
  };
  for (const Case& c : cases) {
    Obj o;
    c.build(o);
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag2 = 1;
    SelectVerticesCut(&o);
    EXPECT_EQ(Selected(o), c.want) << c.name;
  }
}

TEST(VertexRings, MapCoordSelect) {
  struct Case {
    int up, wide;
    std::vector<int> rows;  // rows of v = row / 10 selected
  } cases[] = {
      {1, 0, {10}}, {1, 1, {8, 9, 10}}, {0, 0, {0}}, {0, 1, {0, 1, 2}}, {2, 0, {0}},
  };
  for (const Case& c : cases) {
    Obj o;
    std::vector<CVector> p;
    std::vector<Tri> t;
    GridMesh(10, p, t);
    Build(o, p, t);
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(o.Vertices[i].Stok.x / 10, o.Vertices[i].Stok.z / 10);
    o.Vertices[5 * 11 + 5].tag2 = 1;  // kept
    MapCoordSelect(&o, c.up, c.wide);
    std::vector<int> want;
    for (int row = 0; row <= 10; ++row) {
      const bool in = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
      for (int x = 0; x <= 10; ++x)
        if (in || (row == 5 && x == 5)) want.push_back(row * 11 + x);
    }
    EXPECT_EQ(Selected(o), want) << "up " << c.up << " wide " << c.wide;
  }
}

}  // namespace rings_test
