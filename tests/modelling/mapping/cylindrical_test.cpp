// Oriented wrap-around mappings: the axis each form chooses, the seam fix and
// the rescale into 0..1, kept u, the bands of the box chain, vertices no box
// covers, the boxes shown, selections, flat and refused objects, and modulo.
#include "modelling/mapping/cylindrical.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/object/physicobject.h"
#include "mesh_helpers.h"
#include "modelling/hooks.h"

namespace cylindrical_test {

enum CyAxis { CY_X, CY_Y };

// An open welded tube about the x or y axis through the origin, of the given
// radius and length, segments around and rows along, radial normals.
void CyTube(CObject3D& o, CyAxis along, float radius, float length, int segments, int rows) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int r = 0; r <= rows; ++r)
    for (int s = 0; s < segments; ++s) {
      const float a = 6.2831853f * s / segments, h = -length / 2 + length * r / rows;
      const float c = radius * cosf(a), d = radius * sinf(a);
      p.push_back(along == CY_Y ? CVector{c, h, d} : CVector{h, c, d});
    }
  for (int r = 0; r < rows; ++r)
    for (int s = 0; s < segments; ++s) {
      const int a = r * segments + s, b = r * segments + (s + 1) % segments;
      t.push_back({a, b, a + segments});
      t.push_back({b, b + segments, a + segments});
    }
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) {
    CVector n = o.Vertices[i].Stok;
    if (along == CY_Y)
      n.y = 0;
    else
      n.x = 0;
    n.Normalise();
    o.Vertices[i].Norm = n;
  }
}

// A square bar along x from -4 to 4 (half width 0.25) in 32 segments, with
// an unused vertex far along x at the end.
void CyBar(CObject3D& o) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  const float c[4][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.25f, 0.25f}, {-0.25f, 0.25f}};
  for (int r = 0; r <= 32; ++r)
    for (int s = 0; s < 4; ++s) p.push_back({-4 + 0.25f * r, c[s][0], c[s][1]});
  for (int r = 0; r < 32; ++r)
    for (int s = 0; s < 4; ++s) {
      const int a = 4 * r + s, b = 4 * r + (s + 1) % 4;
      t.push_back({a, b, a + 4});
      t.push_back({b, b + 4, a + 4});
    }
  p.push_back({100, 0, 0});
  Build(o, p, t);
}

// The corners of every face: u and v within 0..1 and u within spread.
void CyExpectFacesWithin(const CObject3D& o, float spread) {
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& t = o.Faces[f];
    const CVector2 m[3] = {t.mp0, t.mp1, t.mp2};
    float lo = 10, hi = -10;
    for (const CVector2& c : m) {
      EXPECT_GE(c.u, 0) << "face " << f;
      EXPECT_LE(c.u, 1) << "face " << f;
      EXPECT_GE(c.v, 0) << "face " << f;
      EXPECT_LE(c.v, 1) << "face " << f;
      lo = fminf(lo, c.u), hi = fmaxf(hi, c.u);
    }
    EXPECT_LE(hi - lo, spread) << "face " << f;
  }
}

// The v of every face corner against the corner's coordinate h: (h - lo) / (hi - lo),
// or its reverse when reversed.
void CyExpectVAlong(const CObject3D& o, float (*h)(const CVector&), float lo, float hi, bool reversed) {
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& t = o.Faces[f];
    const int c[3] = {t.v0, t.v1, t.v2};
    const CVector2 m[3] = {t.mp0, t.mp1, t.mp2};
    for (int k = 0; k < 3; ++k) {
      const float v = (h(o.Vertices[c[k]].Stok) - lo) / (hi - lo);
      EXPECT_NEAR(m[k].v, reversed ? 1 - v : v, 1e-4f) << "face " << f;
      EXPECT_EQ(o.Vertices[c[k]].Map.v, m[k].v) << "vertex mapping copied";
    }
  }
}

float CyX(const CVector& p) { return p.x; }
float CyY(const CVector& p) { return p.y; }

// The boxes shown, by slot.
struct CyShown {
  int slot;
  bool box;
};
std::vector<CyShown> cyShown;
void CyRecord(int slot, CObject3D*, CPOB* box) { cyShown.push_back({slot, box != nullptr}); }

class CyHook : public ::testing::Test {
 protected:
  void SetUp() override {
    cyShown.clear();
    ModellingShowBoxHook = CyRecord;
  }
  void TearDown() override { ModellingShowBoxHook = nullptr; }
};

}  // namespace cylindrical_test

using namespace cylindrical_test;

TEST(CylMapping, ExtentFormsFollowTheLongAxis) {
  const struct {
    const char* name;
    bool (*map)(CObject3D*);
    CyAxis along;
  } rows[] = {
      {"box, y", OrientedBox, CY_Y},
      {"box, x", OrientedBox, CY_X},
      {"normals, y", OrientedNorms, CY_Y},
      {"normals, x", OrientedNorms, CY_X},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Obj o;
    CyTube(o, row.along, 0.2f, 4, 16, 4);
    ASSERT_TRUE(row.map(&o));
    EXPECT_EQ(o.Modified, 1);
    // One segment is 1/16 of a turn: every face, the seam's too, spans about that.
    CyExpectFacesWithin(o, 0.1f);
    CyExpectVAlong(o, row.along == CY_Y ? CyY : CyX, -2, 2, false);
  }
}

TEST(CylMapping, ExtentTiesTakeTheFirstAxis) {
  Obj o;
  // A square plate in x, y: x and y tie, x is taken.
  Build(o, {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}, {{0, 2, 1}, {1, 2, 3}});
  ASSERT_TRUE(OrientedBox(&o));
  CyExpectVAlong(o, CyX, -1, 1, false);
}

TEST(CylMapping, CylinderAboutTheBoxAxis) {
  Obj o;
  CyTube(o, CY_Y, 0.2f, 4, 16, 4);
  ASSERT_TRUE(OrientedCyl(&o, false));
  CyExpectFacesWithin(o, 0.1f);
  const bool reversed = o.Faces[0].mp0.v > 0.5f;  // the box axis may point either way
  CyExpectVAlong(o, CyY, -2, 2, reversed);
}

TEST(CylMapping, ControlKeepsUAndReplacesV) {
  Obj o;
  CyTube(o, CY_X, 0.2f, 4, 16, 4);
  // u from 0.25 to 0.75 along the tube, v anything.
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0.25f + 0.5f * (o.Vertices[i].Stok.x + 2) / 4, 9);
  ASSERT_TRUE(OrientedCyl(&o, true));
  for (int i = 0; i < o.nVertices; ++i) {
    EXPECT_NEAR(o.Vertices[i].Map.u, (o.Vertices[i].Stok.x + 2) / 4, 1e-5f) << "kept, rescaled";
    EXPECT_LE(o.Vertices[i].Map.v, 1);
  }
}

TEST(CylMapping, SeamCornersGainOneBeforeTheRescale) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
  const float u[3] = {0.95f, 0.05f, 0.0f};
  for (int i = 0; i < 3; ++i) o.Vertices[i].Map.Init(u[i], 0);
  ASSERT_TRUE(OrientedCyl(&o, true));
  // 0.95, 1.05 and 1.0, rescaled over 0.95..1.05.
  EXPECT_NEAR(o.Faces[0].mp0.u, 0, 1e-5f);
  EXPECT_NEAR(o.Faces[0].mp1.u, 1, 1e-5f);
  EXPECT_NEAR(o.Faces[0].mp2.u, 0.5f, 1e-5f);
}

TEST(CylMapping, SelectedFacesOnlyAndUnmarkedKeepTheirMapping) {
  Obj o;
  CyTube(o, CY_Y, 0.2f, 4, 16, 4);
  const int n = o.nVertices, m = o.nFaces;
  // A second tube, apart, not selected.
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i < n; ++i) p.push_back(o.Vertices[i].Stok);
  for (int i = 0; i < n; ++i) p.push_back(o.Vertices[i].Stok + CVector{10, 0, 0});
  for (int f = 0; f < m; ++f) t.push_back({o.Faces[f].v0, o.Faces[f].v1, o.Faces[f].v2});
  for (int f = 0; f < m; ++f) t.push_back({o.Faces[f].v0 + n, o.Faces[f].v1 + n, o.Faces[f].v2 + n});
  for (bool (*map)(CObject3D*) : {OrientedBox, OrientedNorms}) {
    Obj two;
    Build(two, p, t);
    for (int i = 0; i < two.nVertices; ++i) two.Vertices[i].Map.Init(0.5f, 0.5f);
    for (int f = 0; f < m; ++f) two.Faces[f].tag2 = 1;
    ASSERT_TRUE(map(&two));
    for (int i = n; i < 2 * n; ++i) {
      EXPECT_EQ(two.Vertices[i].Map.u, 0.5f) << i;
      EXPECT_EQ(two.Vertices[i].Map.v, 0.5f) << i;
    }
    for (int f = 0; f < m; ++f) {
      EXPECT_NEAR(two.Faces[f].mp0.v, (two.Vertices[two.Faces[f].v0].Stok.y + 2) / 4, 1e-4f) << f;
    }
  }
}

TEST(CylMapping, PointObjectGetsZeroNotNaN) {
  for (bool (*map)(CObject3D*) : {OrientedBox, OrientedNorms}) {
    Obj o;
    Build(o, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}});
    for (int i = 0; i < 3; ++i) o.Vertices[i].Map.Init(0.3f, 0.6f);
    ASSERT_TRUE(map(&o));
    for (int i = 0; i < o.nVertices; ++i) {
      EXPECT_EQ(o.Vertices[i].Map.u, 0);
      EXPECT_EQ(o.Vertices[i].Map.v, 0);
    }
  }
}

TEST_F(CyHook, ChainBandsAlongABar) {
  // The split tree of the bar leaves gaps of one segment at the split planes
  // (faces touching a plane go to neither side), so each box holds whole rings.
  const struct {
    int level;
    std::vector<std::pair<float, float>> spans;  // box spans along x, in order
    std::vector<int> slots;
  } rows[] = {
      {0, {{-4, -0.25f}, {0.25f, 4}}, {0, 1, 2}},
      {1, {{-4, -2.25f}, {-2, -0.25f}, {0.25f, 2}, {2.25f, 4}}, {0, 1, 2, 3, 4}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.level);
    cyShown.clear();
    Obj o;
    CyBar(o);
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0.3f, 0.7f);
    ASSERT_TRUE(OrientedCyli(&o, row.level, false));
    ASSERT_EQ(cyShown.size(), row.slots.size());
    for (size_t k = 0; k < row.slots.size(); ++k) {
      EXPECT_EQ(cyShown[k].slot, row.slots[k]);
      EXPECT_TRUE(cyShown[k].box);
    }
    const int bands = (int)row.spans.size();
    const float f = 1.0f / bands;
    const bool reversed = o.Vertices[0].Map.v > 0.5f;
    for (int i = 0; i < o.nVertices; ++i) {
      const CVertex& v = o.Vertices[i];
      int band = -1;
      for (int k = 0; k < bands; ++k)
        if (v.Stok.x >= row.spans[k].first - 1e-4f && v.Stok.x <= row.spans[k].second + 1e-4f) band = k;
      if (band < 0) {
        EXPECT_EQ(v.Map.u, 0.3f) << "uncovered vertex " << i;
        EXPECT_EQ(v.Map.v, 0.7f) << "uncovered vertex " << i;
        EXPECT_EQ(v.coef, 1000) << "uncovered vertex " << i;
        continue;
      }
      const float s = (v.Stok.x - row.spans[band].first) / (row.spans[band].second - row.spans[band].first);
      const float expected = reversed ? (bands - 1 - band) * f + (1 - s) * f : band * f + s * f;
      EXPECT_NEAR(v.Map.v, expected, 1e-4f) << "vertex " << i;
      EXPECT_GE(v.Map.u, 0);
      EXPECT_LE(v.Map.u, 1);
      EXPECT_NEAR(v.coef, sqrtf(0.125f), 1e-4f) << "distance to the axis";
    }
  }
}

TEST_F(CyHook, CylinderShowsItsBoxInSlotZero) {
  Obj o;
  CyTube(o, CY_Y, 0.2f, 4, 16, 4);
  ASSERT_TRUE(OrientedCyl(&o, false));
  ASSERT_EQ(cyShown.size(), 1u);
  EXPECT_EQ(cyShown[0].slot, 0);
  EXPECT_TRUE(cyShown[0].box);
}

TEST(CylMapping, ChainKeepsUWithControl) {
  Obj o;
  CyBar(o);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0.01f * i, 0);
  ASSERT_TRUE(OrientedCyli(&o, 0, true));
  for (int i = 0; i < o.nVertices; ++i) EXPECT_FLOAT_EQ(o.Vertices[i].Map.u, 0.01f * i);
}

TEST(CylMapping, RefusedObjectsAreLeft) {
  EXPECT_FALSE(OrientedBox(nullptr));
  EXPECT_FALSE(OrientedNorms(nullptr));
  EXPECT_FALSE(OrientedCyl(nullptr, false));
  EXPECT_FALSE(OrientedCyli(nullptr, 0, false));
  Obj o;
  CyTube(o, CY_Y, 0.2f, 4, 8, 2);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0.4f, 0.4f);
  o.Faces[3].v1 = o.nVertices;
  o.Modified = 0;
  EXPECT_FALSE(OrientedBox(&o));
  EXPECT_FALSE(OrientedNorms(&o));
  EXPECT_FALSE(OrientedCyl(&o, false));
  EXPECT_FALSE(OrientedCyli(&o, 1, false));
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].Map.u, 0.4f);
  EXPECT_EQ(o.Modified, 0);

  Obj empty;
  EXPECT_FALSE(OrientedCyl(&empty, false));
  EXPECT_EQ(empty.Modified, 1);
}

TEST(CylMapping, Modulo) {
  const struct {
    float a, b, r;
  } rows[] = {{7, 3, 1}, {-1, 3, 2}, {3, 3, 3}, {6, 3, 3}, {0, 3, 0}, {-3, 3, 0}, {2.5f, 3, 2.5f},
              {5, 0, 5}, {5, -2, 5}, {3e9f, 1, 1}};
  for (const auto& row : rows) EXPECT_FLOAT_EQ(modulo(row.a, row.b), row.r) << row.a << " mod " << row.b;
  const float big = modulo(-1e30f, 7);
  EXPECT_GE(big, 0);
  EXPECT_LE(big, 7);
}
