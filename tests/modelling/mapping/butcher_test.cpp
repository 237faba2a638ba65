// The mapping butcher: face classes, the line drawing, a cube's six patches
// in the grid and in the six-direction layout, unconnected faces of one side,
// faces of no class and refusals.
#include "modelling/mapping/butcher.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "mesh_helpers.h"

namespace butcher_test {

struct BuRange {
  float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
};

// The mapping range of the vertices of the faces f0 .. f1 - 1.
BuRange BuRangeOf(const CObject3D& o, int f0, int f1) {
  BuRange r;
  for (int i = f0; i < f1; ++i) {
    const CFace& f = o.Faces[i];
    for (int v : {f.v0, f.v1, f.v2}) {
      const CVector2& m = o.Vertices[v].Map;
      r.u0 = fminf(r.u0, m.u), r.u1 = fmaxf(r.u1, m.u), r.v0 = fminf(r.v0, m.v), r.v1 = fmaxf(r.v1, m.v);
    }
  }
  return r;
}

void BuExpectTexel(const unsigned char* image, int w, int x, int y, int r, int g, int b, int a, const char* what) {
  const unsigned char* t = image + 4 * ((size_t)y * w + x);
  EXPECT_EQ(t[0], r) << what << " at " << x << ", " << y;
  EXPECT_EQ(t[1], g) << what;
  EXPECT_EQ(t[2], b) << what;
  EXPECT_EQ(t[3], a) << what;
}

struct BuChart {
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  ~BuChart() { free(pixels); }
};

}  // namespace butcher_test

using namespace butcher_test;

TEST(MappingButcher, FaceClasses) {
  const struct {
    CVector n;
    float t;
    int cls;
  } rows[] = {
      {{1, 1, 0}, 0.9f, 2},           // x and y pass: y wins
      {{1, 1, 1}, 0.9f, 3},           // all pass: z wins
      {{0.5f, 0.5f, 0.7071f}, 0.9f, 3},
      {{0, -1, 0}, 0.9f, -2},
      {{-1, 0.2f, 0.3f}, 0.9f, -1},
      {{0, 0, 0}, 0.9f, 0},           // no main axis
      {{0, 0, -0.0f}, 0.9f, 0},
      {{0.8f, 1, 0}, 1.3f, 0},        // none beats the others by 1.3
      {{0, 0, -1}, 0.9f, -3},
      {{1, 0, 0}, 0.9f, 1},
  };
  for (const auto& r : rows)
    EXPECT_EQ(ButcherClass(r.n, r.t, r.t, r.t), r.cls) << r.n.x << " " << r.n.y << " " << r.n.z;
}

TEST(MappingButcher, LinesFromTheUpperPointEndExcluded) {
  const struct {
    float a[2], b[2];
    std::vector<std::pair<int, int>> texels;
    const char* what;
  } rows[] = {
      {{0.25f, 0.125f}, {0.25f, 0.25f}, {{4, 2}, {4, 3}}, "vertical: one texel a row"},
      {{0.25f, 0.25f}, {0.25f, 0.125f}, {{4, 2}, {4, 3}}, "drawn from the upper point"},
      {{0, 0}, {0.25f, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, "horizontal"},
      {{0.25f, 0}, {0, 0.125f}, {{4, 0}, {3, 0}, {2, 1}, {1, 1}}, "shallow, right to left"},
      {{0, 0}, {0.125f, 0.25f}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}, "steep"},
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {}, "zero length"},
      {{-0.125f, 0.5f}, {0.125f, 0.5f}, {{0, 8}, {1, 8}}, "clipped at the left"},
      {{NAN, 0.5f}, {0.125f, 0.5f}, {}, "no number"},
      {{1e9f, 0.5f}, {0.125f, 0.5f}, {}, "far away"},
  };
  for (const auto& r : rows) {
    std::vector<unsigned char> image(16 * 16 * 4, 0);
    CVector2 a{{r.a[0]}, {r.a[1]}}, b{{r.b[0]}, {r.b[1]}};
    butcherline((char*)image.data(), 16, 16, a, b);
    std::vector<unsigned char> want(16 * 16 * 4, 0);
    for (const auto& t : r.texels)
      for (int c = 0; c < 4; ++c) want[4 * (t.second * 16 + t.first) + c] = 255;
    EXPECT_EQ(image, want) << r.what;
  }
}

TEST(MappingButcher, CubeGivesSixPatchesOnAThreeByThreeGrid) {
  // Sides in face order: -z, +z, -y, +y, -x, +x (two faces each, shared corners).
  Obj o;
  BuildCubeOutward(o, 0, 1);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag2 = 1;
  BuChart c;
  c.pixels = MappingButcherChart(&o, BUTCHER_CELLS, &c.w, &c.h);
  ASSERT_NE(c.pixels, nullptr);
  ASSERT_EQ(c.w, 4096);
  ASSERT_EQ(c.h, 4096);
  std::vector<int> owner(o.nVertices, -1);
  for (int i = 0; i < o.nFaces; ++i)
    for (int v : {o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2}) {
      EXPECT_TRUE(owner[v] < 0 || owner[v] == i / 2) << "vertex " << v << " shared by two sides";
      owner[v] = i / 2;
    }
  const int edges[4] = {0, 1365, 2730, 4096};
  const int sideClass[6] = {3, 3, 2, 2, 1, 1};
  const unsigned char colour[4][3] = {{0, 0, 0}, {180, 60, 60}, {60, 180, 60}, {60, 60, 180}};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const int col = k % 3, row = k / 3;
    const BuRange r = BuRangeOf(o, 2 * k, 2 * k + 2);
    EXPECT_FLOAT_EQ(r.u0 * 4096, edges[col]);
    EXPECT_FLOAT_EQ(r.u1 * 4096, edges[col + 1] - 1);
    EXPECT_FLOAT_EQ(r.v0 * 4096, edges[row]);
    EXPECT_FLOAT_EQ(r.v1 * 4096, edges[row + 1] - 1);
    const unsigned char* k3 = colour[sideClass[k]];
    BuExpectTexel(c.pixels, c.w, edges[col] + 10, edges[row] + 700, k3[0], k3[1], k3[2], 255, "cell");
    BuExpectTexel(c.pixels, c.w, edges[col], edges[row] + 700, 255, 255, 255, 255, "border edge");
  }
  BuExpectTexel(c.pixels, c.w, 100, 2900, 0, 0, 0, 0, "the third row holds no patch");
  for (int i = 0; i < o.nFaces; ++i) {
    EXPECT_EQ(o.Faces[i].tag, 0);
    EXPECT_EQ(o.Faces[i].tag2, 0);
  }
  EXPECT_EQ(o.Modified, 1);
}

TEST(MappingButcher, SixDirectionsShareTheirRegions) {
  Obj o;
  BuildCubeOutward(o, 0, 1);
  BuChart c;
  c.pixels = MappingButcherChart(&o, BUTCHER_SIX, &c.w, &c.h);
  ASSERT_NE(c.pixels, nullptr);
  ASSERT_EQ(c.w, 3072);
  ASSERT_EQ(c.h, 2048);
  // Side k in face order and its region's left and top and colour.
  const struct {
    int left, top;
    unsigned char r, g, b;
  } regions[6] = {{0, 0, 63, 63, 127},    {2048, 1024, 127, 127, 255}, {1024, 0, 63, 127, 63},
                  {1024, 1024, 127, 255, 127}, {2048, 0, 127, 63, 63}, {0, 1024, 255, 127, 127}};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const BuRange r = BuRangeOf(o, 2 * k, 2 * k + 2);
    EXPECT_FLOAT_EQ(r.u0 * 3072, regions[k].left);
    EXPECT_FLOAT_EQ(r.u1 * 3072, regions[k].left + 1023);
    EXPECT_FLOAT_EQ(r.v0 * 2048, regions[k].top);
    EXPECT_FLOAT_EQ(r.v1 * 2048, regions[k].top + 1023);
    BuExpectTexel(c.pixels, c.w, regions[k].left + 10, regions[k].top + 500, regions[k].r, regions[k].g, regions[k].b,
                  255, "region");
    BuExpectTexel(c.pixels, c.w, regions[k].left, regions[k].top + 500, 255, 255, 255, 255, "edge");
  }
}

TEST(MappingButcher, UnconnectedFacesOfOneSideAreTwoPatches) {
  // Two +z quads apart along x, and a face without a normal (class 0).
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}, {5, 5, 5}},
        {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {8, 4, 5}});
  for (int i = 0; i < 4; ++i) o.Faces[i].Norm = CVector{0, 0, 1};
  o.Faces[4].Norm = CVector{0, 0, 0};
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(-7, -8);
  o.SetMappingFacesFromVertices();
  {
    BuChart c;
    Obj copy;
    Build(copy, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}, {5, 5, 5}},
          {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {8, 4, 5}});
    for (int i = 0; i < 4; ++i) copy.Faces[i].Norm = CVector{0, 0, 1};
    copy.Faces[4].Norm = CVector{0, 0, 0};
    c.pixels = MappingButcherChart(&copy, BUTCHER_CELLS, &c.w, &c.h);
    ASSERT_NE(c.pixels, nullptr);
    // P = 3 gives a 2 x 2 grid: patch 1 at (0, 0), patch 2 at (2048, 0).
    EXPECT_FLOAT_EQ(BuRangeOf(copy, 0, 2).u0 * 4096, 0);
    EXPECT_FLOAT_EQ(BuRangeOf(copy, 2, 4).u0 * 4096, 2048);
    EXPECT_FLOAT_EQ(BuRangeOf(copy, 2, 4).v1 * 4096, 2047);
  }
  BuChart c;
  c.pixels = MappingButcherChart(&o, BUTCHER_SIX, &c.w, &c.h);
  ASSERT_NE(c.pixels, nullptr);
  // Both in the +z region, placed by their projected x over the class's 0..3.
  const BuRange a = BuRangeOf(o, 0, 2), b = BuRangeOf(o, 2, 4);
  EXPECT_FLOAT_EQ(a.u0 * 3072, 2048);
  EXPECT_FLOAT_EQ(a.u1 * 3072, 2048 + 1023.0f / 3);
  EXPECT_FLOAT_EQ(b.u0 * 3072, 2048 + 2 * 1023.0f / 3);
  EXPECT_FLOAT_EQ(b.u1 * 3072, 2048 + 1023);
  EXPECT_FLOAT_EQ(a.v0 * 2048, 1024);
  // The class-0 face keeps its corner mapping; its shared corners follow the
  // patch only where its own mapping says so.
  EXPECT_EQ(o.Faces[4].mp0.u, -7);
  EXPECT_EQ(o.Vertices[o.Faces[4].v0].Map.u, -7);
  EXPECT_EQ(o.Vertices[o.Faces[4].v1].Map.u, -7);
  EXPECT_NE(o.Faces[4].v1, o.Faces[2].v0) << "the corner shared with a patch was split";
}

TEST(MappingButcher, RefusesBrokenObjects) {
  int w = 1, h = 1;
  EXPECT_EQ(MappingButcherChart(nullptr, BUTCHER_CELLS, &w, &h), nullptr);
  Obj o;
  BuildCubeOutward(o, 0, 1);
  o.Faces[3].v1 = -2;
  o.Modified = 0;
  o.Faces[0].tag2 = 1;
  EXPECT_EQ(MappingButcherChart(&o, BUTCHER_SIX, &w, &h), nullptr);
  EXPECT_EQ(o.nVertices, 8);
  EXPECT_EQ(o.Faces[0].tag2, 1);
  EXPECT_EQ(o.Modified, 0);
  EXPECT_EQ(w, 1);

  // No patch at all: an empty chart all the same.
  Obj flat;
  Build(flat, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  flat.Faces[0].Norm = CVector{0, 0, 0};
  BuChart c;
  c.pixels = MappingButcherChart(&flat, BUTCHER_CELLS, &c.w, &c.h);
  ASSERT_NE(c.pixels, nullptr);
  BuExpectTexel(c.pixels, c.w, 2000, 2000, 0, 0, 0, 0, "empty");
}

TEST(MappingButcher, OutlandishPositionsStayInsideTheChart) {
  // A patch with a vertex at infinity, one with a NaN corner, one 1e30 wide:
  // the chart is made without a write outside it and every tag ends 0.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {INFINITY, 1, 0}, {0, 0, 5}, {NAN, 0, 5}, {0, 1, 5}, {0, 0, 9}, {1e30f, 0, 9}, {0, 1, 9}},
        {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
  for (int i = 0; i < 3; ++i) o.Faces[i].Norm = CVector{0, 0, 1};
  for (int layout : {BUTCHER_CELLS, BUTCHER_SIX}) {
    BuChart c;
    c.pixels = MappingButcherChart(&o, layout, &c.w, &c.h);
    ASSERT_NE(c.pixels, nullptr);
    for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag, 0);
  }
}
