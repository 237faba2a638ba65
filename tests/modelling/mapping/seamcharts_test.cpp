// Seam charts: charting of welded and unwelded cubes by threshold and by
// coincident vertices, a fill deeper than any call stack, the checker tiles
// and their places in the atlas and in texcoo, empty tiles, groups, the
// upright form, the mapping repeat and refused objects.
#include "modelling/mapping/seamcharts.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "mesh_helpers.h"
#include "modelling/atlas/texcoo.h"
#include "modelling/mapping/charts.h"  // Required for: IsPlanarFaces()

namespace seamcharts_test {

// The cube [0, 2]^3 with every side on vertices of its own (24 vertices).
void ScUnwelded(Obj& o) {
  Obj w;
  BuildCube02(w);
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int s = 0; s < 6; ++s) {
    const CFace& a = w.Faces[2 * s];
    const CFace& b = w.Faces[2 * s + 1];
    // The side's two triangles on four vertices of their own.
    int own[8];
    for (int& k : own) k = -1;
    for (const CFace* f : {&a, &b})
      for (int k : {f->v0, f->v1, f->v2})
        if (own[k] < 0) own[k] = (int)p.size(), p.push_back(w.Vertices[k].Stok);
    t.push_back({own[a.v0], own[a.v1], own[a.v2]});
    t.push_back({own[b.v0], own[b.v1], own[b.v2]});
  }
  Build(o, p, t);
}

std::vector<int> Tags(const CObject3D& o) {
  std::vector<int> r;
  for (int i = 0; i < o.nFaces; ++i) r.push_back(o.Faces[i].tag);
  return r;
}

TEST(SeamCharting, ChartsOfCubesByThresholdAndNeighbours) {
  const struct {
    bool welded;
    float thr;
    bool near;
    int charts;
  } rows[] = {
      {true, 0.5f, false, 6},     // sides meet at a dot product of 0
      {true, -0.01f, false, 1},   // nothing stops the fill
      {false, -0.01f, false, 6},  // no side has a neighbour on another
      {false, -0.01f, true, 1},   // coincident corners join them
      {true, 1.5f, false, 12},    // above n . n: every seed alone
  };
  for (const auto& r : rows) {
    Obj o;
    if (r.welded)
      BuildCube02(o);
    else
      ScUnwelded(o);
    SeamCharts charts;
    EXPECT_EQ(SeamCharting(&o, r.thr, r.near, &charts), r.charts) << r.thr;
    ASSERT_EQ(charts.count, r.charts);
    EXPECT_FLOAT_EQ(o.Radius, sqrtf(12.0f));
    // The lists hold each face once, under its tag, in index order.
    int listed = 0;
    for (int c = 1; c <= charts.count; ++c)
      for (int j = charts.first[c - 1]; j < charts.first[c]; ++j, ++listed) {
        EXPECT_EQ(o.Faces[charts.faces[j]].tag, c);
        if (j > charts.first[c - 1]) EXPECT_LT(charts.faces[j - 1], charts.faces[j]);
      }
    EXPECT_EQ(listed, o.nFaces);
    if (r.charts == 6)  // the six sides, each flat
      for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(charts.first[c] - charts.first[c - 1], 2);
        EXPECT_EQ(IsPlanarFaces(&o, charts.faces + charts.first[c - 1], 2), 1);
      }
  }
}

TEST(SeamCharting, FillRunsOnItsOwnStackAndSkipsBadNeighbours) {
  // 180,000 faces in one chart: far deeper than a recursive fill could go.
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(300, p, t);
  Build(o, p, t);
  SeamCharts charts;
  EXPECT_EQ(SeamCharting(&o, 0.5f, false, &charts), 1);
  // A neighbour index outside the faces is not followed.
  Obj s;
  Build(s, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 2, 1}});
  s.Faces[0].f01 = 7, s.Faces[0].f12 = -5, s.Faces[0].f20 = 0, s.Faces[0].tag = 0;
  TagCloseToCloseFacesXX(&s, 0, 0, 4, 0.5f);
  EXPECT_EQ(s.Faces[0].tag, 4);
}

TEST(SeamCharting, RefusedObjectsChangeNothing) {
  Obj o;
  BuildCube02(o);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 9;
  o.Faces[5].v2 = 8;
  SeamCharts charts;
  EXPECT_EQ(SeamCharting(&o, 0.5f, false, &charts), -1);
  EXPECT_EQ(GroupCharting(&o, &charts), -1);
  EXPECT_EQ(SeamCharting(nullptr, 0.5f, false, &charts), -1);
  EXPECT_EQ(Tags(o), std::vector<int>(12, 9));
  Obj empty;
  EXPECT_EQ(SeamCharting(&empty, 0.5f, false, &charts), 0);
  EXPECT_EQ(GroupCharting(&empty, &charts), 0);
}

// Checks the atlas against texcoo: every tile's texels are the checker of the
// colours that rand() gave its chart after srand(seed), and every corner pair
// of a chart, placed by its record, lies inside the record's rectangle.
void ExpectTiles(const CObject3D& o, const unsigned char* atlas, int aw, int ah, int charts, unsigned seed) {
  srand(seed);
  for (int e = 0; e < charts; ++e) {
    const int r = rand(), g = rand(), b = rand();
    const int base[3] = {r % 155 + 100, g % 155 + 100, b % 155 + 100};
    const TexCooRecord& t = texcoo[e];
    const int x = lroundf(t.x * aw), y = lroundf(t.y * ah), w = lroundf(t.w * aw), h = lroundf(t.h * ah);
    ASSERT_LE(x + w, aw);
    ASSERT_LE(y + h, ah);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        // Tile coordinates of the texel; a turned tile runs down the atlas.
        const int tx = t.turned ? j : i, ty = t.turned ? i : j;
        const bool dark = ((tx >> 3) & 1) == ((ty >> 3) & 1);
        const unsigned char* p = atlas + 4 * ((size_t)(y + j) * aw + x + i);
        for (int k = 0; k < 3; ++k) ASSERT_EQ(p[k], dark ? (int)(base[k] * 0.7692308f) : base[k]) << e;
        ASSERT_EQ(p[3], 255);
      }
  }
  for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].nT, o.Faces[i].tag - 1);
}

TEST(SeamAtlasImage, CheckerTilesPackedWithTheirRecords) {
  for (bool cylinder : {false, true}) {
    Obj o;
    if (cylinder)
      o.Cylindre(4, 2, 16);
    else
      BuildCube02(o);
    o.CalculateNormals(-1);
    SeamCharts charts;
    const int n = SeamCharting(&o, 0.5f, false, &charts);
    ASSERT_GT(n, 0);
    srand(77);
    int aw = 0, ah = 0;
    unsigned char* atlas = SeamChartAtlas(&o, charts, &aw, &ah);
    ASSERT_NE(atlas, nullptr);
    ExpectTiles(o, atlas, aw, ah, n, 77);
    // Texels outside every tile stay 0.
    std::vector<char> covered((size_t)aw * ah, 0);
    int area = 0;
    for (int e = 0; e < n; ++e) {
      const TexCooRecord& t = texcoo[e];
      const int x = lroundf(t.x * aw), y = lroundf(t.y * ah), w = lroundf(t.w * aw), h = lroundf(t.h * ah);
      area += w * h;
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) covered[(size_t)(y + j) * aw + x + i]++;
    }
    int filled = 0;
    for (size_t i = 0; i < covered.size(); ++i) {
      EXPECT_LE(covered[i], 1) << "tiles overlap";
      if (!covered[i]) EXPECT_EQ(atlas[4 * i + 3], 0);
      filled += covered[i];
    }
    EXPECT_EQ(filled, area);
    if (!cylinder) {  // six 2 x 2 sides: 1024 / (4 R / 1) = 73, 64 after rounding
      for (int e = 0; e < 6; ++e) EXPECT_EQ(lroundf(texcoo[e].w * aw) * lroundf(texcoo[e].h * ah), 64 * 64);
    }
    // Vertex mapping follows the corner pairs, in the unit square.
    for (int i = 0; i < o.nVertices; ++i) {
      EXPECT_GE(o.Vertices[i].Map.u, 0.0f);
      EXPECT_LE(o.Vertices[i].Map.u, 1.0f);
    }
    free(atlas);
  }
}

TEST(SeamAtlasImage, ChartsTooSmallOrDegenerateGetEmptyTiles) {
  // A cube side of 2 and a far vertex raising the radius: 1024 / s under 16 for
  // the sides; a collapsed face has zero extents, an infinite scale.
  Obj o;
  BuildCube02(o);
  std::vector<CVector> p;
  for (int i = 0; i < o.nVertices; ++i) p.push_back(o.Vertices[i].Stok);
  p.push_back({500, 0, 0});
  p.push_back({500, 0, 0});
  p.push_back({500, 0, 0});
  std::vector<Tri> t;
  for (int i = 0; i < o.nFaces; ++i) t.push_back({o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2});
  t.push_back({8, 9, 10});
  Obj big;
  Build(big, p, t);
  big.Faces[12].Norm = CVector{0, 1, 0};
  SeamCharts charts;
  const int n = SeamCharting(&big, 0.5f, false, &charts);
  ASSERT_EQ(n, 7);
  int aw = 0, ah = 0;
  unsigned char* atlas = SeamChartAtlas(&big, charts, &aw, &ah);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(aw, 1);
  EXPECT_EQ(ah, 1);
  for (int e = 0; e < n; ++e) EXPECT_EQ(texcoo[e].w, 0.0f);
  EXPECT_EQ(big.Faces[12].nT, 6);  // still takes its record
  free(atlas);
}

TEST(SeamAtlasImage, NarrowChartKeepsItsLongSideInThePacking) {
  // A 20 x 0.2 strip and a 10 x 10 square apart in the plane y = 0 (R = 13,
  // k = 52): the strip's sides give 1024 / 5.2 = 196 and 1024 / 520 = 1, so a
  // 192 x 0 tile without texels; the square 1024 / 10.4 = 98, so 96 x 96.
  Obj o;
  Build(o, {{-10, 0, 0}, {10, 0, 0}, {10, 0, 0.2f}, {-10, 0, 0.2f}, {-5, 0, 2}, {5, 0, 2}, {5, 0, 12}, {-5, 0, 12}},
        {{0, 2, 1}, {0, 3, 2}, {4, 6, 5}, {4, 7, 6}});
  SeamCharts charts;
  ASSERT_EQ(SeamCharting(&o, 0.5f, false, &charts), 2);
  int aw = 0, ah = 0;
  unsigned char* atlas = SeamChartAtlas(&o, charts, &aw, &ah);
  ASSERT_NE(atlas, nullptr);
  const TexCooRecord &strip = texcoo[0], &square = texcoo[1];
  const long sw = lroundf(strip.w * aw), sh = lroundf(strip.h * ah);
  EXPECT_EQ(sw * sh, 0);
  EXPECT_EQ(sw + sh, 192);
  EXPECT_EQ(lroundf(square.w * aw), 96);
  EXPECT_EQ(lroundf(square.h * ah), 96);
  long opaque = 0;
  for (long i = 0; i < (long)aw * ah; ++i) opaque += atlas[4 * i + 3] == 255;
  EXPECT_EQ(opaque, 96 * 96);
  free(atlas);
}

TEST(SeamAtlasImage, GroupsAndUprightCharts) {
  // Two separate cubes: two groups of 32 x 32 tiles, the mapping untouched.
  Obj o, a;
  BuildCube02(o);
  BuildCube02(a);
  for (int i = 0; i < a.nVertices; ++i) a.Vertices[i].Stok.x += 5;
  o.Add(&a);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0.25f, 0.75f);
  SeamCharts groups;
  ASSERT_EQ(GroupCharting(&o, &groups), 2);
  srand(3);
  int aw = 0, ah = 0;
  unsigned char* atlas = GroupChartAtlas(&o, groups, &aw, &ah);
  ASSERT_NE(atlas, nullptr);
  ExpectTiles(o, atlas, aw, ah, 2, 3);
  for (int e = 0; e < 2; ++e) EXPECT_EQ(lroundf(texcoo[e].w * aw), 32);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].Map.u, 0.25f);
  free(atlas);

  // Upright charts: every chart in the unit square, texture numbers kept.
  Obj c;
  BuildCube02(c);
  for (int i = 0; i < c.nFaces; ++i) c.Faces[i].nT = 4;
  SeamCharts charts;
  ASSERT_EQ(SeamCharting(&c, 0.5f, false, &charts), 6);
  SeamChartsUpright(&c, charts);
  for (int i = 0; i < c.nFaces; ++i) {
    EXPECT_EQ(c.Faces[i].nT, 4);
    for (const CVector2* m : {&c.Faces[i].mp0, &c.Faces[i].mp1, &c.Faces[i].mp2}) {
      EXPECT_GT(m->u, 0.0f);
      EXPECT_LT(m->u, 1.0f);
      EXPECT_GT(m->v, 0.0f);
      EXPECT_LT(m->v, 1.0f);
    }
  }
  EXPECT_EQ(c.Modified, 1);
}

TEST(SeamAtlasImage, RewarpRepeatsEveryCPixels) {
  const struct {
    float in, out;
  } rows[] = {{0.5f, 0.0f}, {0.0f, 1.0f}, {0.3f, 0.4f}, {-0.05f, 0.6f}, {NAN, 0.0f}};
  Obj o;
  o.Init(5, 0);
  for (int i = 0; i < 5; ++i) o.Vertices[i].Map.Init(rows[i].in, 0.5f);
  RewarpMapping(&o, 32, 256, 64);  // u x 8, v x 2
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(o.Vertices[i].Map.u, rows[i].out, 1e-5f) << i;
    EXPECT_EQ(o.Vertices[i].Map.v, 0.0f);  // 0.5 x 2 = 1 wraps to 0
  }
  // No repeat, no size: only Modified.
  for (int c : {0, -4}) {
    o.Modified = 0;
    RewarpMapping(&o, c, 256, 64);
    EXPECT_EQ(o.Modified, 1);
    EXPECT_EQ(o.Vertices[2].Map.v, 0.0f);
    EXPECT_NEAR(o.Vertices[2].Map.u, 0.4f, 1e-5f);
  }
  RewarpMapping(&o, 32, 0, 64);
  EXPECT_NEAR(o.Vertices[2].Map.u, 0.4f, 1e-5f);
}

}  // namespace seamcharts_test
