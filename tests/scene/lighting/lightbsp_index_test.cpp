// Light shadow BSP index: Lighted through the cells answers as the walk over
// every tree, for point and day lights, odd tree shapes, lifecycle and threads.
#include "scene/lighting/lightbsp.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/datacontainer.h"
#include "mesh/booleans/volumebsp.h"
#include "lightbsp_literal.h"
#include "lightbsp_nodes.h"
#include "tests/support/lightbsp_segment.h"

namespace lightbsp_index_test {

using lbsp_ref::Add;
using lbsp_ref::Cross;
using lbsp_ref::Dot;
using lbsp_ref::Mul;
using lbsp_ref::Sub;
using lbsp_ref::V3;
using lbsp_literal::Points;
using lbsp_literal::RandomUnit;

CVector F(V3 v) { return CVector{(float)v.x, (float)v.y, (float)v.z}; }

void AddGroup(CList<CTriangles>* groups, V3 normal, V3 point, int flag, const std::vector<CTriangle>& tris) {
  CTriangles* g = groups->InsertLast();
  g->Normal = F(normal);
  g->Point = F(point);
  g->Flag = flag;
  for (const CTriangle& t : tris) g->List.Add(t);
}

// A seeded occluder patch: a convex polygon or an L-shaped one (outline and
// triangles of its plane), facing away from the light.
struct Patch {
  std::vector<V3> outline;
  std::vector<std::array<int, 3>> tris;
};

Patch RandomPatch(std::mt19937& rng, V3 centre, V3 towardLight) {
  std::uniform_real_distribution<double> unit(0, 1);
  Patch p;
  std::vector<std::pair<double, double>> flat;
  const int shape = (int)(unit(rng) * 4);
  if (shape == 3) {
    flat = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    p.tris = {{0, 1, 2}, {0, 2, 3}, {0, 3, 5}, {3, 4, 5}};
  } else {
    const int n = 3 + shape;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * (i + 0.4 * unit(rng)) / n;
      flat.push_back({cos(a), sin(a)});
    }
    for (int i = 1; i + 1 < n; ++i) p.tris.push_back({0, i, i + 1});
  }
  // A plane tilted from facing the light by up to about 70 degrees.
  V3 n = Add(Mul(towardLight, -1), Mul(RandomUnit(rng), 1.2 * unit(rng)));
  n = Mul(n, 1 / lbsp_ref::Len(n));
  V3 e1 = Cross(n, fabs(n.x) < 0.9 ? V3{1, 0, 0} : V3{0, 1, 0});
  e1 = Mul(e1, 1 / lbsp_ref::Len(e1));
  const V3 e2 = Cross(n, e1);
  const double size = 0.05 + 3 * unit(rng) * unit(rng);
  for (auto [x, y] : flat) p.outline.push_back(Add(centre, Add(Mul(e1, size * x), Mul(e2, size * y))));
  return p;
}

// Groups of a patch's shadow volume. `along(a)` is the way from the light
// through point a; side planes pass through each outline edge and that way,
// with normals into the volume; the patch's own plane faces away from the light.
void PatchGroups(const Patch& p, const std::function<V3(V3)>& along, int order, std::mt19937& rng,
                 CList<CTriangles>* groups) {
  const size_t n = p.outline.size();
  V3 N{0, 0, 0};  // Newell normal of the outline as wound
  for (size_t i = 0; i < n; ++i) N = Add(N, Cross(p.outline[i], p.outline[(i + 1) % n]));
  const bool away = Dot(N, along(p.outline[0])) > 0;
  std::vector<CTriangle> own;
  for (const auto& t : p.tris) own.push_back({{F(p.outline[t[0]]), F(p.outline[t[1]]), F(p.outline[t[2]])}});
  struct Side {
    V3 m, a;
    std::vector<CTriangle> tris;
  };
  std::vector<Side> sides;
  for (size_t i = 0; i < n; ++i) {
    const V3 a = p.outline[i], b = p.outline[(i + 1) % n];
    const V3 da = along(a), db = along(b);
    V3 m = Cross(Sub(b, a), Add(da, db));
    if (away) m = Mul(m, -1);
    const V3 af = Add(a, Mul(da, 60)), bf = Add(b, Mul(db, 60));
    sides.push_back({m, a, {{{F(a), F(b), F(bf)}}, {{F(a), F(bf), F(af)}}}});
  }
  if (order == 2) std::shuffle(sides.begin(), sides.end(), rng);
  const V3 ownNormal = away ? N : Mul(N, -1);
  if (order == 0) AddGroup(groups, ownNormal, p.outline[0], 0, own);
  for (const Side& s : sides) AddGroup(groups, s.m, s.a, 1, s.tris);
  if (order != 0) AddGroup(groups, ownNormal, p.outline[0], 0, own);
}

// A hand-made tree of random planes (some through the light), with missing
// children and leaf types other than lit and shadow now and then.
CBSPLightNode* OddTree(std::mt19937& rng, V3 light, int depth) {
  std::uniform_real_distribution<double> unit(0, 1);
  if (depth == 0 || unit(rng) < 0.2) {
    const double r = unit(rng);
    return lbsp_nodes::Leaf(r < 0.06 ? 0 : (r < 0.99 ? 1 : 7));
  }
  V3 n = RandomUnit(rng);
  V3 through = unit(rng) < 0.6 ? light : Add(light, Mul(RandomUnit(rng), 10 * unit(rng)));
  if (unit(rng) < 0.3) {
    // Parallel to a border between cells of a 32 x 32 cube face, a fraction of
    // the tolerance off it.
    const int axis = (int)(unit(rng) * 3) % 3;
    const double sign = unit(rng) < 0.5 ? -1 : 1;
    const double u = -1 + 2.0 * ((int)(unit(rng) * 31) + 1) / 32;
    double m[3] = {0, 0, 0};
    m[(axis + 1 + (unit(rng) < 0.5 ? 1 : 0)) % 3] = 1;
    m[axis] = -u * sign;
    // Not of unit length, so that it is exact in floats.
    n = Mul(V3{m[0], m[1], m[2]}, unit(rng) < 0.5 ? -1 : 1);
    const double offs[] = {-1.5, -1, -0.5, 0.5, 1, 1.5};
    through = Add(light, Mul(n, offs[(size_t)(unit(rng) * 6) % 6] * SMALLF / (1 + u * u)));
  }
  const float a = (float)n.x, b = (float)n.y, c = (float)n.z;
  const float d = -(a * (float)through.x + b * (float)through.y + c * (float)through.z);
  CBSPLightNode* front = unit(rng) < 0.01 ? nullptr : OddTree(rng, light, depth - 1);
  CBSPLightNode* back = unit(rng) < 0.01 ? nullptr : OddTree(rng, light, depth - 1);
  return lbsp_nodes::Inner(a, b, c, d, front, back, unit(rng) < 0.5 ? 1 : 0);
}


enum Kind { POINT_PATCHES, POINT_ODD, DAY_PATCHES, DAY_ODD };

struct TreeSet {
  CBSPLight bsp;
  V3 light{0, 0, 0};
  V3 day{0, 0, -1};
};

void BuildSet(Kind kind, unsigned seed, TreeSet* s) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  const bool day = kind == DAY_PATCHES || kind == DAY_ODD;
  s->day = Add(V3{0.3, -0.2, -1}, Mul(RandomUnit(rng), 0.3));
  s->day = Mul(s->day, 1 / lbsp_ref::Len(s->day));
  s->light = day ? V3{0, 0, 0} : V3{0.3 + unit(rng), 0.2, 8};
  const V3 L = s->light, D = s->day;
  std::function<V3(V3)> along = [&](V3 a) { return day ? D : Sub(a, L); };
  CVector lp = F(L);
  for (int i = 0; i < 400; ++i) {
    if (kind == POINT_ODD || kind == DAY_ODD) {
      if (i >= 12) break;
      s->bsp.Roots.Add(OddTree(rng, L, 6));
      s->bsp.Extents.push_back(CBSPLightExtent{{-20, -20, -20}, {20, 20, 20}, true});
      continue;
    }
    V3 centre;
    if (day) {
      centre = V3{-20 + 40 * unit(rng), -20 + 40 * unit(rng), -20 + 40 * unit(rng)};
    } else {
      centre = Add(L, Mul(RandomUnit(rng), 0.3 + 20 * unit(rng) * unit(rng)));
    }
    const V3 toward = day ? Mul(D, -1) : Mul(Sub(L, centre), 1 / lbsp_ref::Len(Sub(L, centre)));
    Patch p = RandomPatch(rng, centre, toward);
    CList<CTriangles> groups;
    PatchGroups(p, along, (int)(unit(rng) * 3) % 3, rng, &groups);
    s->bsp.Add(&groups, lp);
  }
  if (day)
    s->bsp.IndexDayLight(F(D));
  else
    s->bsp.IndexPointLight(F(L));
}

TEST(LightBspIndex, IndexedLightedMatchesTheWalkOverEveryTree) {
  struct Case {
    const char* name;
    Kind kind;
    unsigned seed;
    float tolerance;  // SMALLF while querying
  };
  const Case cases[] = {
      {"point light, occluder patches", POINT_PATCHES, 11, 1e-5f},
      {"point light, other patches", POINT_PATCHES, 12, 1e-5f},
      {"point light, odd trees", POINT_ODD, 13, 1e-5f},
      {"day light, occluder patches", DAY_PATCHES, 14, 1e-5f},
      {"day light, odd trees", DAY_ODD, 15, 1e-5f},
      {"tolerance changed after indexing", POINT_PATCHES, 16, 1e-6f},
  };
  const float saved = SMALLF;
  for (const Case& c : cases) {
    TreeSet s;
    BuildSet(c.kind, c.seed, &s);
    ASSERT_NE(s.bsp.QueryIndex, nullptr) << c.name;
    // Each tree is listed in a small share of the cells only.
    const size_t cells = s.bsp.QueryIndex->Start.size() - 1;
    if (c.kind == POINT_PATCHES || c.kind == DAY_PATCHES) {
      EXPECT_LT(s.bsp.QueryIndex->Entries.size(), cells * s.bsp.Roots.Count() / 8) << c.name;
    }
    SMALLF = c.tolerance;
    const std::vector<CVector> pts = Points(s.bsp, s.light, s.day, c.seed * 7, 100000);
    const size_t bad = lbsp_literal::FirstMismatch(s.bsp, pts);
    bool lit = false, shadowed = false;
    for (const CVector& p : pts) (lbsp_literal::Lighted(s.bsp, p) ? lit : shadowed) = true;
    SMALLF = saved;
    EXPECT_TRUE(lit && shadowed) << c.name;
    EXPECT_EQ(bad, pts.size()) << c.name << ": point " << (bad < pts.size() ? pts[bad].x : 0) << " "
                               << (bad < pts.size() ? pts[bad].y : 0) << " " << (bad < pts.size() ? pts[bad].z : 0);
  }
}

TEST(LightBspIndex, PlanesAlongCellBordersWithinTheTolerance) {
  // One plane parallel to a border between cube cells (its normal exact in
  // floats), a fraction of the tolerance off it; points on both sides of the
  // border a fraction of the tolerance away, near and far from the light.
  const V3 L{0.5, -0.25, 2};
  for (int axis = 0; axis < 3; ++axis)
    for (double sign : {-1.0, 1.0})
      for (int k : {1, 16, 27})
        for (double shift : {-0.5, 0.5}) {
          const double u = -1 + 2.0 * k / 32;
          double m[3] = {0, 0, 0};
          m[(axis + 1) % 3] = 1;
          m[axis] = -u * sign;
          const float a = (float)m[0], b = (float)m[1], c = (float)m[2];
          const double n2 = 1 + u * u;
          const float d = (float)(-(m[0] * L.x + m[1] * L.y + m[2] * L.z) - shift * SMALLF);
          CBSPLight bsp;
          bsp.Roots.Add(lbsp_nodes::Inner(a, b, c, d, lbsp_nodes::Leaf(0), lbsp_nodes::Leaf(1)));
          bsp.IndexPointLight(F(L));
          std::vector<CVector> pts;
          for (double r : {0.012, 1.0, 100.0})
            for (double off : {-1.25, -0.75, -0.25, 0.25, 0.75, 1.25}) {
              double w[3];
              w[axis] = sign;
              w[(axis + 1) % 3] = u;
              w[(axis + 2) % 3] = 0.3;
              const double len = sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
              V3 p{L.x + w[0] * r / len, L.y + w[1] * r / len, L.z + w[2] * r / len};
              p = Add(p, Mul(V3{m[0], m[1], m[2]}, off * SMALLF / n2));
              pts.push_back(F(p));
            }
          EXPECT_EQ(lbsp_literal::FirstMismatch(bsp, pts), pts.size()) << axis << " " << sign << " " << k << " " << shift;
        }
}

// A tree that shadows only points with x >= 5 (a slab of the plane x = 5).
CBSPLightNode* HalfSpace() { return lbsp_nodes::Inner(1, 0, 0, -5, lbsp_nodes::Leaf(0), lbsp_nodes::Leaf(1)); }

TEST(LightBspIndex, DayLightPlanesAlongGridBordersWithinTheTolerance) {
  // The same for the day light's grid: a plane parallel to a border between
  // cells, a fraction of the tolerance off it, and points on both sides.
  const CVector D{0, 0, -1};
  const CBSPLightExtent box{{-10, -10, -10}, {10, 10, 10}, true};
  CBSPLight grid;
  grid.Roots.Add(HalfSpace());
  grid.Extents.push_back(box);
  grid.IndexDayLight(D);
  ASSERT_NE(grid.QueryIndex, nullptr);
  const CBSPLightIndex& g = *grid.QueryIndex;
  const V3 e1{g.Axis[0][0], g.Axis[0][1], g.Axis[0][2]}, e2{g.Axis[1][0], g.Axis[1][1], g.Axis[1][2]};
  for (int k : {1, 20, 47})
    for (double shift : {-0.5, 0.5}) {
      const double uk = g.Lo[0] + (g.Hi[0] - g.Lo[0]) * k / g.Side;
      CBSPLight bsp;
      bsp.Roots.Add(lbsp_nodes::Inner((float)e1.x, (float)e1.y, (float)e1.z, (float)(-uk - shift * SMALLF),
                                      lbsp_nodes::Leaf(0), lbsp_nodes::Leaf(1)));
      bsp.Extents.push_back(box);
      bsp.IndexDayLight(D);
      std::vector<CVector> pts;
      for (double off : {-1.25, -0.75, -0.25, 0.25, 0.75, 1.25})
        for (double v : {-3.0, 0.4, 7.0})
          for (double t : {-9.0, 0.0, 9.0})
            pts.push_back(F(Add(Add(Mul(e1, uk + off * SMALLF), Mul(e2, v)), V3{0, 0, -t})));
      EXPECT_EQ(lbsp_literal::FirstMismatch(bsp, pts), pts.size()) << k << " " << shift;
    }
}

TEST(LightBspIndex, IndexFollowsAddLoadFreeAndDuplicate) {
  // One small patch far from p: the cell of p lists no tree.
  const CVector p{10, 0, 0};
  auto indexed = [](CBSPLight* b) {
    std::mt19937 rng(5);
    const V3 L{0, 0, 0};
    Patch patch = RandomPatch(rng, V3{0, 0, -3}, V3{0, 0, 1});
    CList<CTriangles> groups;
    PatchGroups(patch, [&](V3 a) { return Sub(a, L); }, 0, rng, &groups);
    CVector lp{0, 0, 0};
    b->Add(&groups, lp);
    b->IndexPointLight(lp);
  };
  struct Case {
    const char* name;
    std::function<void(CBSPLight*)> change;
    bool lit;
  };
  const Case cases[] = {
      {"indexed", [](CBSPLight*) {}, true},
      {"tree added after indexing",
       [](CBSPLight* b) {
         // Groups of the plane x = 5 facing +x: shadow beyond it.
         CList<CTriangles> groups;
         AddGroup(&groups, V3{1, 0, 0}, V3{5, 0, 0}, 1, {{{CVector{5, -1, -1}, CVector{5, 1, -1}, CVector{5, 0, 1}}}});
         CVector lp{0, 0, 0};
         b->Add(&groups, lp);
       },
       false},
      {"tree loaded after indexing",
       [](CBSPLight* b) {
         CBSPLight other;
         other.Roots.Add(HalfSpace());
         CDataContainer data;
         data.setRaw();
         other.SaveBsp(&data);
         const unsigned length = data.getLength();
         CDataReader reader;
         reader.setRaw();
         reader.get(data.getData(), (int)length);
         EXPECT_TRUE(b->LoadBsp(&reader));
       },
       false},
      {"tree put into Roots by hand", [](CBSPLight* b) { b->Roots.Add(HalfSpace()); }, false},
      {"freed and filled again by hand",
       [](CBSPLight* b) {
         b->Free();
         b->Roots.Add(HalfSpace());
       },
       false},
  };
  for (const Case& c : cases) {
    CBSPLight b;
    indexed(&b);
    ASSERT_NE(b.QueryIndex, nullptr);
    c.change(&b);
    EXPECT_EQ(b.Lighted(p), c.lit) << c.name;
    EXPECT_EQ(b.Lighted(p), lbsp_literal::Lighted(b, p)) << c.name;
  }

  // Copies share the index and keep it when the source grows; freeing a copy
  // leaves the source's index and trees.
  CBSPLight src;
  indexed(&src);
  CBSPLight copy;
  copy.Duplicate(&src);
  EXPECT_EQ(copy.QueryIndex.get(), src.QueryIndex.get());
  src.Roots.Add(nullptr);
  src.QueryIndex.reset();
  EXPECT_NE(copy.QueryIndex, nullptr);
  const CVector under{0.1f, 0.1f, -10};
  EXPECT_EQ(copy.Lighted(under), lbsp_literal::Lighted(copy, under));
  EXPECT_FALSE(copy.Lighted(under));
  copy.Free();
  EXPECT_EQ(copy.QueryIndex, nullptr);
  EXPECT_FALSE(src.Lighted(under));

  // Without a finite light or direction, or without any known tree box for the
  // day light, nothing is indexed.
  CBSPLight none;
  indexed(&none);
  none.IndexPointLight(CVector{NAN, 0, 0});
  EXPECT_EQ(none.QueryIndex, nullptr);
  none.IndexDayLight(CVector{0, 0, 0});
  EXPECT_EQ(none.QueryIndex, nullptr);
  CBSPLight loaded;
  loaded.Roots.Add(HalfSpace());
  loaded.Extents.push_back(CBSPLightExtent{{0, 0, 0}, {0, 0, 0}, false});
  loaded.IndexDayLight(CVector{0, 0, -1});
  EXPECT_EQ(loaded.QueryIndex, nullptr);
  loaded.Extents[0] = CBSPLightExtent{{-1e30f, 0, 0}, {1e30f, 1, 1}, true};
  loaded.IndexDayLight(CVector{0, 0, -1});
  EXPECT_EQ(loaded.QueryIndex, nullptr);
  loaded.Extents[0] = CBSPLightExtent{{-10, -10, -10}, {10, 10, 10}, true};
  loaded.IndexDayLight(CVector{0, 0, -1});
  EXPECT_NE(loaded.QueryIndex, nullptr);
  EXPECT_FALSE(loaded.Lighted(CVector{6, 0, 0}));
  EXPECT_TRUE(loaded.Lighted(CVector{4, 0, 0}));
}

TEST(LightBspIndex, ThreadsOnOneIndexedSetAndOnCopiesMatchOneThread) {
  TreeSet s;
  BuildSet(POINT_PATCHES, 21, &s);
  ASSERT_NE(s.bsp.QueryIndex, nullptr);
  const std::vector<CVector> pts = Points(s.bsp, s.light, s.day, 22, 20000);
  std::vector<char> one(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) one[i] = lbsp_literal::Lighted(s.bsp, pts[i]);
  std::vector<CBSPLight> copies(8);
  for (CBSPLight& c : copies) c.Duplicate(&s.bsp);
  for (bool onCopies : {false, true}) {
    std::vector<std::vector<char>> got(8, std::vector<char>(pts.size()));
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
      threads.emplace_back([&, k] {
        const CBSPLight& b = onCopies ? copies[k] : s.bsp;
        for (size_t i = 0; i < pts.size(); ++i) got[k][i] = b.Lighted(pts[(i + k * 131) % pts.size()]);
      });
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < 8; ++k)
      for (size_t i = 0; i < pts.size(); ++i) ASSERT_EQ(got[k][i], one[(i + k * 131) % pts.size()]) << k << onCopies;
  }
}

}  // namespace lightbsp_index_test
