// Gizmo handles: hover tests against sample positions worked out by hand for the
// view fixture (an axis of zoom 16 at depth 10 spans x 358.4 to 665.6 px on the
// row y 384, sample 31 at x 656), and what the drawing issues: each band stroke
// is one draw of the shared triangle batch, two triangles and two caps.
#include <math.h>

#include "editor/viewport/gizmo.h"
#include "prims_fixture.h"
#include "scriptapi/script_interface.h"

namespace {

class Gizmo : public PrimsTest {
 protected:
  void SetUp() override {
    PrimsTest::SetUp();
    GizmoHoverTolerance = 16.0f * 1024 / 1920;
  }
  static int Draws() {
    int n = 0;
    for (int i = 0; i < DuzodLogCount(); ++i)
      if (DuzodLogAt(i)->applied && strncmp(DuzodLogAt(i)->name, "MTLDraw", 7) == 0) ++n;
    return n;
  }
  // Corner k of triangle t of the batch's last draw, in target pixels, and its colour.
  static CVector BatchCorner(int t, int k) {
    const float* p = Render.triangleBatch.positions + 3 * (3 * t + k);
    return CVector{p[0] + Render.screen.m[12], p[1] + Render.screen.m[13], 0};
  }
  static const float* BatchColour(int t) { return Render.triangleBatch.colours + 4 * 3 * t; }
  // The last stroke's last end-cap slice: strokes under 32 px wide take 4 slices.
  static CVector LastCorner(int k) { return BatchCorner(2 + 2 * 3, k); }
  static const float* LastColour() { return BatchColour(2 + 2 * 3); }
};

// One band stroke: one draw of two triangles and two caps of trunc(max(hw1, hw2) / 8 + 4) slices,
// at most 2047; the last end-cap slice about the second end with its half-width.
TEST_F(Gizmo, BandStroke) {
  const struct {
    float hw1, hw2;
    int slices;
  } rows[] = {{0, 0, 4}, {7.9f, 2, 4}, {3, 8, 5}, {40, 16.5f, 9}, {1e30f, 1, 2047}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.hw1);
    DuzodClearLog();
    States().clear();
    Drawlinestuff(100, 200, 300, 200, r.hw1, r.hw2, 1, 0.5f, 0, 0.75f);
    EXPECT_EQ(Draws(), 1);
    EXPECT_EQ(StrokeCapSlices(r.hw1, r.hw2), r.slices);
    ASSERT_GE(States().size(), 2u);
    EXPECT_EQ(States()[0], std::make_pair(1, 0));
    EXPECT_EQ(States()[1], std::make_pair(6, 1));
    EXPECT_EQ(States().back(), std::make_pair(1, 0));  // depth off, blending off before it
    EXPECT_EQ(Render.textures[0], 1023);
    const int last = 2 + 2 * (r.slices - 1);  // the last slice's end-cap triangle
    const CVector centre = BatchCorner(last, 0), rim = BatchCorner(last, 2);
    EXPECT_NEAR(centre.x, 300, 1e-3f);
    EXPECT_NEAR(centre.y, 200, 1e-3f);
    EXPECT_NEAR(hypotf(rim.x - 300, rim.y - 200), r.hw2, 1e-3f);
    EXPECT_FLOAT_EQ(BatchColour(last)[3], 0.75f);
  }
}

TEST(GizmoTolerance, IsFixedAtStart) { EXPECT_NEAR(GizmoHoverTolerance, 8.5333f, 1e-4f); }

TEST_F(Gizmo, AxisHover) {
  const struct {
    const char* name;
    CVector c, v;
    float zoom;
    int mx, my;
    bool hit;
    int orientation, sign;  // after the test; 7 and 5 unchanged
  } rows[] = {
      {"on S0: tolerance 0", {-0.0078125f, 0, 10}, {1, 0, 0}, 16, 358, 384, false, 7, 5},
      {"8.4 px beyond the arrow end", {0, 0, 10}, {1, 0, 0}, 16, 674, 384, true, 0, -1},
      {"9.4 px beyond the arrow end", {0, 0, 10}, {1, 0, 0}, 16, 675, 384, false, 7, 5},
      {"8.02 px across the arrow end", {0, 0, 10}, {1, 0, 0}, 16, 665, 392, true, 0, -1},
      {"9.02 px across the arrow end", {0, 0, 10}, {1, 0, 0}, 16, 665, 393, false, 7, 5},
      {"pointing left: the sign turns", {0, 0, 10}, {-1, 0, 0}, 16, 350, 384, true, 0, 1},
      {"end on: equal extents count as taller", {0, 0, 10}, {0, 0, 1}, 16, 512, 384, true, 1, 1},
      {"upright axis", {0, 0, 10}, {0, 1, 0}, 16, 512, 500, true, 1, 1},
      {"twice the zoom: the end at 819.2", {0, 0, 10}, {1, 0, 0}, 32, 827, 384, true, 0, -1},
      {"twice the zoom: 10.8 px beyond is off", {0, 0, 10}, {1, 0, 0}, 32, 830, 384, false, 7, 5},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Scene.CamZoom = r.zoom;
    xMouse = r.mx;
    yMouse = r.my;
    CircleOrientation = 7;
    CircleOrientationSign = 5;
    EXPECT_EQ(TestDrawSegment3D(r.c, r.v), r.hit);
    EXPECT_EQ(CircleOrientation, r.orientation);
    EXPECT_EQ(CircleOrientationSign, r.sign);
  }
}

TEST_F(Gizmo, RingHoverKeepsTheSign) {
  // Zoom 0: every sample at the centre, hit by any piece but the first.
  Scene.CamZoom = 0;
  xMouse = 512;
  yMouse = 384;
  CircleOrientation = 7;
  CircleOrientationSign = 5;
  EXPECT_TRUE(TestDrawCircle3D(CVector{0, 0, 10}, CVector{0, 0, -1}));
  EXPECT_EQ(CircleOrientation, 1);
  EXPECT_EQ(CircleOrientationSign, 5);
  // Zoom 16: a ring of radius 3 (115 px and more away): a miss keeps both.
  Scene.CamZoom = 16;
  CircleOrientation = 7;
  EXPECT_FALSE(TestDrawCircle3D(CVector{0, 0, 10}, CVector{0, 0, -1}));
  EXPECT_EQ(CircleOrientation, 7);
}

// The world matrix turns the element about its centre: a half turn about z puts
// the arrow end on the left.
TEST_F(Gizmo, WorldMatrixTurnsAboutTheCentre) {
  CMatrix m;
  m.Id();
  m.RotationDegre(0, 0, 180);
  Render.LoadWorldMatrix(m);
  xMouse = 350;
  yMouse = 384;
  EXPECT_TRUE(TestDrawSegment3D(CVector{0, 0, 10}, CVector{1, 0, 0}));
  EXPECT_EQ(CircleOrientationSign, 1);
  xMouse = 674;
  EXPECT_FALSE(TestDrawSegment3D(CVector{0, 0, 10}, CVector{1, 0, 0}));
}

TEST_F(Gizmo, BandHeadAndDim) {
  const struct {
    const char* name;
    float thickness, dim;
    int draws;
    float shade;   // of the last stroke
    float radius;  // of its end cap
  } rows[] = {
      {"thickness 0.9: 31 band strokes, no head", 0.9f, 1, 31, 0.5f + 30 / 64.0f, 8 * 0.9f * 30 / 31},
      {"thickness 1: the head's 7 strokes of half-width 4", 1, 1, 38, 1, 4},
      {"dim 2 halves the colour", 1, 2, 38, 0.5f, 4},
      {"dim 1.4", 1, 1.4f, 38, 1 / 1.4f, 4},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    DuzodClearLog();
    DrawSegment3D(CVector{0, 0, 10}, CVector{1, 0, 0}, 1, 0.5f, 0.25f, r.thickness, r.dim);
    EXPECT_EQ(Draws(), r.draws);
    EXPECT_NEAR(LastColour()[0], r.shade, 1e-6f);
    EXPECT_NEAR(LastColour()[1], 0.5f * r.shade, 1e-6f);
    EXPECT_NEAR(LastColour()[2], 0.25f * r.shade, 1e-6f);
    // The last triangle is the last piece of the end cap: its centre and rim.
    const CVector centre = LastCorner(0), rim = LastCorner(2);
    EXPECT_NEAR(hypotf(rim.x - centre.x, rim.y - centre.y), r.radius, 1e-3f);
    if (r.thickness > 0.9f) {
      // Stroke 7 runs across the head at 3/4 of the last piece (x 663.2), 0.18 of
      // its turned length (9.6 px) each way: it ends at y 384 + 1.728.
      EXPECT_NEAR(centre.x, 663.2f, 1e-3f);
      EXPECT_NEAR(fabsf(centre.y - 384), 1.728f, 1e-3f);
    } else {
      EXPECT_NEAR(centre.x, 656.0f, 1e-3f);  // sample 31
      EXPECT_NEAR(centre.y, 384.0f, 1e-3f);
    }
  }
}

TEST_F(Gizmo, TwiceTheZoomGivesTwiceTheRing) {
  float end[2];
  const float zooms[2] = {8, 16};
  for (int k = 0; k < 2; ++k) {
    Scene.CamZoom = zooms[k];
    DrawCircle3D(CVector{0, 0, 10}, CVector{0, 0, -1}, 0, 1, 0, 0.5f, 1);
    const CVector c = LastCorner(0);  // sample 31
    end[k] = hypotf((c.x - 512) / 51.2f, (c.y - 384) / 38.4f);  // back to world units at depth 10
  }
  EXPECT_NEAR(end[0], 0.1875f * 8, 1e-3f);
  EXPECT_NEAR(end[1], 2 * end[0], 1e-3f);
}

TEST_F(Gizmo, TheBandLeavesDepthAndBlendingOff) {
  DrawCircle3D(CVector{0, 0, 10}, CVector{0, 1, 0}, 1, 0, 0, 1, 1);
  ASSERT_GE(States().size(), 4u);
  EXPECT_EQ(States()[0], std::make_pair(1, 0));
  EXPECT_EQ(States()[1], std::make_pair(6, 1));
  EXPECT_EQ(States()[States().size() - 2], std::make_pair(6, 0));
  EXPECT_EQ(States().back(), std::make_pair(1, 0));
  EXPECT_EQ(Render.textures[0], 1023);
}

}  // namespace
