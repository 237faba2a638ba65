// Point, line and arrow markers: what they put in the quad and 2D line batches,
// where (against the unit perspective of the view fixture: (x, y, z) lands at
// (512 + 512 x / z, 384 + 384 y / z)), and the states and draw of the arrow.
#include <math.h>

#include "editor/state/extra_startup.h"
#include "editor/toolkit/fonte.h"
#include "editor/viewport/arrows.h"
#include "editor/viewport/lines.h"
#include "editor/viewport/points.h"
#include "prims_fixture.h"

namespace {

class Markers : public PrimsTest {};

// Depth-buffer value of view depth z under the fixture's projection (near 0.1, far 3000).
float DepthOf(float z) {
  const float zn = 0.1f, zf = 3000.0f;
  return zf / (zf - zn) - zn * zf / (zf - zn) / z;
}

TEST_F(Markers, DotsAreSoftSpotsCentredOnThePoint) {
  const struct {
    const char* name;
    void (*draw)(CVector, float, float, float);
    int height;
    float side;
  } rows[] = {
      {"Point: 16 px", Point, 768, 16},
      {"Point2x at 768: 24.576 px", Point2x, 768, 24.576f},
      {"Point2x at 1080: 34.56 px", Point2x, 1080, 34.56f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Render.Flush();
    const int kept = Render.height;
    Render.height = r.height;
    r.draw(CVector{1, -1, 10}, 0.25f, 0.5f, 1);  // lands at (563.2, 345.6)
    Render.height = kept;
    ASSERT_EQ(Render.quadCount, 1);
    const Rect q = Rects()[0];
    EXPECT_NEAR(q.w, r.side, 1e-3f);
    EXPECT_NEAR(q.h, r.side, 1e-3f);
    EXPECT_NEAR(q.x + q.w / 2, 563.2f, 1e-3f);
    EXPECT_NEAR(q.y + q.h / 2, 345.6f, 1e-3f);
    EXPECT_NEAR(q.z, DepthOf(10 - 0.2f), 1e-6f) << "tested as if 0.2 nearer";
    EXPECT_FLOAT_EQ(q.r, 0.25f);
    EXPECT_FLOAT_EQ(q.b, 1);
    EXPECT_EQ(Render.textures[0], 1022) << "the soft spot stays bound";
  }
}

// A point in the eye plane or behind it gives no dot and no label; a world
// matrix does not move the dots or the label.
TEST_F(Markers, DotsAndLabelFollowTheViewOnly) {
  C3DAPIBASE* const keptApi = font.api;
  font.api = &Render;
  const struct {
    const char* name;
    CVector p;
    bool world;
    int quads;
  } rows[] = {
      {"eye plane", {1, 1, 0}, false, 0},
      {"behind", {1, 1, -2}, false, 0},
      {"in front", {1, -1, 10}, false, 1},
      {"in front, world matrix moved", {1, -1, 10}, true, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Render.LoadWorldMatrix(r.world ? Moved(5, 5, -20) : Moved(0, 0, 0));
    for (auto draw : {Point, Point2x}) {
      Render.Flush();
      draw(r.p, 1, 1, 1);
      ASSERT_EQ(Render.quadCount, r.quads);
      if (r.quads) EXPECT_NEAR(Rects()[0].x + Rects()[0].w / 2, 563.2f, 1e-3f);
    }
    Render.Flush();
    TextPoint(r.p);
    if (!r.quads) {
      EXPECT_EQ(Render.quadCount, 0);
      continue;
    }
    // "1.000 -1.000 10.000": 17 glyphs, their first at the projected point.
    ASSERT_EQ(Render.quadCount, 17);
    EXPECT_NEAR(Rects()[0].x, 563.2f, 1e-3f);
    EXPECT_NEAR(Rects()[0].y, 345.6f, 1e-3f);
    EXPECT_FLOAT_EQ(Rects()[0].g, 1);
  }
  font.api = keptApi;
}

// Glyph counts (spaces draw none) from python's "%3.3f %3.3f %3.3f" of the floats.
TEST_F(Markers, LabelOfHugeCoordinatesIsCut) {
  C3DAPIBASE* const keptApi = font.api;
  font.api = &Render;
  const struct {
    CVector p;
    int glyphs;
  } rows[] = {
      {{1e37f, 1, 1e38f}, 88},         // 90 characters, whole
      {{-3e37f, -3e37f, 3e38f}, 125},  // 131 characters, cut to 127
  };
  for (const auto& r : rows) {
    Render.Flush();
    TextPoint(r.p);
    EXPECT_EQ(Render.quadCount, r.glyphs);
  }
  font.api = keptApi;
}

TEST_F(Markers, CrossesAreThreeWorldLinesOfTheirHalfLength) {
  const struct {
    const char* name;
    void (*draw)(CVector, float, float, float);
    float h;
  } rows[] = {{"Point3D", Point3D, 0.2f}, {"DrawPoint2", DrawPoint2, 0.1f}, {"DrawPoint3", DrawPoint3, 0.2f},
              {"DrawPoint22", DrawPoint22, 0.5f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Render.lines3DCount = 0;
    r.draw(CVector{1, 2, 3}, 0, 1, 0);
    ASSERT_EQ(Render.lines3DCount, 6);
    const float* p = Render.lines3D.positions;
    const float expected[6][3] = {{1 - r.h, 2, 3}, {1 + r.h, 2, 3}, {1, 2 - r.h, 3},
                                  {1, 2 + r.h, 3}, {1, 2, 3 - r.h}, {1, 2, 3 + r.h}};
    for (int v = 0; v < 6; ++v)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[3 * v + k], expected[v][k], 1e-6f) << v;
  }
}

TEST_F(Markers, TwoDimensionalLinePatterns) {
  const struct {
    const char* name;
    int which;
    Stroke strokes[5];
    int count;
  } rows[] = {
      {"thick",
       0,
       {{11, 20, 0.1f, 99, 30, 0.1f, 0.2f, 0.4f, 0.6f},
        {10, 19, 0.1f, 100, 29, 0.1f, 0.2f, 0.4f, 0.6f},
        {10, 21, 0.1f, 100, 31, 0.1f, 0.2f, 0.4f, 0.6f},
        {10, 20, 0.1f, 100, 30, 0.1f, 0.2f, 0.4f, 0.6f}},
       4},
      {"glow",
       1,
       {{12, 18, 0.1f, 98, 28, 0.1f, 0, 0, 1},
        {12, 22, 0.1f, 98, 32, 0.1f, 0, 0, 1},
        {11, 19, 0.1f, 99, 29, 0.1f, 0, 1, 1},
        {11, 21, 0.1f, 99, 31, 0.1f, 0, 1, 1},
        {10, 20, 0.1f, 100, 30, 0.1f, 1, 1, 1}},
       5},
      {"selected glow",
       2,
       {{12, 18, 0.1f, 98, 28, 0.1f, 0, 0, 1},
        {12, 22, 0.1f, 98, 32, 0.1f, 0, 0, 1},
        {11, 19, 0.1f, 99, 29, 0.1f, 1, 0, 1},
        {11, 21, 0.1f, 99, 31, 0.1f, 1, 0, 1},
        {10, 20, 0.1f, 100, 30, 0.1f, 1, 1, 1}},
       5},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Render.Flush();
    if (r.which == 0) DrawLine(10, 20, 100, 30, 0.2f, 0.4f, 0.6f);
    if (r.which == 1) DrawLine(10, 20, 100, 30);
    if (r.which == 2) DrawLineSel(10, 20, 100, 30);
    const std::vector<Stroke> s = Strokes();
    ASSERT_EQ((int)s.size(), r.count);
    for (int i = 0; i < r.count; ++i) {
      SCOPED_TRACE(i);
      const Stroke& e = r.strokes[i];
      EXPECT_NEAR(s[i].x1, e.x1, 1e-4f);
      EXPECT_NEAR(s[i].y1, e.y1, 1e-4f);
      EXPECT_NEAR(s[i].x2, e.x2, 1e-4f);
      EXPECT_NEAR(s[i].y2, e.y2, 1e-4f);
      EXPECT_NEAR(s[i].z1, e.z1, 1e-6f);
      EXPECT_FLOAT_EQ(s[i].r, e.r);
      EXPECT_FLOAT_EQ(s[i].g, e.g);
      EXPECT_FLOAT_EQ(s[i].b, e.b);
    }
  }
}

// a = (-1, 0, 10) lands at (460.8, 384), b = (1, 1, 5) at (614.4, 460.8).
TEST_F(Markers, LinesBetweenProjections) {
  const CVector a = {-1, 0, 10}, b = {1, 1, 5}, behind = {1, 1, -5};
  const struct {
    const char* name;
    int which;  // 0 Line, 1 DrawLine2, 2 DrawStrongLine
    CVector to;
    bool world;
    int strokes;
    float x2;  // of the last stroke
  } rows[] = {
      {"Line", 0, b, false, 4, 614.4f},
      {"Line, an end behind the eye: nothing", 0, behind, false, 0, 0},
      {"Line, end in the eye plane: nothing", 0, {1, 1, 0}, false, 0, 0},
      {"Line moved by the world matrix", 0, b, true, 4, 512 + 512 * 3 / 5.0f},
      {"DrawLine2", 1, b, false, 1, 614.4f},
      {"DrawLine2, an end behind the eye still draws", 1, behind, false, 1, 512 - 512 / 5.0f},
      {"DrawLine2 moved by the world matrix", 1, b, true, 1, 512 + 512 * 3 / 5.0f},
      {"DrawStrongLine", 2, b, false, 5, 614.4f},
      {"DrawStrongLine, an end behind the eye: nothing", 2, behind, false, 0, 0},
      {"DrawStrongLine moved by the world matrix", 2, b, true, 5, 512 + 512 * 3 / 5.0f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Render.Flush();
    Render.LoadWorldMatrix(r.world ? Moved(2, 0, 0) : Moved(0, 0, 0));
    if (r.which == 0) Line(a, r.to, 1, 0.5f, 0);
    if (r.which == 1) DrawLine2(a, r.to, 1, 0.5f, 0, 0.3f);
    if (r.which == 2) DrawStrongLine(a, r.to, 1, 0.5f, 0);
    const std::vector<Stroke> s = Strokes();
    ASSERT_EQ((int)s.size(), r.strokes);
    if (!r.strokes) continue;
    EXPECT_NEAR(s.back().x2, r.x2, 1e-3f);
    EXPECT_FLOAT_EQ(s.back().r, 1);
    EXPECT_FLOAT_EQ(s.back().g, 0.5f);
  }
}

TEST_F(Markers, PulledAndOutlinedDepths) {
  const CVector a = {-1, 0, 10}, b = {1, 1, 5};
  DrawLine2(a, b, 1, 1, 1, 0.3f);
  std::vector<Stroke> s = Strokes();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_NEAR(s[0].z1, DepthOf(10 - 0.3f), 1e-6f);
  EXPECT_NEAR(s[0].z2, DepthOf(5 - 0.3f), 1e-6f);
  Render.Flush();
  DrawStrongLine(a, b, 1, 0.5f, 0.25f);
  s = Strokes();
  ASSERT_EQ(s.size(), 5u);
  const float shifts[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(s[i].x1, 460.8f + shifts[i][0], 1e-3f);
    EXPECT_NEAR(s[i].y1, 384 + shifts[i][1], 1e-3f);
    EXPECT_NEAR(s[i].z1, DepthOf(10) + SMALLF, 1e-6f);
    EXPECT_NEAR(s[i].z2, DepthOf(5) + SMALLF, 1e-6f);
    EXPECT_FLOAT_EQ(s[i].r, 0.5f);
    EXPECT_FLOAT_EQ(s[i].b, 0.125f);
  }
  EXPECT_NEAR(s[4].z1, DepthOf(10), 1e-6f);
  EXPECT_FLOAT_EQ(s[4].r, 1);
}

TEST(Magnet, SnapsTowardZero) {
  const struct {
    CVector v;
    float step;
    CVector snapped;
  } rows[] = {
      {{-0.7f, 1.26f, 0}, 0.5f, {-0.5f, 1.0f, 0}},
      {{2.99f, -2.99f, 0.24f}, 1, {2, -2, 0}},
      {{3e30f, 0.3f, -7.5f}, 0.25f, {3e30f, 0.25f, -7.5f}},
  };
  for (const auto& r : rows) {
    CVector v = r.v;
    const CVector s = Magnet(v, r.step);
    EXPECT_FLOAT_EQ(s.x, r.snapped.x);
    EXPECT_FLOAT_EQ(s.y, r.snapped.y);
    EXPECT_FLOAT_EQ(s.z, r.snapped.z);
    EXPECT_FLOAT_EQ(v.x, r.v.x) << "the argument is left alone";
  }
}

// The arrow mesh, built as at start.
class Arrows : public PrimsTest {
 protected:
  CObject3D* mesh = nullptr;
  void SetUp() override {
    PrimsTest::SetUp();
    mesh = new CObject3D;
    mesh->Arrow(1.5f, 0.025f, 8);
    vbArrow = new CVertexBuffer;
    vbArrow->SetAPI(&Render);
    vbArrow->CreateFrom2(mesh, 0x20008D);
  }
  void TearDown() override {
    vbArrow->Release();
    delete vbArrow;
    vbArrow = nullptr;
    mesh->Free();
    delete mesh;
    PrimsTest::TearDown();
  }
};

TEST_F(Arrows, StatesAndDrawWhateverTheDistance) {
  const struct {
    const char* name;
    int which;  // 0 DrawArrow, 1 DrawArrow2, 2 DrawArrow2aa
    CVector to;
    size_t draws;
    int specular;
    float width, length;
  } rows[] = {
      {"near", 0, {0, 0, 10.5f}, 1, 1, 0.3f, 2},
      {"far: the same size", 0, {0, 0, 900}, 1, 1, 0.3f, 2},
      {"within 0.01: no arrow, the same states", 0, {0.005f, 0, 10}, 0, 1, 0.3f, 2},
      {"thin", 1, {0, 0, 10.5f}, 1, 0, 0.5f, 2},
      {"thick", 2, {0, 0, 10.5f}, 1, 0, 1.5f, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    States().clear();
    StartRecordingDraws();
    const CVector from = {0, 0, 10};
    if (r.which == 0) DrawArrow(from, r.to, r.width, r.length, 1091);
    if (r.which == 1) DrawArrow2(from, r.to, r.length, 1091);
    if (r.which == 2) DrawArrow2aa(from, r.to, r.length, 1091);
    // The states before the draw and after it (the draw sets states of its own).
    const std::vector<std::pair<int, int>> before = {{4, 5}, {10, 1}, {15, r.specular}, {6, 0}};
    ASSERT_GE(States().size(), 5u);
    const std::vector<std::pair<int, int>> first(States().begin(), States().begin() + 4);
    EXPECT_EQ(first, before);
    EXPECT_EQ(States().back(), std::make_pair(10, 0));
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), r.draws);
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(Render.world.m[k], k % 5 == 0 ? 1 : 0) << "identity after";
    EXPECT_EQ(Render.lights[666].enabled, 0);
    EXPECT_EQ(Render.lights[667].enabled, 0);
    if (!r.draws) continue;
    EXPECT_EQ(Render.textures[0], 1091);
    // The mesh's x and y scaled by the width, its z turned along +z and scaled
    // by the length, placed at `from`: the same whatever the distance to `to`.
    float m[16];
    ASSERT_TRUE(DrawMatrix(draws[0], "WORLD", m));
    EXPECT_NEAR(hypotf(hypotf(m[0], m[1]), m[2]), r.width, 1e-5f);
    EXPECT_NEAR(hypotf(hypotf(m[4], m[5]), m[6]), r.width, 1e-5f);
    EXPECT_NEAR(m[8], 0, 1e-5f);
    EXPECT_NEAR(m[9], 0, 1e-5f);
    EXPECT_NEAR(m[10], r.length, 1e-5f);
    EXPECT_NEAR(m[12], 0, 1e-5f);
    EXPECT_NEAR(m[14], 10, 1e-5f);
  }
}

}  // namespace
