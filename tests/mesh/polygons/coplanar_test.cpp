// Coplanar face merging: flat grids, frames, slivers, touching outlines, cubes,
// curved meshes, tag groups, kept flagged points, failures and bad input.
#include <gtest/gtest.h>

#include <math.h>  // Required for: lroundf(), fabs()

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "boolean_inputs.h"
#include "mesh/booleans/boolean.h"
#include "mesh/booleans/workers.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "optimize_reference.h"
#include "thread_count.h"

namespace {

struct Dropper {
  void operator()(CObject3D* o) const { DeleteObject(o); }
};
using Result = std::unique_ptr<CObject3D, Dropper>;

// An object with these positions and triangles; normals by CalculateNormals.
void BuildSmooth(CObject3D& o, const std::vector<CVector>& points, const std::vector<Tri>& tris) {
  o.Init((int)points.size(), (int)tris.size());
  for (size_t i = 0; i < points.size(); ++i) o.Vertices[i].Stok = points[i];
  for (size_t i = 0; i < tris.size(); ++i) o.Faces[i].Init(tris[i].a, tris[i].b, tris[i].c);
  o.SetFaces();
  o.CalculateNormals(-1);
}

// Cells of a flat w x h grid in z = 0 facing +z, cell (i, j) at [i, i+1] x [j, j+1];
// cells with tag -1 are left out. Shared corners, or four of its own per cell.
void BuildGrid(CObject3D& o, int w, int h, const std::vector<int>& tags, bool shared = true) {
  std::vector<CVector> pts;
  std::vector<Tri> tris;
  std::vector<int> faceTags;
  if (shared)
    for (int j = 0; j <= h; ++j)
      for (int i = 0; i <= w; ++i) pts.push_back(CVector{(float)i, (float)j, 0});
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int t = tags.empty() ? 0 : tags[(size_t)(j * w + i)];
      if (t < 0) continue;
      int a, b, c, d;
      if (shared) {
        a = j * (w + 1) + i, b = a + 1, c = a + w + 2, d = a + w + 1;
      } else {
        a = (int)pts.size(), b = a + 1, c = a + 2, d = a + 3;
        pts.push_back(CVector{(float)i, (float)j, 0});
        pts.push_back(CVector{(float)i + 1, (float)j, 0});
        pts.push_back(CVector{(float)i + 1, (float)j + 1, 0});
        pts.push_back(CVector{(float)i, (float)j + 1, 0});
      }
      tris.push_back({a, d, c});
      tris.push_back({a, c, b});
      faceTags.push_back(t);
      faceTags.push_back(t);
    }
  BuildSmooth(o, pts, tris);
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag = faceTags[(size_t)f];
}

// The unit cube of 8 corners and 12 triangles wound outwards.
void BuildCube(CObject3D& o) {
  std::vector<CVector> pts;
  for (int k = 0; k < 8; ++k) pts.push_back(CVector{(float)(k & 1), (float)((k >> 1) & 1), (float)(k >> 2)});
  // Each side's corners counter-clockwise seen from outside.
  const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}};
  std::vector<Tri> tris;
  for (const auto& s : sides) {
    tris.push_back({s[0], s[3], s[2]});
    tris.push_back({s[0], s[2], s[1]});
  }
  BuildSmooth(o, pts, tris);
}

// Every face's winding normal along +z, summed as areas (negative for faces turned away).
double SignedAreaZ(const CObject3D& o) {
  double a = 0;
  for (int f = 0; f < o.nFaces; ++f) a += Winding(o, o.Faces[f]).z * 0.5;
  return a;
}

using Key = std::tuple<long, long, long>;
Key KeyOf(const CVector& p) { return Key{lroundf(p.x * 1000), lroundf(p.y * 1000), lroundf(p.z * 1000)}; }

// Directed edges by position, counted.
std::map<std::pair<Key, Key>, int> Edges(const CObject3D& o) {
  std::map<std::pair<Key, Key>, int> e;
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& t = o.Faces[f];
    const int c[3] = {t.v0, t.v1, t.v2};
    for (int k = 0; k < 3; ++k)
      ++e[{KeyOf(o.Vertices[c[k]].Stok), KeyOf(o.Vertices[c[(k + 1) % 3]].Stok)}];
  }
  return e;
}

// Total length of the outline (edges by position without a reverse).
double OutlineLength(const CObject3D& o) {
  const auto e = Edges(o);
  double length = 0;
  for (const auto& kv : e) {
    if (e.count({kv.first.second, kv.first.first})) continue;
    const Key& a = kv.first.first;
    const Key& b = kv.first.second;
    const double dx = std::get<0>(a) - std::get<0>(b), dy = std::get<1>(a) - std::get<1>(b),
                 dz = std::get<2>(a) - std::get<2>(b);
    length += sqrt(dx * dx + dy * dy + dz * dz) / 1000 * kv.second;
  }
  return length;
}

// Every edge by position met exactly once in each direction.
void ExpectClosed(const CObject3D& o) {
  const auto e = Edges(o);
  for (const auto& kv : e) {
    EXPECT_EQ(kv.second, 1);
    const auto r = e.find({kv.first.second, kv.first.first});
    ASSERT_NE(r, e.end());
    EXPECT_EQ(r->second, 1);
  }
}

// The faces as position triples, each rotated to start at its smallest corner.
std::vector<std::vector<Key>> FaceSet(const CObject3D& o) {
  std::vector<std::vector<Key>> s;
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& t = o.Faces[f];
    std::vector<Key> k = {KeyOf(o.Vertices[t.v0].Stok), KeyOf(o.Vertices[t.v1].Stok), KeyOf(o.Vertices[t.v2].Stok)};
    int m = 0;
    for (int i = 1; i < 3; ++i)
      if (k[(size_t)i] < k[(size_t)m]) m = i;
    s.push_back({k[(size_t)m], k[(size_t)(m + 1) % 3], k[(size_t)(m + 2) % 3]});
  }
  std::sort(s.begin(), s.end());
  return s;
}

enum Op { kTag, kPreserve, kSimple, kWelded };
const char* const kOpNames[] = {"tag", "preserve", "simple", "welded"};

Result Merge(CObject3D& o, Op op) {
  switch (op) {
    case kTag:
      return Result(o.OptimizeMeshBooleanTag(1, false));
    case kPreserve:
      return Result(o.OptimizeMeshBooleanPreserveTag2());
    case kSimple:
      return Result(o.OptimizeMeshBoolean_simple());
    default:
      return Result(o.OptimizeMeshBoolean());
  }
}

TEST(CoplanarTest, SourceNormalsFollowTheWindingRule) {
  Obj o;
  BuildGrid(o, 1, 1, {});
  for (int f = 0; f < o.nFaces; ++f) EXPECT_NEAR(o.Faces[f].Norm.z, 1.0f, 1e-6f);
}

// A flat n x n grid: the tag operations keep only the corners (two triangles),
// the plain operation keeps all 4n side points (4n - 2 triangles); both keep the
// area and the outline.
TEST(CoplanarTest, FlatGridMergesToFewestTriangles) {
  struct Row {
    Op op;
    int n;
    int faces;
  } rows[] = {{kTag, 1, 2},     {kTag, 2, 2},     {kTag, 5, 2},      {kPreserve, 4, 2},
              {kSimple, 1, 2},  {kSimple, 2, 6},  {kSimple, 5, 18},  {kWelded, 3, 10}, {kTag, 40, 2},   {kSimple, 40, 158}};
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << kOpNames[r.op] << " n=" << r.n);
    Obj o;
    BuildGrid(o, r.n, r.n, {});
    Result m = Merge(o, r.op);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->nFaces, r.faces);
    ExpectFacesWellFormed(*m, 0);
    EXPECT_NEAR(SignedAreaZ(*m), (double)r.n * r.n, 1e-3);
    EXPECT_NEAR(OutlineLength(*m), 4.0 * r.n, 1e-3);
    // The side points give the plain operation zero-area triangles; none is turned away.
    for (int f = 0; f < m->nFaces; ++f) {
      EXPECT_GE(Winding(*m, m->Faces[f]).z, -1e-6f) << "face " << f;
      if (r.op == kTag || r.op == kPreserve) {
        EXPECT_GT(m->Faces[f].Norm.z, 0.99f) << "face " << f;
      }
    }
  }
}

// Cells with four corners of their own merge only after welding.
TEST(CoplanarTest, UnweldedGridMergesOnlyThroughTheWelder) {
  Obj a, b;
  BuildGrid(a, 3, 3, {}, false);
  BuildGrid(b, 3, 3, {}, false);
  Result simple(a.OptimizeMeshBoolean_simple());
  Result welded(b.OptimizeMeshBoolean());
  ASSERT_TRUE(simple);
  ASSERT_TRUE(welded);
  EXPECT_EQ(simple->nFaces, 18);
  EXPECT_EQ(welded->nFaces, 10);
  EXPECT_NEAR(SignedAreaZ(*welded), 9.0, 1e-3);
  // The source keeps its vertex and face order.
  EXPECT_EQ(b.nVertices, 36);
  EXPECT_EQ(b.Faces[0].v0, 0);
  EXPECT_EQ(b.Vertices[1].Stok.x, 1.0f);
  EXPECT_EQ(b.Vertices[4].Stok.x, 1.0f);
}

TEST(CoplanarTest, CubeKeepsTwelveTrianglesAndStaysClosed) {
  for (Op op : {kTag, kPreserve, kSimple, kWelded}) {
    SCOPED_TRACE(kOpNames[op]);
    Obj o;
    BuildCube(o);
    ASSERT_NEAR(Volume(o), 1.0, 1e-6);
    Result m = Merge(o, op);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->nFaces, 12);
    EXPECT_NEAR(Volume(*m), 1.0, 1e-5);
    ExpectClosed(*m);
  }
}

// A cube whose sides are 3 x 3 grids: each side becomes two triangles; the mesh
// stays closed although every side has vertices of its own.
TEST(CoplanarTest, SubdividedCubeMergesEachSide) {
  Obj o;
  std::vector<CVector> pts;
  std::vector<Tri> tris;
  std::map<Key, int> at;
  auto vertex = [&](CVector p) {
    const Key k = KeyOf(p);
    auto it = at.find(k);
    if (it != at.end()) return it->second;
    at[k] = (int)pts.size();
    pts.push_back(p);
    return (int)pts.size() - 1;
  };
  const int n = 3;
  // Side frames: origin, u, v with u x v pointing outwards.
  const CVector frames[6][3] = {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                                {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  for (const auto& fr : frames)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        auto P = [&](int a, int b) { return vertex(fr[0] + fr[1] * ((float)a / n) + fr[2] * ((float)b / n)); };
        const int a = P(i, j), b = P(i + 1, j), c = P(i + 1, j + 1), d = P(i, j + 1);
        tris.push_back({a, d, c});
        tris.push_back({a, c, b});
      }
  BuildSmooth(o, pts, tris);
  ASSERT_NEAR(Volume(o), 1.0, 1e-5);
  Result m(o.OptimizeMeshBooleanTag(1, false));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->nFaces, 12);
  EXPECT_EQ(m->nVertices, 24);
  EXPECT_NEAR(Volume(*m), 1.0, 1e-5);
  ExpectClosed(*m);
}

// No two faces in one plane: every face comes back as it was.
TEST(CoplanarTest, CurvedMeshIsUnchanged) {
  for (Op op : {kTag, kPreserve, kSimple, kWelded}) {
    SCOPED_TRACE(kOpNames[op]);
    Obj o;
    std::vector<CVector> pts = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Tri> tris;
    for (int x : {0, 1})
      for (int y : {2, 3})
        for (int z : {4, 5}) {
          Tri t{x, y, z};
          const CVector a = pts[(size_t)x], b = pts[(size_t)y], c = pts[(size_t)z];
          CVector w;
          w.cross(c - a, b - a);
          if (w.dot(a + b + c) < 0) t = {x, z, y};
          tris.push_back(t);
        }
    BuildSmooth(o, pts, tris);
    const auto before = FaceSet(o);
    Result m = Merge(o, op);
    ASSERT_TRUE(m);
    EXPECT_EQ(FaceSet(*m), before);
    ExpectClosed(*m);
  }
}

// A frame (3 x 3 cells without the middle one) keeps its hole: 4 + 4 corners
// bridged into 8 triangles of area 8.
TEST(CoplanarTest, FrameKeepsItsHole) {
  Obj o;
  BuildGrid(o, 3, 3, {0, 0, 0, 0, -1, 0, 0, 0, 0});
  Result m(o.OptimizeMeshBooleanTag(1, false));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->nFaces, 8);
  EXPECT_NEAR(SignedAreaZ(*m), 8.0, 1e-3);
  EXPECT_NEAR(OutlineLength(*m), 16.0, 1e-3);
}

// A hole that touches a notch of the outline at one corner: the walk meets two
// free edges there and must still cover the cells exactly.
TEST(CoplanarTest, OutlineTouchingItselfIsCoveredOnce) {
  for (Op op : {kTag, kPreserve}) {
    SCOPED_TRACE(kOpNames[op]);
    Obj o;
    BuildGrid(o, 3, 3, {0, 0, 0, 0, -1, 0, 0, 0, -1});
    Result m = Merge(o, op);
    ASSERT_TRUE(m);
    EXPECT_NEAR(SignedAreaZ(*m), 7.0, 1e-3);
    EXPECT_NEAR(OutlineLength(*m), 16.0, 1e-3);
    for (int f = 0; f < m->nFaces; ++f) EXPECT_GE(Winding(*m, m->Faces[f]).z, -1e-6f) << "face " << f;
  }
}

// A zero-area face along a side joins its neighbours and disappears with the
// side point.
TEST(CoplanarTest, SliverDisappears) {
  Obj o;
  // A (0,0), M (1,0), B (2,0), C (2,2), D (0,2); the sliver A, B, M lies on AB.
  BuildSmooth(o, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 4, 3}, {0, 3, 2}, {0, 2, 1}});
  Result m(o.OptimizeMeshBooleanTag(1, false));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->nFaces, 2);
  EXPECT_EQ(m->nVertices, 4);
  for (int v = 0; v < m->nVertices; ++v) EXPECT_NE(m->Vertices[v].Stok.x, 1.0f);
  EXPECT_NEAR(SignedAreaZ(*m), 4.0, 1e-4);
}

// A nearly straight outline point that a face outside the group also uses
// stays when leaving it out would open a gap wider than a quarter of the weld
// distance; within that, or used by the group alone, it goes.
TEST(CoplanarTest, OutlinePointOfAnotherFaceStays) {
  const struct {
    float off;
    bool outside, kept;
  } cases[] = {{4e-5f, true, true}, {4e-5f, false, false}, {1e-6f, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.off << " " << c.outside);
    Obj o;
    // A (0,0), P (1, off), B (2,0), C (2,2), D (0,2) in z = 0, and a face
    // from A and P down to E.
    std::vector<Tri> tris = {{0, 4, 1}, {1, 4, 2}, {2, 4, 3}};
    if (c.outside) tris.push_back({0, 1, 5});
    BuildSmooth(o, {{0, 0, 0}, {1, c.off, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, -1, -1}}, tris);
    Result m(o.OptimizeMeshBooleanTag(1, false));
    ASSERT_TRUE(m);
    bool used = false;
    for (int f = 0; f < m->nFaces; ++f) {
      const CFace& t = m->Faces[f];
      const CVector* p[3] = {&m->Vertices[t.v0].Stok, &m->Vertices[t.v1].Stok, &m->Vertices[t.v2].Stok};
      if (p[0]->z != 0 || p[1]->z != 0 || p[2]->z != 0) continue;
      for (const CVector* q : p) used = used || (q->x == 1.0f && q->y == c.off);
    }
    EXPECT_EQ(used, c.kept);
  }
}

// Tags 0, 1 and 2 in a row of three cells: n = 2 keeps the first two groups,
// each of its own, the shared side's corners once per group.
TEST(CoplanarTest, TagGroupsAreSeparateAndOthersDropped) {
  Obj o;
  BuildGrid(o, 3, 1, {0, 1, 2});
  for (int v = 0; v < o.nVertices; ++v) o.Vertices[v].SetDiffuse(0.5f, 0.25f, 1, 1);
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].nT = (short)(10 + o.Faces[f].tag), o.Faces[f].nLV = 7;
  o.Coo.Init(1, 2, 3);
  o.Rot.Init(0, 90, 0);
  o.Properties[3] = 42;
  for (bool noColour : {false, true}) {
    Result m(o.OptimizeMeshBooleanTag(2, noColour));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->nFaces, 4);
    EXPECT_EQ(m->nVertices, 8);
    int perTag[2] = {0, 0};
    for (int f = 0; f < m->nFaces; ++f) {
      const CFace& t = m->Faces[f];
      ASSERT_GE(t.tag, 0);
      ASSERT_LE(t.tag, 1);
      ++perTag[t.tag];
      EXPECT_EQ(t.nT, 10 + t.tag);
      EXPECT_EQ(t.nLV, 7);
      for (int k = 0; k < 3; ++k) EXPECT_LE(t.v[k]->Stok.x, 2.0f);
    }
    EXPECT_EQ(perTag[0], 2);
    EXPECT_EQ(perTag[1], 2);
    EXPECT_NEAR(SignedAreaZ(*m), 2.0, 1e-4);
    EXPECT_EQ(m->Vertices[0].Diffuse.g, noColour ? 0.0f : 0.25f);
    EXPECT_EQ(m->Coo.z, 3.0f);
    EXPECT_EQ(m->Rot.y, 90.0f);
    EXPECT_EQ(m->Properties[3], 42);
  }
}

TEST(CoplanarTest, NoTagValuesGiveAnEmptyPlacedObject) {
  Obj o;
  BuildGrid(o, 2, 2, {});
  o.Coo.Init(5, 6, 7);
  for (int n : {0, -3}) {
    Result m(o.OptimizeMeshBooleanTag(n, false));
    ASSERT_TRUE(m);
    ExpectNoGeometry(*m);
    EXPECT_EQ(m->Coo.y, 6.0f);
  }
  // A huge count is only as slow as the tags present; tags past 16 bits survive.
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag = 40000;
  Result m(o.OptimizeMeshBooleanTag(0x7FFFFFFF, false));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->nFaces, 2);
  ExpectFacesWellFormed(*m, 40000);
}

// Two cells in a row: the middle points of the long sides go, unless their flag
// (tag2) differs from a neighbour's.
TEST(CoplanarTest, PreserveKeepsFlaggedPoints) {
  Obj o;
  BuildGrid(o, 2, 1, {});
  // Vertex 1 is (1, 0), the lower middle point.
  o.Vertices[1].tag2 = 1;
  Result kept(o.OptimizeMeshBooleanPreserveTag2());
  Result plain(o.OptimizeMeshBooleanTag(1, false));
  ASSERT_TRUE(kept);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->nFaces, 2);
  EXPECT_EQ(kept->nFaces, 3);
  EXPECT_NEAR(SignedAreaZ(*kept), 2.0, 1e-4);
  int flagged = 0;
  for (int v = 0; v < kept->nVertices; ++v)
    if (kept->Vertices[v].tag2 == 1) {
      ++flagged;
      EXPECT_EQ(kept->Vertices[v].Stok.x, 1.0f);
    }
  EXPECT_EQ(flagged, 1);
  for (int v = 0; v < plain->nVertices; ++v) EXPECT_EQ(plain->Vertices[v].tag2, 0);
}

// Normals against the winding: an L of three cells (six corners) fails under the
// tag operations; the plain one still gives its triangles.
TEST(CoplanarTest, NormalsAgainstTheWindingFailTheTagOperations) {
  Obj o;
  BuildGrid(o, 2, 2, {0, 0, 0, -1});
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].Norm.neg();
  EXPECT_EQ(o.OptimizeMeshBooleanTag(1, false), nullptr);
  EXPECT_EQ(o.OptimizeMeshBooleanPreserveTag2(), nullptr);
  Result m(o.OptimizeMeshBoolean_simple());
  ASSERT_TRUE(m);
  EXPECT_GT(m->nFaces, 0);
}

TEST(CoplanarTest, BadCornersAreRefused) {
  Obj o;
  BuildGrid(o, 1, 1, {});
  o.Faces[1].v2 = 99;
  EXPECT_EQ(o.OptimizeMeshBooleanTag(1, false), nullptr);
  EXPECT_EQ(o.OptimizeMeshBooleanPreserveTag2(), nullptr);
  Result a(o.OptimizeMeshBoolean_simple());
  Result b(o.OptimizeMeshBoolean());
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  ExpectNoGeometry(*a);
  ExpectNoGeometry(*b);
}

// The plain operation numbers the groups in the source's face tags.
TEST(CoplanarTest, SimpleWritesGroupNumbers) {
  Obj o;
  BuildCube(o);
  Result m(o.OptimizeMeshBoolean_simple());
  ASSERT_TRUE(m);
  for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag, f / 2 + 1) << "face " << f;
  for (int f = 0; f < m->nFaces; ++f) EXPECT_EQ(m->Faces[f].tag, 0);
}

// The step after a boolean keeps the surface where it is: pieces of one face
// in one plane come back as the face, a neighbour tilted by 1 degree (within
// the plain merge's normal tolerance, its far corner 0.025 off the plane)
// stays as it was; a torus of faces under 1 degree apart around it (whose
// flat bottom ring's outlines pass 250 points) comes back closed with its
// volume, where the plain merge lost 6% of it and opened 300 edges.
TEST(CoplanarTest, BooleanPartStepKeepsTheSurface) {
  {
    Obj o;
    // The triangle (0,0) (0,2) (2,0) cut at (0.5, 0.5); the neighbour across
    // the long side rises to (2, 2, 0.025).
    BuildSmooth(o, {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {0.5f, 0.5f, 0}, {2, 2, 0.025f}},
                {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}, {2, 1, 4}});
    Obj neighbour;
    BuildSmooth(neighbour, {{0, 2, 0}, {2, 0, 0}, {2, 2, 0.025f}}, {{1, 0, 2}});
    Obj whole;
    BuildSmooth(whole, {{0, 0, 0}, {0, 2, 0}, {2, 0, 0}}, {{0, 1, 2}});
    ASSERT_GT(o.Faces[3].Norm.dot(o.Faces[0].Norm), 1 - SMALLF2);
    Result m(OptimizeBooleanPart(&o));
    ASSERT_TRUE(m);
    std::vector<std::vector<Key>> want = FaceSet(whole), other = FaceSet(neighbour);
    want.insert(want.end(), other.begin(), other.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(FaceSet(*m), want);
  }
  Obj torus;
  BooleanFineTorus(&torus, 1.0f, 0.35f, 400, 3, CVector{0, 0, 0}, CVector{0, 0, 0});
  const double volume = Volume(torus);
  Result m(OptimizeBooleanPart(&torus));
  ASSERT_TRUE(m);
  EXPECT_NEAR(Volume(*m), volume, 1e-6);
  ExpectClosed(*m);
  EXPECT_EQ(FaceSet(*m), FaceSet(torus));
}

// The indexed group search gives what the plain one gives, byte for byte, on cut
// results: sphere halves with their slivers, raw and welded, and a box face
// holed by cylinders (large groups with many outlines).
TEST(CoplanarTest, SimpleMatchesThePlainGroupSearch) {
  const struct {
    int pair, n, mode;
    bool weld;
  } cases[] = {{0, 32, 2, false}, {0, 32, 1, true}, {1, 24, 2, true}, {2, 24, 1, false}, {2, 24, 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pair " << c.pair << " mode " << c.mode << " weld " << c.weld);
    Obj a, b;
    BooleanPair(c.pair, c.n, &a, &b);
    CBSPVolumic bsp;
    bsp.SplitBias = 1.0f;
    Result cut(Boolean(&bsp, &a, &b, c.mode, 1, -1.0f));
    ASSERT_TRUE(cut);
    if (c.weld) cut.reset(Result(cut->Duplicate2())->ConvertLinear(1.0f));
    ASSERT_TRUE(cut);
    Result plainSource(cut->Duplicate2());
    Result got(cut->OptimizeMeshBoolean_simple());
    Result want(optimize_reference::OptimizeSimple(plainSource.get()));
    ASSERT_TRUE(got && want);
    for (int f = 0; f < cut->nFaces; ++f) ASSERT_EQ(cut->Faces[f].tag, plainSource->Faces[f].tag) << "face " << f;
    ASSERT_GT(want->nFaces, 100);
    ASSERT_EQ(got->nVertices, want->nVertices);
    ASSERT_EQ(got->nFaces, want->nFaces);
    for (int i = 0; i < got->nVertices; ++i)
      ASSERT_EQ(memcmp(&got->Vertices[i], &want->Vertices[i], sizeof(CVertex)), 0) << "vertex " << i;
    for (int i = 0; i < got->nFaces; ++i) {
      const CFace& x = got->Faces[i];
      const CFace& y = want->Faces[i];
      ASSERT_TRUE(x.v0 == y.v0 && x.v1 == y.v1 && x.v2 == y.v2 && x.nT == y.nT && x.nT2 == y.nT2 && x.nL == y.nL &&
                  x.ref == y.ref && x.tag == y.tag && memcmp(&x.Norm, &y.Norm, sizeof(CVector)) == 0)
          << "face " << i;
    }
  }
}

// A sphere of radius 1 over the six sides of a cube, n x n quads a side, two
// triangles each, welded, wound outwards.
void BuildCubeSphere(CObject3D& o, int n) {
  std::vector<CVector> pts;
  std::vector<Tri> tris;
  const int side = (n + 1) * (n + 1);
  for (int s = 0; s < 6; ++s) {
    const int axis = s / 2;
    const bool positive = s % 2 == 1;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        float c[3];
        c[axis] = positive ? 1.0f : -1.0f;
        c[(axis + 1) % 3] = -1 + 2.0f * i / n;
        c[(axis + 2) % 3] = -1 + 2.0f * j / n;
        CVector p{c[0], c[1], c[2]};
        p.Normalise();
        pts.push_back(p);
      }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int a = s * side + j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
        if (positive) {
          tris.push_back({a, c, b});
          tris.push_back({b, c, d});
        } else {
          tris.push_back({a, b, c});
          tris.push_back({b, d, c});
        }
      }
  }
  Obj raw;
  BuildSmooth(raw, pts, tris);
  Result w(raw.ConvertLinearFull(SMALLF, 100.0f));
  ASSERT_TRUE(w);
  o.Init(w->nVertices, w->nFaces);
  for (int i = 0; i < w->nVertices; ++i) o.Vertices[i].Stok = w->Vertices[i].Stok;
  for (int f = 0; f < w->nFaces; ++f) o.Faces[f].Init(w->Faces[f].v0, w->Faces[f].v1, w->Faces[f].v2);
  o.SetFaces();
  o.CalculateNormals(-1);
}

// Fine curved meshes whose neighbouring faces lie within the merge's angle, so
// that groups span several faces: the welded merge keeps the volume, and no
// face is turned against the surface. The triangles of three side points of a
// curved group stand on edge across it, their normals along the surface: they
// count as neither side.
TEST(CoplanarTest, FineCurvedMeshesKeepTheirSide) {
  const struct {
    const char* name;
    int kind, a, b;  // 0 cube sphere of a quads a side; 1 sphere of a rows, b segments; 2 torus a x b
  } rows[] = {{"cube sphere 41", 0, 41, 0}, {"sphere 50 x 100", 1, 50, 100}, {"torus 200 x 48", 2, 200, 48}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Obj o;
    if (row.kind == 0) BuildCubeSphere(o, row.a);
    if (row.kind == 1) BooleanFineSphere(&o, 1.0f, row.a, row.b, CVector{0, 0, 0}, CVector{0, 0, 0});
    if (row.kind == 2) BooleanFineTorus(&o, 1.0f, 0.35f, row.a, row.b, CVector{0, 0, 0}, CVector{0, 0, 0});
    ASSERT_GT(o.nFaces, 1000);
    const double volume = Volume(o);
    Result m(o.OptimizeMeshBoolean());
    ASSERT_TRUE(m);
    ASSERT_GT(m->nFaces, 0);
    EXPECT_NE(FaceSet(*m), FaceSet(o));  // some groups triangulated anew
    EXPECT_NEAR(Volume(*m), volume, 1e-3 * volume);
    int against = 0;
    for (int f = 0; f < m->nFaces; ++f) {
      const CFace& t = m->Faces[f];
      const CVector c = (m->Vertices[t.v0].Stok + m->Vertices[t.v1].Stok + m->Vertices[t.v2].Stok) * (1.0f / 3);
      // Outwards: from the centre, or from the torus's core circle.
      CVector out = c;
      if (row.kind == 2) {
        CVector core{c.x, c.y, 0};
        core.Normalise();
        out = c - core;
      }
      out.Normalise();
      if (WindingNormal(*m, t).dot(out) < -0.5f) ++against;
    }
    EXPECT_EQ(against, 0);
  }
}

// Every record of a merge's result, its face pointers aside.
std::vector<unsigned char> RecordBytes(const CObject3D* o) {
  std::vector<unsigned char> out;
  if (!o) return out;
  auto put = [&](const void* d, size_t n) {
    out.insert(out.end(), (const unsigned char*)d, (const unsigned char*)d + n);
  };
  for (int i = 0; i < o->nVertices; ++i) put(&o->Vertices[i], sizeof(CVertex));
  for (int i = 0; i < o->nFaces; ++i) {
    CFace f = o->Faces[i];
    f.v[0] = f.v[1] = f.v[2] = nullptr;
    put(&f, sizeof f);
  }
  return out;
}

// Two faces of one plane whose rim corner P (0, -off) lies between (-1, 0)
// and (1, 0): the merge leaves P out. The merge keeping the rim gives up where
// P stands alone farther than 1.25 SMALLF from the new outline; otherwise it
// is the plain merge, byte for byte.
TEST(CoplanarTest, KeepRimGivesUpOnlyWhereALoneRimCornerGoes) {
  const struct {
    float off;
    bool near, dropped;
  } cases[] = {{5e-4f, false, true}, {5e-6f, false, false}, {5e-4f, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.off << (c.near ? " with a point beside P" : ""));
    std::vector<CVector> points = {{-1, 0, 0}, {0, -c.off, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<Tri> tris = {{0, 1, 3}, {1, 2, 3}};
    if (c.near) {
      // A face upright beside P, one corner 2 SMALLF from it.
      points.insert(points.end(), {{0, -c.off, 2 * SMALLF}, {0, -c.off, 1}, {0.5f, -c.off, 1}});
      tris.push_back({4, 5, 6});
    }
    Obj a, b;
    BuildSmooth(a, points, tris);
    BuildSmooth(b, points, tris);
    bool dropped = !c.dropped;
    Result kept(a.OptimizeMeshBooleanTagKeepRim(1, false, &dropped));
    Result plain(b.OptimizeMeshBooleanTag(1, false));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->nFaces, c.near ? 2 : 1);
    EXPECT_EQ(dropped, c.dropped);
    if (c.dropped) {
      EXPECT_FALSE(kept);
      continue;
    }
    ASSERT_TRUE(kept);
    EXPECT_TRUE(RecordBytes(kept.get()) == RecordBytes(plain.get()));
  }
}

// The tag merges of large objects triangulate their groups on several
// workers: the result, and the marks they leave on the source, are those of
// one worker. The sources: the side of a boolean (groups of two faces, tags
// 0 and 1 by runs of faces) and a flat grid (groups of many faces).
TEST(CoplanarThreads, TagMergesOnWorkersGiveOneWorkersBytes) {
  const int before = ThreadCount();
  const int workers = BooleanWorkers();
  Obj a, b;
  BooleanPair(0, 90, &a, &b);
  CBSPVolumic bsp;
  bsp.SplitBias = 1.0f;
  Result side(Boolean(&bsp, &a, &b, 2, 1, -1.0f));
  ASSERT_TRUE(side);
  side.reset(Result(side->Duplicate2())->ConvertLinear(1.0f));
  ASSERT_TRUE(side);
  Obj grid;
  std::vector<int> tags;
  for (int j = 0; j < 72; ++j)
    for (int i = 0; i < 72; ++i) tags.push_back((i / 9 + j / 12) % 2);
  BuildGrid(grid, 72, 72, tags);
  CObject3D* sources[2] = {side.get(), &grid};
  for (int k = 0; k < 2; ++k) {
    ASSERT_GE(sources[k]->nFaces, 8192);
    for (int op = 0; op < 2; ++op) {
      SCOPED_TRACE(testing::Message() << "source " << k << (op ? " preserve" : " tag"));
      std::vector<unsigned char> first[2];
      for (int count : {1, 4}) {
        SetBooleanWorkers(count);
        Result source(sources[k]->Duplicate2());
        for (int f = 0; f < source->nFaces; ++f)
          source->Faces[f].tag = k == 1 ? sources[k]->Faces[f].tag : (f / 40) % 2;
        for (int v = 0; v < source->nVertices; ++v) source->Vertices[v].tag2 = v % 3 == 0;
        Result merged(op ? source->OptimizeMeshBooleanPreserveTag2() : source->OptimizeMeshBooleanTag(2, false));
        ASSERT_TRUE(merged);
        EXPECT_LT(merged->nFaces, source->nFaces);
        const std::vector<unsigned char> bytes[2] = {RecordBytes(merged.get()), RecordBytes(source.get())};
        for (int r = 0; r < 2; ++r) {
          if (count == 1) first[r] = bytes[r];
          EXPECT_TRUE(bytes[r] == first[r]) << count << " workers, " << (r ? "source" : "result");
        }
      }
    }
  }
  SetBooleanWorkers(workers);
  EXPECT_EQ(ThreadCount(), before);
}

// The step after a boolean on a part it takes over (reordered in place,
// freed once welded) gives the bytes of the step that only reads the part, on
// one worker (the result taking the triangulation's vertex block) and on four
// (the runs' vertices moved down within it).
TEST(CoplanarThreads, BooleanPartTakenOverGivesTheReadPartsBytes) {
  const int workers = BooleanWorkers();
  Obj a, b;
  BooleanPair(0, 90, &a, &b);
  CBSPVolumic bsp;
  bsp.SplitBias = 1.0f;
  Result side(Boolean(&bsp, &a, &b, 2, 1, -1.0f));
  ASSERT_TRUE(side);
  ASSERT_GE(side->nFaces, 8192);
  SetBooleanWorkers(1);
  Result read(OptimizeBooleanPart(side.get()));
  ASSERT_TRUE(read);
  const std::vector<unsigned char> want = RecordBytes(read.get());
  for (int count : {1, 4}) {
    SetBooleanWorkers(count);
    Result taken(OptimizeBooleanPartOf(side->Duplicate2()));
    ASSERT_TRUE(taken);
    EXPECT_TRUE(RecordBytes(taken.get()) == want) << count << " workers";
  }
  SetBooleanWorkers(workers);
  EXPECT_EQ(OptimizeBooleanPartOf(nullptr), nullptr);
}

}  // namespace
