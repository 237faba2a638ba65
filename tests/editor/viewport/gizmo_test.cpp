// The gizmo handles and markers: the hover tolerance, hits and misses of the
// segment and ring tests against projections computed with numpy
// (tests/fixtures/make_gizmo_handles.py), and what the drawings put in the
// quad batch and the immediate buffers.
#include <math.h>

#include "editor/viewport/gizmo.h"
#include "editor/viewport/markers.h"
#include "view_fixture.h"

namespace {

const CVector kCentre = {0, 0, 10};

class Gizmo : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    GIZMO_TOLERANCE = 16.0f / 1920.0f * 1024.0f;
    ASSERT_TRUE(Render.BEGIN());
  }
  void TearDown() override {
    Render.END();
    ViewTest::TearDown();
  }
  static CMatrix TurnZ(float degrees) {
    CMatrix m;
    m.Id();
    m.RotationDegre(0, 0, degrees);
    return m;
  }
  // Quad q of the batch: its four corners (relative to the viewport centre) and colour.
  static void QuadCorners(int q, float (&x)[4], float (&y)[4]) {
    for (int k = 0; k < 4; ++k) {
      x[k] = Render.quads.positions[3 * (4 * q + k)];
      y[k] = Render.quads.positions[3 * (4 * q + k) + 1];
    }
  }
  static float QuadWidth(int q) {
    float x[4], y[4];
    QuadCorners(q, x, y);
    return hypotf(x[3] - x[0], y[3] - y[0]);
  }
  static const float* QuadColour(int q) { return Render.quads.colours + 4 * (4 * q); }
  // The mouse is in whole pixels: it is put at the whole part of (x, y) and the
  // handle's centre moved back by the fraction (51.2 px a unit in x and 38.4 in
  // y at depth 10), so the mouse sits at (x, y) relative to the handle.
  static CVector MouseAt(float x, float y) {
    xMouse = (int)floorf(x);
    yMouse = (int)floorf(y);
    return CVector{kCentre.x - (x - floorf(x)) / 51.2f, kCentre.y - (y - floorf(y)) / 38.4f, kCentre.z};
  }
};

TEST(GizmoTolerance, IsSixteenPixelsAtFullHdWidth) {
  const float kept = GIZMO_TOLERANCE;
  InitGizmoTolerance(1024);
  EXPECT_NEAR(GIZMO_TOLERANCE, 8.5333f, 1e-4f);
  InitGizmoTolerance(1920);
  EXPECT_FLOAT_EQ(GIZMO_TOLERANCE, 16.0f);
  InitGizmoTolerance(0);  // an unknown width keeps the value
  EXPECT_FLOAT_EQ(GIZMO_TOLERANCE, 16.0f);
  GIZMO_TOLERANCE = kept;
}

TEST_F(Gizmo, SegmentHoverByPieceTolerance) {
  const struct {
    const char* name;
    CVector direction;
    float turn;
    float mx, my;
    bool hit;
    int orientation, sign;
  } rows[] = {
      {"far end 8.0 px off", {1, 0, 0}, 0, 665.6000f, 392.0000f, true, 0, -1},
      {"far end 8.7 px off", {1, 0, 0}, 0, 665.6000f, 392.7000f, false, -1, 7},
      {"near end 2 px off", {1, 0, 0}, 0, 358.4000f, 386.0000f, false, -1, 7},
      {"middle 4 px off", {1, 0, 0}, 0, 512.0000f, 388.0000f, true, 0, -1},
      {"middle 4.6 px off", {1, 0, 0}, 0, 512.0000f, 388.6000f, false, -1, 7},
      {"turned half a turn, far end on the left", {1, 0, 0}, 180, 358.4000f, 392.0000f, true, 0, 1},
      {"turned half a turn, right end is near", {1, 0, 0}, 180, 665.6000f, 392.0000f, false, -1, 7},
      {"vertical far end", {0, 1, 0}, 0, 516.0000f, 499.2000f, true, 1, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Render.LoadWorldMatrix(TurnZ(r.turn));
    CircleOrientation = -1;
    CircleOrientationSign = 7;
    const CVector c = MouseAt(r.mx, r.my);
    EXPECT_EQ(TestDrawSegment3D(c, r.direction), r.hit);
    EXPECT_EQ(CircleOrientation, r.orientation);
    EXPECT_EQ(CircleOrientationSign, r.sign);
  }
}

TEST_F(Gizmo, RingHoverLeavesTheSign) {
  const struct {
    const char* name;
    CVector normal;
    float mx, my;
    bool hit;
    int orientation, sign;
  } rows[] = {
      {"ring far end 8 px out", {0, 0, -1}, 371.6372f, 444.7789f, true, 0, 7},
      {"ring far end 9 px out", {0, 0, -1}, 370.7195f, 445.1762f, false, -1, 7},
      {"ring start 2 px off", {0, 0, -1}, 645.0215f, 328.4000f, false, -1, 7},
      {"ring edge on, far end", {1, 0, 0}, 515.0000f, 461.8176f, true, 1, 7},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CircleOrientation = -1;
    CircleOrientationSign = 7;
    const CVector c = MouseAt(r.mx, r.my);
    EXPECT_EQ(TestDrawCircle3D(c, r.normal), r.hit);
    EXPECT_EQ(CircleOrientation, r.orientation);
    EXPECT_EQ(CircleOrientationSign, r.sign);
  }
}

TEST_F(Gizmo, HandlesBehindTheEyeAreNeverHit) {
  xMouse = 512;
  yMouse = 384;
  CircleOrientation = -1;
  EXPECT_FALSE(TestDrawSegment3D(CVector{0, 0, -10}, CVector{1, 0, 0}));
  EXPECT_FALSE(TestDrawCircle3D(CVector{0, 0, -10}, CVector{0, 0, -1}));
  EXPECT_EQ(CircleOrientation, -1);
  DrawSegment3D(CVector{0, 0, -10}, CVector{1, 0, 0}, 1, 0, 0, 1, 1);
  EXPECT_EQ(Render.quadCount, 0);
}

// The strip: 31 pieces of width 1 + 8 e (k + 1) / 31, shade (0.5 + k / 64) / divisor,
// and two ticks at the far end when the emphasis is above 0.9.
TEST_F(Gizmo, SegmentStripWidensAndBrightensTowardItsEnd) {
  const struct {
    float emphasis, divisor;
    int quads;
  } rows[] = {{1, 1, 33}, {1, 1.4f, 33}, {0.5f, 2, 31}, {0.9f, 1, 31}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.emphasis);
    Render.Flush();
    DrawSegment3D(kCentre, CVector{1, 0, 0}, 1, 0.5f, 0.25f, r.emphasis, r.divisor);
    ASSERT_EQ(Render.quadCount, r.quads);
    EXPECT_EQ(Render.textures[0], 1023);
    for (int k : {0, 15, 30}) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(QuadWidth(k), 1 + 8 * r.emphasis * (k + 1) / 31.0f, 1e-3f);
      const float s = (0.5f + k / 64.0f) / r.divisor;
      EXPECT_NEAR(QuadColour(k)[0], s, 1e-6f);
      EXPECT_NEAR(QuadColour(k)[1], 0.5f * s, 1e-6f);
      EXPECT_NEAR(QuadColour(k)[2], 0.25f * s, 1e-6f);
    }
    // Piece 0 spans x 358.4 to 368.31 (307.2 px in 31 pieces), about y 384.
    float x[4], y[4];
    QuadCorners(0, x, y);
    EXPECT_NEAR(0.25f * (x[0] + x[1] + x[2] + x[3]), 363.355f - 512, 1e-2f);
    EXPECT_NEAR(0.25f * (y[0] + y[1] + y[2] + y[3]), 0, 1e-3f);
  }
}

TEST_F(Gizmo, RingStripHasThirtyTwoPieces) {
  DrawCircle3D(kCentre, CVector{0, 0, -1}, 0, 1, 0, 0.5f, 1);
  ASSERT_EQ(Render.quadCount, 32);
  EXPECT_NEAR(QuadWidth(31), 1 + 8 * 0.5f * 32 / 32.0f, 1e-3f);
  EXPECT_NEAR(QuadColour(31)[1], 0.5f + 31 / 64.0f, 1e-6f);
  // The last piece ends at the numpy far end (378.98, 441.6).
  float x[4], y[4];
  QuadCorners(31, x, y);
  const float cx = 0.25f * (x[0] + x[1] + x[2] + x[3]) + 512, cy = 0.25f * (y[0] + y[1] + y[2] + y[3]) + 384;
  EXPECT_LT(hypotf(cx - 378.9785f, cy - 441.6f), 8.0f);
}

TEST_F(Gizmo, PointMarkerIsOneSquareAtTheProjection) {
  Point2x(CVector{1, -1, 10}, 1, 0, 0);  // lands at (563.2, 345.6)
  ASSERT_EQ(Render.quadCount, 1);
  float x[4], y[4];
  QuadCorners(0, x, y);
  EXPECT_NEAR(x[0] + 512, 563.2f - 3.5f, 1e-3f);
  EXPECT_NEAR(y[0] + 384, 345.6f - 3.5f, 1e-3f);
  EXPECT_NEAR(x[2] - x[0], (float)POINT2X_SIZE, 1e-4f);
  EXPECT_FLOAT_EQ(QuadColour(0)[0], 1);
  EXPECT_FLOAT_EQ(QuadColour(0)[1], 0);
  Point2x(CVector{0, 0, -5}, 1, 0, 0);  // behind the eye
  EXPECT_EQ(Render.quadCount, 1);
}

// The shaft's last triangle (shaft front corners) lies sqrt(2) x 0.04 x section x
// length from the axis: thin 0.5, thick 1.5.
TEST_F(Gizmo, ArrowsDrawTheirMeshWithTheSlot) {
  const struct {
    const char* name;
    void (*draw)(CVector, CVector, float, int);
    float section;
  } rows[] = {{"thin", DrawArrow2, 0.5f}, {"thick", DrawArrow2aa, 1.5f}};
  CMatrix turned = TurnZ(30);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Render.LoadWorldMatrix(turned);
    StartRecordingDraws();
    const CVector from = {0, 0, 10}, to = {0.2f, 0, 10};
    r.draw(from, to, 1, 1090);
    EXPECT_EQ(SeenDraws().size(), 18u);
    EXPECT_EQ(Render.textures[0], 1090);
    const float* p = Render.immediateQuad.positions;
    const CVector corner = {p[3], p[4], p[5]};  // vertex 6 of the arrow
    const float lateral = hypotf(corner.y - from.y, corner.z - from.z);
    EXPECT_NEAR(corner.x, 0.7f * 0.2f, 1e-5f);
    EXPECT_NEAR(lateral, sqrtf(2.0f) * 0.04f * r.section * 0.2f, 1e-6f);
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(Render.world.m[k], turned.m[k]) << "world matrix given back";
  }
  StartRecordingDraws();
  DrawArrow2(CVector{0, 0, 10}, CVector{0.005f, 0, 10}, 1, 1091);
  DrawArrow2aa(CVector{0, 0, 10}, CVector{0, 0.009f, 10}, 1, 1091);
  EXPECT_TRUE(SeenDraws().empty());
}

}  // namespace
