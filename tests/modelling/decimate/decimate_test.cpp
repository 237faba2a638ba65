// Quadric decimation: the stopping rule, borders, mapping seams, the collapse
// refusals, bones, the selected-face entries and closed results.
#include "modelling/decimate/decimate.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "closed_soup.h"
#include "cut_inputs.h"
#include "fixture.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/hooks.h"
#include "surface_samples.h"

namespace decimate_cases {

typedef CObject3D* (*Entry)(CObject3D*, int, bool);

CObject3D* AgressiveSelectFaceEdition(CObject3D* o, int p, bool s) {
  return ReduceSimplyfierAgressiveSelect(o, p, true, s);
}
CObject3D* AgressiveEdgesSelectFaceEdition(CObject3D* o, int p, bool s) {
  return ReduceSimplyfierAgressiveEdgesSelect(o, p, true, s);
}
CObject3D* AgressiveSelectWhole(CObject3D* o, int p, bool s) { return ReduceSimplyfierAgressiveSelect(o, p, false, s); }
CObject3D* AgressiveEdgesSelectWhole(CObject3D* o, int p, bool s) {
  return ReduceSimplyfierAgressiveEdgesSelect(o, p, false, s);
}

struct Owned {
  CObject3D* o;
  explicit Owned(CObject3D* p) : o(p) {}
  ~Owned() {
    if (o) DeleteObject(o);
  }
};

typedef std::array<long, 3> Pos;
Pos At(const CVector& p) { return {lroundf(p.x * 1000), lroundf(p.y * 1000), lroundf(p.z * 1000)}; }

bool Same(const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A sphere of about 20,000 faces, welded.
void Sphere(CObject3D* o) { CutObject(0, 1, o); }

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}

// Open edges by position: the directed edges without a reverse.
std::set<std::pair<Pos, Pos>> OpenEdges(const CObject3D& o) {
  std::map<std::pair<Pos, Pos>, int> directed;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int e = 0; e < 3; ++e) ++directed[{At(o.Vertices[c[e]].Stok), At(o.Vertices[c[(e + 1) % 3]].Stok)}];
  }
  std::set<std::pair<Pos, Pos>> open;
  for (const auto& d : directed)
    if (!directed.count({d.first.second, d.first.first})) open.insert(d.first);
  return open;
}

// Faces whose winding normal points away from the mean of its neighbours'
// (neighbours across each edge, by position).
int TurnedFaces(const CObject3D& o) {
  std::map<std::pair<Pos, Pos>, int> owner;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int e = 0; e < 3; ++e) owner[{At(o.Vertices[c[e]].Stok), At(o.Vertices[c[(e + 1) % 3]].Stok)}] = i;
  }
  int turned = 0;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    CVector mean = {0, 0, 0};
    for (int e = 0; e < 3; ++e) {
      auto it = owner.find({At(o.Vertices[c[(e + 1) % 3]].Stok), At(o.Vertices[c[e]].Stok)});
      if (it != owner.end()) mean += Unit(Winding(o, o.Faces[it->second]));
    }
    if (Winding(o, f).dot(mean) <= 0) ++turned;
  }
  return turned;
}

// A flat grid of side x side quads at y = 0, mapped by position.
void Grid(CObject3D& o, int side) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(side, p, t);
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i)
    o.Vertices[i].Map.Init(o.Vertices[i].Stok.x / side, o.Vertices[i].Stok.z / side);
}

TEST(ReduceSimplyfierStops, AtTheFirstTriangleReachingTheTarget) {
  const struct {
    const char* name;
    Entry entry;
    int percent;
  } cases[] = {
      {"plain 50", ReduceSimplyfier, 50},
      {"plain 10", ReduceSimplyfier, 10},
      {"aggressive 25", ReduceSimplyfierAgressive, 25},
      {"edges 50", ReduceSimplyfierEdges, 50},
      {"whole branch agressive", AgressiveSelectWhole, 30},
      {"whole branch edges", AgressiveEdgesSelectWhole, 30},
  };
  HeapObj src;
  Sphere(src.o);
  const int faces = src->nFaces;
  for (const auto& c : cases) {
    Owned copy(src->Duplicate2());
    Owned r(c.entry(copy.o, c.percent, false));
    ASSERT_TRUE(r.o) << c.name;
    const int target = c.percent * faces / 100;
    // A collapse removes two triangles: the count lands on the target or one below.
    EXPECT_LE(r.o->nFaces, target) << c.name;
    EXPECT_GE(r.o->nFaces, target - 1) << c.name;
    EXPECT_EQ(strcmp(r.o->Name, src->Name), 0) << c.name;
  }
}

TEST(ReduceSimplyfierStops, ATargetNotBelowTheCountCollapsesNothing) {
  // An unwelded cube: four vertices a side, mapped per side.
  HeapObj cube;
  BuildCube02(*cube.o);
  HeapObj split;
  split.o->Init(36, 12);
  for (int i = 0; i < 12; ++i) {
    const CFace& f = cube->Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k) {
      split->Vertices[i * 3 + k].Stok = cube->Vertices[c[k]].Stok;
      split->Vertices[i * 3 + k].Map.Init((float)(i / 2) * 0.1f + 0.05f * k, 0.03f * (i % 2) + 0.02f * k);
    }
    split->Faces[i].Init(i * 3, i * 3 + 1, i * 3 + 2);
    split->Faces[i].nT = (short)(i / 2);
  }
  split->SetFaces();
  split->CalculateNormals(-1);
  for (int percent : {100, 150}) {
    Owned copy(split->Duplicate2());
    Owned r(ReduceSimplyfier(copy.o, percent, false));
    ASSERT_TRUE(r.o);
    ASSERT_EQ(r.o->nFaces, 12) << percent;
    // Every corner keeps its mapping and its side's texture; the seams stay sharp.
    std::multiset<std::pair<int, std::pair<float, float>>> want, got;
    for (int i = 0; i < 36; ++i)
      want.insert({split->Faces[i / 3].nT, {split->Vertices[i].Map.x, split->Vertices[i].Map.y}});
    for (int i = 0; i < 12; ++i) {
      const CFace& f = r.o->Faces[i];
      for (int v : {f.v0, f.v1, f.v2}) got.insert({f.nT, {r.o->Vertices[v].Map.x, r.o->Vertices[v].Map.y}});
    }
    EXPECT_EQ(got, want) << percent;
    ExpectClosedByPosition(*r.o);
  }
}

TEST(ReduceSimplyfierBorders, ProtectedStayAndUnprotectedCollapseAlongThemselves) {
  HeapObj grid;
  Grid(*grid.o, 12);
  const auto sourceOpen = OpenEdges(*grid.o);
  {
    Owned copy(grid->Duplicate2());
    Owned r(ReduceSimplyfier(copy.o, 30, false));
    ASSERT_TRUE(r.o);
    EXPECT_LT(r.o->nFaces, grid->nFaces);
    EXPECT_EQ(OpenEdges(*r.o), sourceOpen);
    // Faces with an open edge come back as they were.
    std::set<std::vector<Pos>> borderFaces, kept;
    auto corners = [](const CObject3D& o, const CFace& f) {
      std::vector<Pos> k = {At(o.Vertices[f.v0].Stok), At(o.Vertices[f.v1].Stok), At(o.Vertices[f.v2].Stok)};
      std::sort(k.begin(), k.end());
      return k;
    };
    for (int i = 0; i < r.o->nFaces; ++i) kept.insert(corners(*r.o, r.o->Faces[i]));
    for (int i = 0; i < grid->nFaces; ++i) {
      const CFace& f = grid->Faces[i];
      const int c[3] = {f.v0, f.v1, f.v2};
      for (int e = 0; e < 3; ++e) {
        if (sourceOpen.count({At(grid->Vertices[c[e]].Stok), At(grid->Vertices[c[(e + 1) % 3]].Stok)})) {
          EXPECT_TRUE(kept.count(corners(*grid.o, f))) << "border face " << i;
        }
      }
    }
  }
  {
    Owned copy(grid->Duplicate2());
    Owned r(ReduceSimplyfierEdges(copy.o, 30, false));
    ASSERT_TRUE(r.o);
    EXPECT_LE(r.o->nFaces, 30 * grid->nFaces / 100);
    EXPECT_FALSE(OpenEdges(*r.o).empty());
    for (int i = 0; i < r.o->nVertices; ++i) EXPECT_EQ(r.o->Vertices[i].Stok.y, 0.0f);
  }
}

TEST(ReduceSimplyfierBorders, ACollapseBetweenBorderEndsLandsOnAnEndOrTheMidpoint) {
  HeapObj grid;
  Grid(*grid.o, 2);
  Simplifyier s;
  s.load(grid.o, 0);
  s.update_mesh(0);
  for (int a = 0; a < grid->nVertices; ++a)
    for (int b = 0; b < grid->nVertices; ++b) {
      if (a == b || !s.vertices[a].border || !s.vertices[b].border) continue;
      CVector p;
      s.calculate_error(a, b, p);
      const CVector pa = s.vertices[a].p, pb = s.vertices[b].p, mid = (pa + pb) * 0.5f;
      auto same = [&](const CVector& q) { return q.x == p.x && q.y == p.y && q.z == p.z; };
      EXPECT_TRUE(same(pa) || same(pb) || same(mid)) << a << " " << b;
    }
}

// The point minimising the quadric q (a2, ab, ac, ad, b2, bc, bd, c2, cd, d2).
CVector Minimiser(const double* q) {
  const double m[3][3] = {{q[0], q[1], q[2]}, {q[1], q[4], q[5]}, {q[2], q[5], q[7]}}, r[3] = {-q[3], -q[6], -q[8]};
  auto det = [](const double (&a)[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  double x[3];
  for (int c = 0; c < 3; ++c) {
    double k[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) k[i][j] = j == c ? r[i] : m[i][j];
    x[c] = det(k) / det(m);
  }
  return CVector{(float)x[0], (float)x[1], (float)x[2]};
}

// Where the faces round an edge lie nearly in one plane, the edge's quadric is
// nearly singular and its minimiser lies far off; such a point is never
// taken: the collapse point stays within three edge lengths of the edge's
// midpoint.
TEST(SimplifyierCollapsePoint, StaysNearTheEdgeWhereTheQuadricIsNearlySingular) {
  HeapObj sphere;
  Sphere(sphere.o);
  Simplifyier s;
  s.load(sphere.o, 0);
  s.update_mesh(0);
  int far = 0, takenFar = 0;
  for (const Simplifyier::Triangle& tri : s.triangles)
    for (int j = 0; j < 3; ++j) {
      const int a = tri.v[j], b = tri.v[(j + 1) % 3];
      if (s.vertices[a].border || s.vertices[b].border) continue;
      const CVector mid = (s.vertices[a].p + s.vertices[b].p) * 0.5f, edge = s.vertices[b].p - s.vertices[a].p;
      double q[10];
      for (int k = 0; k < 10; ++k) q[k] = s.vertices[a].q[k] + s.vertices[b].q[k];
      const CVector raw = Minimiser(q) - mid;
      far += raw.dot(raw) > 9 * edge.dot(edge);
      CVector at;
      s.calculate_error(a, b, at);
      const CVector off = at - mid;
      takenFar += off.dot(off) > 9 * edge.dot(edge);
    }
  EXPECT_GT(far, 0);
  EXPECT_EQ(takenFar, 0);
}

TEST(LinearMappingApproxSeams, CornersWithinTheToleranceShareAVertex) {
  const struct {
    float offset;
    bool shift;
    int vertices;
  } cases[] = {{0.0003f, false, 4}, {0.002f, false, 6}, {0.002f, true, 4}, {0.03f, true, 4}, {0.05f, true, 6}};
  for (const auto& c : cases) {
    // Two triangles over one edge, each with vertices of its own.
    HeapObj o;
    Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 2, 1}, {3, 5, 4}});
    o->Vertices[1].Map.Init(1, 0), o->Vertices[2].Map.Init(0, 1);
    o->Vertices[3].Map.Init(1 + c.offset, 0), o->Vertices[5].Map.Init(0, 1 + c.offset), o->Vertices[4].Map.Init(1, 1);
    LinearMappingApprox(o.o, c.shift);
    EXPECT_EQ(o->nVertices, c.vertices) << c.offset << " " << c.shift;
    EXPECT_EQ(o->nFaces, 2);
  }
}

TEST(SimplifyierFlipped, RefusesNearlyCollinearEdgesAndTurnedNormals) {
  // A flat fan of four triangles about the centre 4 of a 2 x 2 square.
  HeapObj fan;
  Build(*fan.o, {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 0, 0}},
        {{4, 1, 0}, {4, 2, 1}, {4, 3, 2}, {4, 0, 3}});
  Simplifyier s;
  s.load(fan.o, 0);
  s.update_mesh(0);
  const struct {
    const char* name;
    CVector p;
    bool refused;
  } cases[] = {
      {"in place", {0, 0, 0}, false},
      {"a little towards corner 0", {-0.3f, 0, -0.3f}, false},
      {"onto the edge 1-2", {1, 0, 0.2f}, true},  // collinear with corners 1 and 2
      {"past the edge 1-2", {1.5f, 0, 0}, true},  // the triangle turns over
      {"steeply above", {0, 50, 0}, true},        // normal nearly across the old one
      {"slightly above", {0, 0.3f, 0}, false},
  };
  for (const auto& c : cases) {
    // The collapse of 4 onto corner 0: the triangles holding the edge vanish.
    std::vector<int> flags((size_t)s.vertices[4].tcount, -1);
    EXPECT_EQ(s.flipped(c.p, 4, 0, s.vertices[4], s.vertices[0], flags), c.refused) << c.name;
    if (!c.refused) {  // the two triangles on the edge
      int vanish = 0;
      for (int f : flags) vanish += f == 1;
      EXPECT_EQ(vanish, 2) << c.name;
    }
  }
}

TEST(SimplifyierCollapse, TheSurvivorKeepsItsBonesAndWeights) {
  HeapObj grid;
  Grid(*grid.o, 6);
  for (int i = 0; i < grid->nVertices; ++i) {
    const short b[4] = {(short)i, (short)(i + 1), (short)(i + 2), (short)(i + 3)};
    memcpy(&grid->Vertices[i].Map2, b, sizeof b);
    grid->Vertices[i].Diffuse.Init(i * 0.01f, 0.5f, 0.25f, 0.125f);
  }
  Simplifyier s;
  s.load(grid.o, 0);
  s.simplify_mesh(grid->nFaces - 2, 7, true);
  ASSERT_EQ((int)s.triangles.size(), grid->nFaces - 2);
  ASSERT_LT((int)s.vertices.size(), grid->nVertices);
  std::set<int> left;
  for (const auto& v : s.vertices) {
    EXPECT_EQ(v.weights[0], v.bones[0] * 0.01f);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(v.bones[k], v.bones[0] + k);
    left.insert(v.bones[0]);
  }
  EXPECT_EQ(left.size(), s.vertices.size());
}

TEST(ReduceSimplyfierTables, GrowPastEightCopiesAVertex) {
  // Twenty triangles about a centre whose corner mapping differs in each.
  const int n = 20;
  HeapObj fan;
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i < n; ++i) p.push_back({cosf(6.2831853f * i / n), 0, sinf(6.2831853f * i / n)});
  for (int i = 0; i < n; ++i) p.push_back({0, 0, 0});
  for (int i = 0; i < n; ++i) t.push_back({n + i, (i + 1) % n, i});
  Build(*fan.o, p, t);
  for (int i = 0; i < n; ++i) fan->Vertices[n + i].Map.Init(0.05f * i, 0.5f);
  Owned r(ReduceSimplyfier(fan.o, 100, false));
  ASSERT_TRUE(r.o);
  EXPECT_EQ(r.o->nFaces, n);
  EXPECT_EQ(r.o->nVertices, 2 * n);
  Owned e(ReduceSimplyfierEdges(fan.o, 10, false));
  ASSERT_TRUE(e.o);
  EXPECT_LT(e.o->nFaces, n);
}

TEST(ReduceSimplyfierSelected, NoSelectionKeepsEveryFaceWithTheMessage) {
  const struct {
    const char* name;
    Entry entry;
  } cases[] = {{"select", ReduceSimplyfierSelect},
               {"aggressive select", ReduceSimplyfierAggressiveSelect},
               {"edges select", ReduceSimplyfierEdgesSelect},
               {"agressive select, face edition", AgressiveSelectFaceEdition},
               {"agressive edges select, face edition", AgressiveEdgesSelectFaceEdition}};
  HeapObj src;
  Sphere(src.o);
  for (const auto& c : cases) {
    ModellingMessageText[0] = 0;
    Owned r(c.entry(src.o, 50, false));
    ASSERT_TRUE(r.o) << c.name;
    EXPECT_EQ(r.o->nFaces, src->nFaces) << c.name;
    EXPECT_STREQ(ModellingMessageText, "You must select faces in this edition mode.") << c.name;
  }
}

TEST(ReduceSimplyfierSelected, EverythingSelectedReducesTheWholeObject) {
  const struct {
    const char* name;
    Entry entry;
    Entry whole;
  } cases[] = {{"select", ReduceSimplyfierSelect, ReduceSimplyfier},
               {"aggressive select", ReduceSimplyfierAggressiveSelect, ReduceSimplyfierAgressive},
               {"edges select", ReduceSimplyfierEdgesSelect, ReduceSimplyfierEdges},
               {"agressive select, face edition", AgressiveSelectFaceEdition, ReduceSimplyfierAgressive},
               {"agressive edges select, face edition", AgressiveEdgesSelectFaceEdition, ReduceSimplyfierAgressive}};
  HeapObj src;
  Sphere(src.o);
  for (const auto& c : cases) {
    for (int i = 0; i < src->nFaces; ++i) src->Faces[i].tag2 = 1;
    ModellingMessageText[0] = 0;
    Owned r(c.entry(src.o, 50, false));
    Owned w(c.whole(src.o, 50, false));
    ASSERT_TRUE(r.o && w.o) << c.name;
    EXPECT_EQ(r.o->nFaces, w.o->nFaces) << c.name;
    EXPECT_LE(r.o->nFaces, src->nFaces / 2) << c.name;
    EXPECT_STREQ(ModellingMessageText, "") << c.name;
  }
}

TEST(ReduceSimplyfierSelected, UnselectedFacesComeBackUnchanged) {
  HeapObj grid;
  Grid(*grid.o, 10);
  std::multiset<std::vector<Pos>> unselected;
  for (int i = 0; i < grid->nFaces; ++i) {
    CFace& f = grid->Faces[i];
    f.tag2 = grid->Vertices[f.v0].Stok.x < 5 ? 1 : 0;
    if (!f.tag2)
      unselected.insert({At(grid->Vertices[f.v0].Stok), At(grid->Vertices[f.v1].Stok), At(grid->Vertices[f.v2].Stok)});
  }
  for (Entry entry : {ReduceSimplyfierSelect, ReduceSimplyfierEdgesSelect}) {
    Owned r(entry(grid.o, 20, false));
    ASSERT_TRUE(r.o);
    EXPECT_LT(r.o->nFaces, grid->nFaces);
    std::multiset<std::vector<Pos>> got;
    for (int i = 0; i < r.o->nFaces; ++i) {
      const CFace& f = r.o->Faces[i];
      std::vector<Pos> k = {At(r.o->Vertices[f.v0].Stok), At(r.o->Vertices[f.v1].Stok), At(r.o->Vertices[f.v2].Stok)};
      if (unselected.count(k)) got.insert(k);
    }
    EXPECT_EQ(got, unselected);
  }
}

TEST(ReduceSimplyfierInput, BadOrEmptyInputGivesNullOrAnUnchangedCopy) {
  EXPECT_EQ(ReduceSimplyfier(nullptr, 50, false), nullptr);
  EXPECT_EQ(ReduceSimplyfierEdgesSelect(nullptr, 50, false), nullptr);
  HeapObj bad;
  Build(*bad.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
  bad->Faces[0].v2 = 7;
  EXPECT_EQ(ReduceSimplyfier(bad.o, 50, false), nullptr);
  EXPECT_EQ(ReduceSimplyfierSelect(bad.o, 50, false), nullptr);
  // Faces the weld collapses: nothing to decimate, the copy comes back as it was.
  HeapObj flat;
  Build(*flat.o, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 2}, {0, 1, 3}});
  for (Entry entry : {ReduceSimplyfier, ReduceSimplyfierEdges}) {
    Owned r(entry(flat.o, 50, false));
    ASSERT_TRUE(r.o);
    EXPECT_EQ(r.o->nFaces, 2);
    EXPECT_EQ(r.o->nVertices, 4);
  }
  for (int percent : {-20, 0, 2000000000}) {
    HeapObj s;
    Sphere(s.o);
    Owned r(ReduceSimplyfierEdges(s.o, percent, false));
    ASSERT_TRUE(r.o);
    EXPECT_TRUE(AllFaceCornersValid(*r.o));
    EXPECT_LE(r.o->nFaces, s->nFaces);
  }
}

TEST(ReduceSimplyfierClosed, SeededSphereStaysClosedAndUnfolded) {
  const struct {
    const char* name;
    Entry entry;
    int percent;
    int turned;  // faces against their neighbours' mean normal
  } cases[] = {{"plain 50", ReduceSimplyfier, 50, 0},
               {"plain 10", ReduceSimplyfier, 10, 0},
               {"edges 50", ReduceSimplyfierEdges, 50, 0},
               {"edges 10", ReduceSimplyfierEdges, 10, 0}};
  for (const auto& c : cases) {
    HeapObj src;
    Sphere(src.o);
    ASSERT_GE(src->nFaces, 19000);
    Owned r(c.entry(src.o, c.percent, false));
    ASSERT_TRUE(r.o) << c.name;
    ClosedSoup soup;
    soup.Add(r.o);
    EXPECT_EQ(OpenSoupEdges(soup, 1e-5f), 0) << c.name;
    int repeated = 0;
    for (int i = 0; i < r.o->nFaces; ++i) {
      const CFace& f = r.o->Faces[i];
      const CVector a = r.o->Vertices[f.v0].Stok, b = r.o->Vertices[f.v1].Stok, d = r.o->Vertices[f.v2].Stok;
      if (f.v0 == f.v1 || f.v1 == f.v2 || f.v2 == f.v0 || Same(a, b) || Same(b, d) || Same(d, a)) ++repeated;
    }
    EXPECT_EQ(repeated, 0) << c.name;
    EXPECT_EQ(TurnedFaces(*r.o), c.turned) << c.name;
  }
}

// The mean distance from 10,000 seeded points of the result to the source
// surface, against meshoptimizer's meshopt_simplify at the same face count
// (tests/fixtures/meshops/decimate.txt, made by velmora_meshops_fixtures):
// within 1.5 x. The edges form's aggressiveness of 10 admits coarse collapses
// in its first passes, so at 50% it ends about three times as far (measured
// 2.97 x): its bound there is 3.5 x.
TEST(ReduceSimplyfierClosed, MeanDistanceNearMeshoptimizers) {
  const std::vector<unsigned char> bytes = ReadFixture("meshops/decimate.txt");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string name;
    int percent = 0, ours = 0, theirs = 0;
    double peer = 0;
    ASSERT_TRUE(row >> name >> percent >> ours >> theirs >> peer) << line;
    HeapObj src;
    Sphere(src.o);
    const std::vector<SampleTri> source = SampleTriangles(*src.o);
    Owned r((name == "edges" ? ReduceSimplyfierEdges : ReduceSimplyfier)(src.o, percent, false));
    ASSERT_TRUE(r.o) << line;
    EXPECT_LE(abs(r.o->nFaces - theirs), theirs / 100) << line;
    const double mean = MeanSurfaceDistance(SurfaceSamples(SampleTriangles(*r.o), 10000, 20261221u), source, 0.05);
    const double bound = name == "edges" && percent == 50 ? 3.5 : 1.5;
    EXPECT_LE(mean, bound * peer) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 4);
}

}  // namespace decimate_cases
