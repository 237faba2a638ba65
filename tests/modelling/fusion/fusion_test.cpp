// The fusion merge's steps: the segment and face crossing, the border
// trimming with its erosion, the accelerated crossing against the plain one,
// the overlap measure, the refinements, the border cleaning, the ear removal
// and the third-vertex search.
#include "modelling/fusion/fusion.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <array>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "test_rng.h"

namespace fusion_test {

// The triangle (0,0,0), (1,0,0), (0,1,0) placed where it is: its winding
// normal is (0, 0, -1).
struct UnitTriangle {
  Obj o;
  UnitTriangle() {
    Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    o.Calculate();
  }
};

TEST(MeltIntersectFace, CrossingsOfTheUnitTriangle) {
  struct Case {
    const char* name;
    CVector p, q;
    bool crosses;
  } cases[] = {
      {"through the inside", {0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, true},
      {"the other way", {0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}, true},
      {"slanted through the inside", {0, 0, 1}, {0.5f, 0.5f, -1}, true},
      {"on the edge v0-v1", {0.5f, 0, 1}, {0.5f, 0, -1}, true},
      {"on the edge v1-v2", {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, true},
      {"on the corner v0", {0, 0, 1}, {0, 0, -1}, true},
      {"just beside the edge v0-v1", {0.5f, -0.01f, 1}, {0.5f, -0.01f, -1}, false},
      {"beyond the edge v1-v2", {0.6f, 0.6f, 1}, {0.6f, 0.6f, -1}, false},
      {"first end on the plane", {0.2f, 0.2f, 0}, {0.2f, 0.2f, 1}, false},
      {"second end on the plane", {0.2f, 0.2f, -1}, {0.2f, 0.2f, 0}, false},
      {"both ends on one side", {0.2f, 0.2f, 1}, {0.2f, 0.2f, 2}, false},
      {"in the plane", {-1, 0.2f, 0}, {2, 0.2f, 0}, false},
  };
  UnitTriangle t;
  for (const Case& c : cases) EXPECT_EQ(MeltIntersectFace(c.p, c.q, &t.o.Faces[0]), c.crosses) << c.name;
}

// A row of three unit squares at y = 0, x from 0 to 3, two triangles each
// (a, c, b), (b, c, d), with a small vertical triangle through the centre of
// each face listed in pierced (x and y placed, world positions computed).
struct Strip {
  Obj x, y;
  explicit Strip(std::vector<int> pierced) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    for (int i = 0; i <= 3; ++i) p.push_back({(float)i, 0, 0}), p.push_back({(float)i, 0, 1});
    for (int i = 0; i < 3; ++i) {
      const int a = 2 * i, b = a + 2, c = a + 1, d = a + 3;
      t.push_back({a, c, b});
      t.push_back({b, c, d});
    }
    Build(x, p, t);
    std::vector<CVector> q;
    std::vector<Tri> u;
    for (int f : pierced) {
      const CFace& F = x.Faces[f];
      const CVector m = (x.Vertices[F.v0].Stok + x.Vertices[F.v1].Stok + x.Vertices[F.v2].Stok) / 3.0f;
      const int n = (int)q.size();
      q.push_back(m + CVector{0, -1, 0});
      q.push_back(m + CVector{0, 1, 0});
      q.push_back(m + CVector{0.05f, 1, 0});
      u.push_back({n, n + 1, n + 2});
    }
    Build(y, q, u);
    for (int i = 0; i < x.nFaces; ++i) x.Faces[i].tag = -1;
    x.Calculate();
    y.Calculate();
  }
  std::vector<int> Tags() const {
    std::vector<int> r;
    for (int i = 0; i < x.nFaces; ++i) r.push_back(x.Faces[i].tag);
    return r;
  }
  std::vector<int> Marked() const {
    std::vector<int> r;
    for (int i = 0; i < x.nVertices; ++i)
      if (x.Vertices[i].tag2) r.push_back(i);
    return r;
  }
};

TEST(CloseMeltObj, CrossedFacesGoAndTheBorderErodes) {
  // Every face carries -1, so crossed faces take 666. Vertices: 2i at (i, 0, 0),
  // 2i + 1 at (i, 0, 1).
  struct Case {
    const char* name;
    std::vector<int> pierced, tags, marked;
  } cases[] = {
      {"nothing crosses", {}, {-1, -1, -1, -1, -1, -1}, {}},
      {"the end face", {0}, {666, -1, -1, -1, -1, -1}, {1, 2}},
      // Face 1 then has all three corners on the border, and goes too.
      {"faces 0 and 2", {0, 2}, {666, 666, 666, -1, -1, -1}, {3, 4}},
  };
  for (const Case& c : cases) {
    Strip s(c.pierced);
    CloseMeltObj(&s.x, &s.y, -1, false);
    EXPECT_EQ(s.Tags(), c.tags) << c.name;
    EXPECT_EQ(s.Marked(), c.marked) << c.name;
  }
}

TEST(CloseMeltObj, CrossedFacesTake666OnlyWhenNearlyAllFacesCarryTheValue) {
  // A 10 x 5 grid of 100 faces; an edge crosses face 0 only. The last faces
  // carry 7 instead of -1 (far from face 0), which sets nFaces / c.
  struct Case {
    int others;
    int crossed, neighbour;
  } cases[] = {
      {0, 666, -1},  // ratio 1
      {7, 666, -1},  // 100 / 93 = 1.075
      {8, 0, 666},   // 100 / 92 = 1.087: face 0 turns 0 and its neighbour erodes
      {50, 0, 666},  // ratio 2
  };
  for (const Case& c : cases) {
    Obj x, y;
    std::vector<CVector> p;
    std::vector<Tri> t;
    for (int z = 0; z <= 5; ++z)
      for (int i = 0; i <= 10; ++i) p.push_back({(float)i, 0, (float)z});
    for (int z = 0; z < 5; ++z)
      for (int i = 0; i < 10; ++i) {
        const int a = z * 11 + i, b = a + 1, cc = a + 11, d = cc + 1;
        t.push_back({a, cc, b});
        t.push_back({b, cc, d});
      }
    Build(x, p, t);
    for (int i = 0; i < x.nFaces; ++i) x.Faces[i].tag = i >= x.nFaces - c.others ? 7 : -1;
    Build(y, {{0.25f, -1, 0.5f}, {0.25f, 1, 0.5f}, {0.25f, 1, 0.6f}}, {{0, 1, 2}});
    x.Calculate();
    y.Calculate();
    CloseMeltObj(&x, &y, -1, false);
    EXPECT_EQ(x.Faces[0].tag, c.crossed) << c.others;
    EXPECT_EQ(x.Faces[1].tag, c.neighbour) << c.others;
  }
}

TEST(CloseMeltObj, NoFaceWithTheValueLeavesEverythingAlone) {
  Strip s({0});
  for (int i = 0; i < s.x.nFaces; ++i) s.x.Faces[i].tag = 5;
  for (int i = 0; i < s.x.nVertices; ++i) s.x.Vertices[i].tag2 = 9;
  CloseMeltObj(&s.x, &s.y, -1, false);
  EXPECT_EQ(s.Tags(), std::vector<int>(6, 5));
  for (int i = 0; i < s.x.nVertices; ++i) EXPECT_EQ(s.x.Vertices[i].tag2, 9);
}

// A sphere with seeded jitter, scaled, placed at and turned, with every face
// tagged -1 and a tenth of the faces given a normal of no use (zero, turned
// over or random).
void Jittered(CObject3D& o, float r, int n, CVector at, unsigned seed, float scale) {
  o.Sphere(r, n);
  Rng rng{seed};
  auto unit = [&] { return (float)rng.Below(20001) / 10000.0f - 1.0f; };
  for (int i = 0; i < o.nVertices; ++i) {
    CVector& p = o.Vertices[i].Stok;
    p = (p + CVector{unit(), unit(), unit()} * 0.05f) * scale;
  }
  o.CalculateNormals(-1);
  for (int i = 0; i < o.nFaces; ++i) {
    CFace& f = o.Faces[i];
    f.tag = -1;
    switch (rng.Below(30)) {
      case 0: f.Norm = CVector{0, 0, 0}; break;
      case 1: f.Norm = -f.Norm; break;
      case 2: f.Norm = CVector{unit(), unit(), unit()}; break;
      default: break;
    }
  }
  o.Coo = at;
  o.Rot = CVector{unit() * 90, unit() * 90, unit() * 90};
  o.Calculate();
}

TEST(MeltCrossFaces, TheBoxTreeFindsTheSameFacesAsEveryPair) {
  struct Case {
    unsigned seed;
    float scale;
    CVector offset;
  } cases[] = {{1, 1, {0, 0, 0}}, {2, 1, {0, 0, 0}}, {3, 0.01f, {0, 0, 0}}, {4, 1, {5000, -3000, 800}}};
  for (const Case& c : cases) {
    Obj a, b;
    Jittered(a, 1, 16, c.offset, c.seed, c.scale);
    Jittered(b, 0.8f, 12, c.offset + CVector{0.9f, 0.2f, 0.1f} * c.scale, c.seed + 100, c.scale);
    CObject3D* plain = a.Duplicate2();
    plain->Calculate();
    const int hits = MeltCrossFaces(&a, &b, -1, 666);
    EXPECT_EQ(MeltCrossFaces(plain, &b, -1, 666, true), hits) << c.seed;
    EXPECT_GT(hits, 10) << c.seed;
    for (int i = 0; i < a.nFaces; ++i) EXPECT_EQ(a.Faces[i].tag, plain->Faces[i].tag) << c.seed << " face " << i;
    DeleteObject(plain);
  }
}

TEST(MeltCrossFaces, ANormalOffThePlaneStillFindsItsCrossing) {
  // The normal leans 0.01 radian towards x: the plane it sets passes z = 0.009
  // at x = 0.9, above the face, where an edge ending at z = 0.005 meets it.
  UnitTriangle t;
  t.o.Faces[0].Norm = CVector{sinf(0.01f), 0, -cosf(0.01f)};
  t.o.Faces[0].tag = -1;
  t.o.Calculate();
  Obj y;
  Build(y, {{0.9f, 0.05f, 1}, {0.9f, 0.05f, 0.005f}, {0.95f, 0.05f, 1}}, {{0, 1, 2}});
  y.Calculate();
  for (bool quadratic : {true, false}) {
    t.o.Faces[0].tag = -1;
    EXPECT_EQ(MeltCrossFaces(&t.o, &y, -1, 666, quadratic), 1) << quadratic;
    EXPECT_EQ(t.o.Faces[0].tag, 666) << quadratic;
  }
}

TEST(MeltVolum, BoxOfTheFacesWithoutTheValue) {
  // The cube [0, 2]^3 tagged 5 and the cube [10, 11]^3 tagged -1, in one object.
  Obj o;
  BuildCube02(o);
  Obj small;
  BuildCubeOutward(small, 10, 11);
  for (int i = 0; i < small.nFaces; ++i) small.Faces[i].tag = -1;
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 5;
  o.Add(&small);
  struct Case {
    int val;
    float volume;
  } cases[] = {{-1, 8}, {5, 1}};
  for (const Case& c : cases) EXPECT_NEAR(MeltVolum(&o, c.val), c.volume, 1e-4) << c.val;
  // Every face carries the value: nothing is measured.
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 3;
  EXPECT_EQ(MeltVolum(&o, 3), 0.0f);
  // The faces' tags are the object's own again.
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag, 3);
}

TEST(MeltTess, SplitsAndReleasesTheSource) {
  struct Case {
    float length;  // negative: every triangle into four
    int faces;
  } cases[] = {{-1, 48}, {10, 12}};
  for (const Case& c : cases) {
    CObject3D* o = new CObject3D;
    BuildCube02(*o);
    CObject3D* r = c.length < 0 ? MeltTess(o) : MeltTess(o, c.length);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nFaces, c.faces) << c.length;
    DeleteObject(r);
  }
  EXPECT_EQ(MeltTess(nullptr), nullptr);
  EXPECT_EQ(MeltTess(nullptr, 1), nullptr);
}

// A position rounded to 1/1000.
typedef std::array<long, 3> Point;
Point At(const CVector& p) { return {lroundf(p.x * 1000), lroundf(p.y * 1000), lroundf(p.z * 1000)}; }

// A face by the positions of its corners, first the least, so that the
// winding is kept.
typedef std::array<Point, 3> Corners3;
Corners3 Corners(const CObject3D& o, const CFace& f) {
  Corners3 k = {At(o.Vertices[f.v0].Stok), At(o.Vertices[f.v1].Stok), At(o.Vertices[f.v2].Stok)};
  std::rotate(k.begin(), std::min_element(k.begin(), k.end()), k.end());
  return k;
}

// A 3 x 1 strip over x = 0..3, z = 0..1 with uneven heights (no two faces in
// one plane), each face with vertices of its own; vertices at the listed
// columns and rows (x + 4 z) are marked on every copy.
CObject3D* Soup(const std::vector<int>& marked) {
  const float h[8] = {0, 0.31f, 0.07f, 0.52f, 0.23f, 0.11f, 0.44f, 0.05f};
  std::vector<CVector> p;
  std::vector<Tri> t;
  std::vector<int> grid;
  for (int i = 0; i < 3; ++i) {
    const int a = i, b = i + 1, c = i + 4, d = i + 5;
    for (const Tri& g : {Tri{a, c, b}, Tri{b, c, d}}) {
      const int n = (int)p.size();
      for (int v : {g.a, g.b, g.c}) {
        p.push_back({(float)(v % 4), h[v], (float)(v / 4)});
        grid.push_back(v);
      }
      t.push_back({n, n + 1, n + 2});
    }
  }
  CObject3D* o = new CObject3D;
  Build(*o, p, t);
  o->CalculateNormals(-1);
  for (int i = 0; i < o->nVertices; ++i)
    o->Vertices[i].tag2 = std::find(marked.begin(), marked.end(), grid[i]) != marked.end();
  o->Layer = 6;
  return o;
}

TEST(MeltScies, DropsTheFacesWithThreeBorderCorners) {
  // Faces in order: (0, 4, 1), (1, 4, 5), (1, 5, 2), (2, 5, 6), (2, 6, 3), (3, 6, 7).
  struct Case {
    const char* name;
    std::vector<int> marked;
    std::vector<int> dropped;
  } cases[] = {
      {"no mark", {}, {}},
      {"one face's corners", {1, 4, 5}, {1}},
      {"two faces", {1, 2, 4, 5, 6}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    CObject3D* src = Soup(c.marked);
    std::vector<Corners3> expected;
    for (int i = 0; i < src->nFaces; ++i)
      if (std::find(c.dropped.begin(), c.dropped.end(), i) == c.dropped.end())
        expected.push_back(Corners(*src, src->Faces[i]));
    std::vector<Point> marks;
    for (int i = 0; i < src->nVertices; ++i)
      if (src->Vertices[i].tag2) marks.push_back(At(src->Vertices[i].Stok));
    CObject3D* r = MeltScies(src);
    ASSERT_NE(r, nullptr) << c.name;
    std::vector<Corners3> got;
    for (int i = 0; i < r->nFaces; ++i) got.push_back(Corners(*r, r->Faces[i]));
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << c.name;
    // The marks come through the weld; the object keeps its layer.
    for (int i = 0; i < r->nVertices; ++i) {
      const bool mark = std::find(marks.begin(), marks.end(), At(r->Vertices[i].Stok)) != marks.end();
      EXPECT_EQ(r->Vertices[i].tag2 != 0, mark) << c.name << " vertex " << i;
    }
    EXPECT_EQ(r->Layer, 6) << c.name;
    DeleteObject(r);
  }
  // Every corner marked: nothing is left.
  EXPECT_EQ(MeltScies(Soup({0, 1, 2, 3, 4, 5, 6, 7})), nullptr);
  EXPECT_EQ(MeltScies(nullptr), nullptr);
}

// A flat 2 x 2 grid over x, z = 0..2 (vertex x + 3 z), faces (a, c, b),
// (b, c, d) a square, rows of squares along x; lift raises vertex 5, (2, 0, 1).
void Grid2(CObject3D& o, float lift) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(2, p, t);
  p[5].y = lift;
  Build(o, p, t);
}

TEST(MeltTopo, CutsTheCornerEarsOfAnOpenGrid) {
  // Face 2 (1, 4, 2) takes face 3's corner 5 in place of the grid corner 2, and
  // face 4 (3, 6, 4) takes face 5's corner 7 in place of corner 6; faces 3 and
  // 5 go. Lifted, face 3 turns away from face 2, which then stays.
  struct Case {
    float lift;
    std::vector<std::array<int, 3>> faces;  // by the source's vertex numbers
  } cases[] = {
      {0, {{0, 3, 1}, {1, 3, 4}, {1, 4, 5}, {3, 7, 4}, {4, 7, 5}, {5, 7, 8}}},
      {5, {{0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}, {3, 7, 4}, {4, 7, 5}, {5, 7, 8}}},
  };
  for (const Case& c : cases) {
    Obj o;
    Grid2(o, c.lift);
    std::vector<CVector> source;
    for (int i = 0; i < o.nVertices; ++i) source.push_back(o.Vertices[i].Stok);
    MeltTopo(&o);
    ASSERT_EQ(o.nFaces, (int)c.faces.size()) << c.lift;
    int used = 0;
    for (int k = 0; k < 9; ++k) {
      bool any = false;
      for (const auto& f : c.faces) any = any || f[0] == k || f[1] == k || f[2] == k;
      used += any;
    }
    EXPECT_EQ(o.nVertices, used) << c.lift;
    for (int i = 0; i < o.nFaces; ++i) {
      const CFace& f = o.Faces[i];
      const int* want = c.faces[i].data();
      ExpectEq(o.Vertices[f.v0].Stok, {source[want[0]].x, source[want[0]].y, source[want[0]].z}, "corner 0");
      ExpectEq(o.Vertices[f.v1].Stok, {source[want[1]].x, source[want[1]].y, source[want[1]].z}, "corner 1");
      ExpectEq(o.Vertices[f.v2].Stok, {source[want[2]].x, source[want[2]].y, source[want[2]].z}, "corner 2");
    }
  }
}

TEST(MeltTopo, AClosedMeshKeepsItsFacesAndDropsOnlyUnusedVertices) {
  Obj o;
  BuildCube02(o);
  std::vector<Corners3> before;
  for (int i = 0; i < o.nFaces; ++i) before.push_back(Corners(o, o.Faces[i]));
  // Two vertices that no face uses.
  Obj extra;
  Build(extra, {{7, 7, 7}, {8, 8, 8}}, {});
  o.Add(&extra);
  MeltTopo(&o);
  EXPECT_EQ(o.nVertices, 8);
  ASSERT_EQ(o.nFaces, 12);
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(Corners(o, o.Faces[i]), before[i]) << i;
  ExpectFacesWellFormed(o, 0);
}

TEST(MeltOther, TheThirdVertexByIndexThenByPosition) {
  // Face (0, 1, 2); vertices 3, 4, 5 lie on 0, 1, 2 and 6 elsewhere.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}});
  struct Case {
    int face, a, b, want;
  } cases[] = {
      {0, 0, 1, 2}, {0, 1, 0, 2}, {0, 1, 2, 0}, {0, 2, 1, 0}, {0, 2, 0, 1}, {0, 0, 2, 1},
      {0, 3, 4, 2}, {0, 4, 3, 2}, {0, 4, 5, 0}, {0, 5, 4, 0}, {0, 5, 3, 1}, {0, 3, 5, 1},
      {0, 0, 4, 2},   // one end by index, the other by position
      {0, 0, 6, -1},  // no edge of the face
      {0, 3, 3, -1},  // both ends on one corner
      {0, 99, 1, -1}, {0, 1, -5, -1}, {1, 0, 1, -1}, {-1, 0, 1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(MeltOther(&o, c.face, c.a, c.b), c.want) << c.a << " " << c.b;
  EXPECT_EQ(MeltOther(nullptr, 0, 0, 1), -1);
}

}  // namespace fusion_test
