// Reference baking: the chart count and shape of known targets, the colours
// seen through the new mapping, the culling box, the height map and its byte
// range, the halving of large atlases, one vertex a chart at shared corners,
// the same images on any number of workers, and the refusals.
#include "modelling/transfer/bakeref.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace bakeref_test {

// A flat square of side s at height y in the x-z plane, facing +y, mapped
// (x, z) -> ((x - x0) / s, (z - z0) / s), texture slot nT.
void Square(CObject3D& o, float x0, float z0, float s, float y, short nT) {
  Build(o, {{x0, y, z0}, {x0 + s, y, z0}, {x0 + s, y, z0 + s}, {x0, y, z0 + s}}, {{0, 1, 2}, {0, 2, 3}});
  if (o.Faces[0].Norm.y < 0) {
    Build(o, {{x0, y, z0}, {x0 + s, y, z0}, {x0 + s, y, z0 + s}, {x0, y, z0 + s}}, {{0, 2, 1}, {0, 3, 2}});
  }
  for (int i = 0; i < o.nVertices; ++i) {
    CVertex& v = o.Vertices[i];
    v.Map.Init((v.Stok.x - x0) / s, (v.Stok.z - z0) / s);
  }
  for (int i = 0; i < o.nFaces; ++i) {
    CFace& f = o.Faces[i];
    f.mp0 = o.Vertices[f.v0].Map, f.mp1 = o.Vertices[f.v1].Map, f.mp2 = o.Vertices[f.v2].Map;
    f.nT = nT;
  }
}

// A smooth RGBA gradient: texel (x, y) = (4x, 4y, 128, 255) on 64 x 64.
struct Gradient {
  std::vector<unsigned char> px;
  TexturePixels t;
  Gradient() : px(64 * 64 * 4) {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        unsigned char* p = &px[(y * 64 + x) * 4];
        p[0] = (unsigned char)(4 * x), p[1] = (unsigned char)(4 * y), p[2] = 128, p[3] = 255;
      }
    t = TexturePixels{px.data(), 64, 64};
  }
};

// A plain opaque colour on 8 x 8.
struct Plain {
  std::vector<unsigned char> px;
  Plain(unsigned char r, unsigned char g, unsigned char b) : px(8 * 8 * 4) {
    for (int i = 0; i < 64; ++i) px[4 * i] = r, px[4 * i + 1] = g, px[4 * i + 2] = b, px[4 * i + 3] = 255;
  }
  TexturePixels View() { return TexturePixels{px.data(), 8, 8}; }
};

const unsigned char* AtlasTexel(const BakedAtlas& a, float u, float v) {
  int x = (int)(u * a.Width), y = (int)(v * a.Height);
  x = x < 0 ? 0 : x >= a.Width ? a.Width - 1 : x;
  y = y < 0 ? 0 : y >= a.Height ? a.Height - 1 : y;
  return a.Pixels + ((size_t)y * a.Width + x) * 4;
}

// The atlas pair of a chart-local pair.
CVector2 Place(const TexCooRecord& r, CVector2 p) {
  if (r.turned) return CVector2{{r.x + p.y * r.w}, {r.y + p.x * r.h}};
  return CVector2{{r.x + p.x * r.w}, {r.y + p.y * r.h}};
}

TEST(BakeFromReference, ChartsOfKnownTargets) {
  Gradient g;
  Obj ref;
  Square(ref, -2, -2, 4, 0, 0);
  struct Case {
    const char* name;
    int kind;  // 0 square, 1 cube
    int charts;
  } cases[] = {{"flat square", 0, 1}, {"cube", 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj t;
    if (c.kind == 0) Square(t, -1, -1, 2, 0, 0);
    else BuildCubeOutward(t, -1, 1);
    BakedAtlas a;
    ASSERT_EQ(BakeFromReference(&t, &ref, &g.t, 1, false, 2, &a), BAKE_OK);
    EXPECT_EQ(a.Charts, c.charts);
    ASSERT_EQ((int)a.Placements.size(), c.charts);
    // Square sides give square chart images.
    for (const TexCooRecord& r : a.Placements) EXPECT_EQ(lroundf(r.w * a.Width), lroundf(r.h * a.Height));
    for (int i = 0; i < t.nFaces; ++i) EXPECT_GE(a.Chart[i], 0);
  }
}

// The budget is 2 sqrt(64 x 64) = 128; a square of side 2 spans 2 / (2 sqrt 2)
// of the diagonal: (int)(0.70711^1.17 x 128 + 1) = 86 (python3: 86.34).
TEST(BakeFromReference, ChartSideFollowsTheBudget) {
  Gradient g;
  Obj ref, t;
  Square(ref, -1, -1, 2, 0, 0);
  Square(t, -1, -1, 2, 0, 0);
  EXPECT_EQ(BakeTexelBudget(&ref, &g.t, 1), 128);
  EXPECT_EQ(BakeTexelBudget(&ref, nullptr, 0), 0);
  BakedAtlas a;
  ASSERT_EQ(BakeFromReference(&t, &ref, &g.t, 1, false, 1, &a), BAKE_OK);
  EXPECT_EQ(lroundf(a.Placements[0].w * a.Width), 86);
}

// Through the new mapping the atlas shows the reference's colour at the same
// place: 1,000 seeded points two texels clear of the chart's border.
TEST(BakeFromReference, AtlasShowsTheReferenceThroughTheNewMapping) {
  Gradient g;
  Obj ref, t;
  Square(ref, -1, -1, 2, 0, 0);
  Square(t, -1, -1, 2, 0, 0);
  BakedAtlas a;
  ASSERT_EQ(BakeFromReference(&t, &ref, &g.t, 1, false, 3, &a), BAKE_OK);
  ASSERT_EQ(a.Charts, 1);
  ApplyBakedAtlas(&t, a, 5, false);
  const TexCooRecord& r = a.Placements[0];
  const int side = lroundf(r.w * a.Width);
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  int checked = 0;
  while (checked < 1000) {
    const int f = (int)(rng() % 2);
    float w1 = unit(rng), w2 = unit(rng);
    if (w1 + w2 > 1.0f) w1 = 1.0f - w1, w2 = 1.0f - w2;
    const float w0 = 1.0f - w1 - w2;
    const CFace& face = t.Faces[f];
    CVector2 local = a.Pairs[3 * f] * w0 + a.Pairs[3 * f + 1] * w1 + a.Pairs[3 * f + 2] * w2;
    if (local.x * side < 2 || local.y * side < 2 || local.x * side > side - 2 || local.y * side > side - 2) continue;
    const CVector p = t.Vertices[face.v0].Stok * w0 + t.Vertices[face.v1].Stok * w1 + t.Vertices[face.v2].Stok * w2;
    // The reference's mapping at p and its gradient colour.
    const float u = (p.x + 1) / 2, v = (p.z + 1) / 2;
    const float want[3] = {u * 64 * 4 - 2, v * 64 * 4 - 2, 128};
    const CVector2 m = t.Vertices[face.v0].Map * w0 + t.Vertices[face.v1].Map * w1 + t.Vertices[face.v2].Map * w2;
    EXPECT_EQ(face.nT, 5);
    const unsigned char* got = AtlasTexel(a, m.x, m.y);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 8.0f) << "channel " << k << " at " << u << ", " << v;
    EXPECT_EQ(got[3], 255);
    ++checked;
  }
}

// Reference faces within 1.5 box sizes in front of the chart are drawn (and
// hide the face behind them); further out they are culled. Faces of an empty
// slot are not drawn: their texels stay transparent black.
TEST(BakeFromReference, CullingBoxAndEmptySlots) {
  Plain red(255, 0, 0), green(0, 255, 0);
  TexturePixels slots[3] = {red.View(), green.View(), TexturePixels{nullptr, 0, 0}};
  Obj t;
  Square(t, -1, -1, 2, 0, 0);
  // The chart's box is 0.04 r deep (r = the radius, sqrt 2): 1.5 sizes is 0.085.
  struct Case {
    const char* name;
    float height;
    short overhang;
    short base;
    unsigned char want[4];
  } cases[] = {
      {"overhang inside the box", 0.06f, 1, 0, {0, 255, 0, 255}},
      {"overhang past the box", 0.3f, 1, 0, {255, 0, 0, 255}},
      {"empty slot", 0.06f, 2, 2, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj base, over, ref;
    Square(base, -1, -1, 2, 0, c.base);
    Square(over, -1, -1, 2, c.height, c.overhang);
    // The overhang comes first: drawn later, a nearer face is averaged with
    // the colour already there.
    Build(ref, {over.Vertices[0].Stok, over.Vertices[1].Stok, over.Vertices[2].Stok, over.Vertices[3].Stok,
                base.Vertices[0].Stok, base.Vertices[1].Stok, base.Vertices[2].Stok, base.Vertices[3].Stok},
          {{over.Faces[0].v0, over.Faces[0].v1, over.Faces[0].v2}, {over.Faces[1].v0, over.Faces[1].v1, over.Faces[1].v2},
           {4 + base.Faces[0].v0, 4 + base.Faces[0].v1, 4 + base.Faces[0].v2},
           {4 + base.Faces[1].v0, 4 + base.Faces[1].v1, 4 + base.Faces[1].v2}});
    for (int i = 0; i < 4; ++i) {
      CFace& f = ref.Faces[i];
      const CFace& src = i < 2 ? over.Faces[i] : base.Faces[i - 2];
      f.mp0 = src.mp0, f.mp1 = src.mp1, f.mp2 = src.mp2, f.nT = src.nT;
    }
    BakedAtlas a;
    ASSERT_EQ(BakeFromReference(&t, &ref, slots, 3, false, 1, &a), BAKE_OK);
    const unsigned char* got = AtlasTexel(a, Place(a.Placements[0], CVector2{{0.5f}, {0.5f}}).x,
                                          Place(a.Placements[0], CVector2{{0.5f}, {0.5f}}).y);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got[k], c.want[k]) << "byte " << k;
  }
}

// The height atlas is made only when asked for.
TEST(BakeFromReference, HeightMapOnlyWhenAsked) {
  Plain red(255, 0, 0);
  TexturePixels slot = red.View();
  Obj t, ref;
  Square(t, -1, -1, 2, 0, 0);
  Square(ref, -2, -2, 4, -0.05f, 0);
  for (bool heights : {false, true}) {
    SCOPED_TRACE(heights);
    BakedAtlas a;
    ASSERT_EQ(BakeFromReference(&t, &ref, &slot, 1, heights, 1, &a), BAKE_OK);
    EXPECT_EQ(a.Heights != nullptr, heights);
  }
}

// Heights below 1 in size set the range; 1.0 itself is left out of it but is
// clamped to the top. The atlas is halved while above 16,384 a side, charts
// with a side of 2 or less never are.
TEST(BakePackCharts, HeightBytesAndHalving) {
  auto chart = [](int w, int h, const std::vector<float>& bumps) {
    Texs t;
    t.Width = w, t.Height = h;
    t.Pixels = (unsigned char*)calloc((size_t)w * h * 4, 1);
    if (!bumps.empty()) {
      t.Bump = (float*)malloc(bumps.size() * sizeof(float));
      memcpy(t.Bump, bumps.data(), bumps.size() * sizeof(float));
    }
    return t;
  };
  {
    std::vector<Texs> charts = {chart(4, 1, {-0.5f, 0.0f, 0.5f, 1.0f})};
    BakedAtlas a;
    ASSERT_EQ(BakePackCharts(charts, true, &a), BAKE_OK);
    ASSERT_NE(a.Heights, nullptr);
    const TexCooRecord& r = a.Placements[0];
    const int x = lroundf(r.x * a.Width), y = lroundf(r.y * a.Height);
    std::vector<int> got;
    for (int k = 0; k < 4; ++k) got.push_back(r.turned ? a.Heights[(size_t)(y + k) * a.Width + x]
                                                       : a.Heights[(size_t)y * a.Width + x + k]);
    EXPECT_EQ(got, (std::vector<int>{0, 127, 255, 255}));
  }
  struct Case {
    const char* name;
    int w, h;
    BakeResult result;
    int side;  // the chart's longer side in the atlas
  } cases[] = {
      {"fits", 16000, 3, BAKE_OK, 16000},
      {"halved once", 20000, 3, BAKE_OK, 10000},
      {"side of 2 never halved", 20000, 2, BAKE_ATLAS_TOO_LARGE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Texs> charts = {chart(c.w, c.h, {})};
    BakedAtlas a;
    ASSERT_EQ(BakePackCharts(charts, false, &a), c.result);
    EXPECT_TRUE(charts.empty());
    if (c.result != BAKE_OK) continue;
    const TexCooRecord& r = a.Placements[0];
    EXPECT_EQ(std::max(lroundf(r.w * a.Width), lroundf(r.h * a.Height)), c.side);
  }
}

// Shared corners: after the mapping is written every corner's vertex holds
// its local pair placed in its own face's chart rectangle (unwrapped: the
// cube has local pairs of exactly 1). In the tetrahedron faces 0 and 2 (two
// charts) meet at vertex 0 with equal local pairs.
TEST(BakeFromReference, SharedCornersSplitPerChart) {
  Gradient g;
  Obj ref;
  Square(ref, -2, -2, 4, 0, 0);
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind ? "tetrahedron" : "cube");
    Obj t;
    if (kind == 0) BuildCubeOutward(t, -1, 1);
    else Build(t, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}});
    BakedAtlas a;
    ASSERT_EQ(BakeFromReference(&t, &ref, &g.t, 1, false, 2, &a), BAKE_OK);
    ASSERT_EQ(a.Charts, kind ? 4 : 6);
    ApplyBakedAtlas(&t, a, 7, false);
    for (int i = 0; i < t.nFaces; ++i) {
      const CFace& f = t.Faces[i];
      EXPECT_EQ(f.nT, 7);
      const TexCooRecord& r = a.Placements[a.Chart[i]];
      const int corners[3] = {f.v0, f.v1, f.v2};
      for (int c = 0; c < 3; ++c) {
        const CVector2 m = t.Vertices[corners[c]].Map, want = Place(r, a.Pairs[3 * i + c]);
        EXPECT_NEAR(m.x, want.x, 1e-5f) << "face " << i << " corner " << c;
        EXPECT_NEAR(m.y, want.y, 1e-5f) << "face " << i << " corner " << c;
      }
    }
  }
}

// The same atlas and heights with 1, 2 and 8 workers.
TEST(BakeFromReference, ThreadsGiveTheSameImages) {
  Gradient g;
  Obj t, ref;
  std::vector<CVector> p;
  std::vector<Tri> tris;
  GridMesh(12, p, tris, 0.25f);
  // A wavy sheet: many charts of different sizes.
  for (CVector& q : p) q.y = 0.4f * sinf(q.x * 2.1f) * cosf(q.z * 1.7f);
  Build(t, p, tris);
  for (int i = 0; i < t.nFaces; ++i)
    if (t.Faces[i].Norm.y < 0) t.Faces[i].Norm = t.Faces[i].Norm * -1.0f;
  Square(ref, -1, -1, 5, 0.1f, 0);
  std::vector<unsigned char> first, firstHeights;
  for (int workers : {1, 2, 8}) {
    SCOPED_TRACE(workers);
    BakedAtlas a;
    ASSERT_EQ(BakeFromReference(&t, &ref, &g.t, 1, true, workers, &a), BAKE_OK);
    ASSERT_GT(a.Charts, 3);
    std::vector<unsigned char> px(a.Pixels, a.Pixels + (size_t)a.Width * a.Height * 4);
    std::vector<unsigned char> hs(a.Heights, a.Heights + (size_t)a.Width * a.Height);
    if (first.empty()) {
      first = px, firstHeights = hs;
      continue;
    }
    EXPECT_TRUE(px == first);
    EXPECT_TRUE(hs == firstHeights);
  }
}

TEST(BakeFromReference, Refusals) {
  Gradient g;
  Obj ref, bad, none, many;
  Square(ref, -1, -1, 2, 0, 0);
  Square(bad, -1, -1, 2, 0, 0);
  bad.Faces[1].v2 = 9;
  none.Init(3, 0);
  // 32,768 separate triangles: one chart each.
  std::vector<CVector> p;
  std::vector<Tri> tris;
  for (int i = 0; i < 32768; ++i) {
    const float x = 2.0f * (float)(i % 256), z = 2.0f * (float)(i / 256);
    p.push_back({x, 0, z}), p.push_back({x + 1, 0, z}), p.push_back({x, 0, z + 1});
    tris.push_back({3 * i, 3 * i + 1, 3 * i + 2});
  }
  Build(many, p, tris);
  struct Case {
    const char* name;
    CObject3D* target;
    CObject3D* reference;
    BakeResult want;
  } cases[] = {
      {"corner outside", &bad, &ref, BAKE_BAD_OBJECT},
      {"reference corner outside", &ref, &bad, BAKE_BAD_OBJECT},
      {"null reference", &ref, nullptr, BAKE_BAD_OBJECT},
      {"no face", &none, &ref, BAKE_NO_CHART},
      {"too many charts", &many, &ref, BAKE_TOO_MANY_CHARTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BakedAtlas a;
    EXPECT_EQ(BakeFromReference(c.target, c.reference, &g.t, 1, true, 2, &a), c.want);
    EXPECT_EQ(a.Pixels, nullptr);
  }
}

}  // namespace bakeref_test
