// The outline: row heights, the size and depth tests that leave an object
// unoutlined, the row table of a triangle against an independent scan
// conversion (python), and the dashed line's clipping and pieces.
#include "editor/viewport/outline.h"

#include <memory>
#include <vector>

#include "../prims/prims_fixture.h"
#include "editor/state/extra_vframe.h"

namespace {

// Objects keep their arrays until Free.
struct FreeObject {
  void operator()(CObject3D* o) const {
    o->Free();
    delete o;
  }
};
using Object = std::unique_ptr<CObject3D, FreeObject>;

// View-space point (identity view, z = 1) whose pixel is (px, py).
CVector AtPixel(float px, float py) { return CVector{(px - 512.0f) / 512.0f, (py - 384.0f) / 384.0f, 1.0f}; }

// One triangle whose calculated corners are given; placed at `coo` with radius r.
Object Triangle(CVector a, CVector b, CVector c, CVector coo = CVector{0, 0, 10},
                                    float r = 1) {
  Object o(new CObject3D);
  o->Init(3, 1);
  o->Vertices[0].Calc = a;
  o->Vertices[1].Calc = b;
  o->Vertices[2].Calc = c;
  o->Faces[0].Init(0, 1, 2);
  o->Coo = coo;
  o->Radius = r;
  return o;
}

// Corners at pixels (100.5, 31.5), (300.5, 91.5), (150.5, 151.5): rows 10, 30, 50.
Object Reference() {
  return Triangle(AtPixel(100.5f, 31.5f), AtPixel(300.5f, 91.5f), AtPixel(150.5f, 151.5f));
}

class OutlineTest : public PrimsTest {
 protected:
  void SetUp() override {
    PrimsTest::SetUp();
    KT = 0;
  }
  void TearDown() override {
    KT = 0;
    PrimsTest::TearDown();
  }
};

TEST_F(OutlineTest, RowHeightFollowsTheRenderWidth) {
  const int cases[][2] = {{320, 1}, {640, 2}, {960, 3}, {1920, 6}, {1024, 3}, {319, 0}};
  for (const auto& c : cases) EXPECT_EQ(OutlineRowHeight(c[0]), c[1]) << c[0];
}

// Rows 10 to 50 of the reference triangle, from a python scan conversion of
// its edges (A, B), (B, C), (C, A).
TEST_F(OutlineTest, RowTableMatchesAnIndependentScan) {
  const int left[] = {100, 101, 102, 103, 105, 106, 107, 108, 110, 111, 112, 113, 115, 116,
                      117, 118, 120, 121, 122, 123, 125, 126, 127, 128, 130, 131, 132, 133,
                      135, 136, 137, 138, 140, 141, 142, 143, 145, 146, 147, 148, 150};
  const int right[] = {100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230,
                       240, 250, 260, 270, 280, 290, 300, 292, 285, 277, 270, 262, 255, 247,
                       240, 232, 225, 217, 210, 202, 195, 187, 180, 172, 165, 157, 150};
  auto o = Reference();
  std::vector<int> l(OUTLINE_ROWS), r(OUTLINE_ROWS);
  EXPECT_EQ(OutlineRows(o.get(), l.data(), r.data()), 50);
  for (int row = 0; row < OUTLINE_ROWS; ++row) {
    if (row >= 10 && row <= 50) {
      EXPECT_EQ(l[row], left[row - 10]) << row;
      EXPECT_EQ(r[row], right[row - 10]) << row;
    } else {
      EXPECT_EQ(l[row], VIEW_W) << row;
      EXPECT_EQ(r[row], 0) << row;
    }
  }
  // One edge alone through linic: (A, B) gives the rising right border.
  std::vector<int> l2(OUTLINE_ROWS, VIEW_W), r2(OUTLINE_ROWS, 0);
  linic(o.get(), 0, 1, l2.data(), r2.data());
  for (int row = 10; row < 30; ++row) EXPECT_EQ(r2[row], right[row - 10]) << row;
  EXPECT_EQ(r2[30], 0);
  linic(o.get(), 0, 7, l2.data(), r2.data());  // outside the object: nothing
  linic(nullptr, 0, 1, l2.data(), r2.data());
  EXPECT_EQ(r2[30], 0);
}

TEST_F(OutlineTest, OutlineIsOrangeAndClosedAtTheBottom) {
  auto o = Reference();
  DrawCircleTree(o.get(), 0);
  const std::vector<Stroke> s = Strokes();
  ASSERT_GT(s.size(), 80u);
  for (const Stroke& k : s) {
    EXPECT_FLOAT_EQ(k.r, 1);
    EXPECT_FLOAT_EQ(k.g, 0.5f);
    EXPECT_FLOAT_EQ(k.b, 0);
  }
  // Row 49 (148..157) is closed by three dashes of 1.8 px at y 147; row 10's
  // closing line has no length and draws nothing.
  ASSERT_GE(s.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const Stroke& k = s[s.size() - 3 + i];
    EXPECT_NEAR(k.x1, 148 + 3.6f * i, 1e-3) << i;
    EXPECT_NEAR(k.x2, 149.8f + 3.6f * i, 1e-3) << i;
    EXPECT_NEAR(k.y1, 147, 1e-3);
    EXPECT_NEAR(k.y2, 147, 1e-3);
  }
}

// Which objects get no outline at all; focal 768 and width 1024 put the size
// limit at a projected radius of 512.
TEST_F(OutlineTest, ObjectsLeftUnoutlined) {
  struct Case {
    const char* what;
    float focal;
    CVector coo;
    float radius;
    CVector a, b, c;
    bool drawn;
  };
  const CVector A = AtPixel(100.5f, 31.5f), B = AtPixel(300.5f, 91.5f), C = AtPixel(150.5f, 151.5f);
  const CVector behind = CVector{0, 0, -1};
  const Case cases[] = {
      {"small and in front", 768, {0, 0, 10}, 1, A, B, C, true},
      {"projected radius at half the width", 768, {0, 0, 1.5f}, 1, A, B, C, false},
      {"projected radius just below half", 768, {0, 0, 1.51f}, 1, A, B, C, true},
      {"centre within 0.2 r", 10, {0, 0, 0.19f}, 1, A, B, C, false},
      {"centre just beyond 0.2 r", 10, {0, 0, 0.21f}, 1, A, B, C, true},
      {"centre behind the eye", 768, {0, 0, -10}, 1, A, B, C, false},
      {"a corner behind the eye", 768, {0, 0, 10}, 1, A, B, behind, false},
      {"one row only", 768, {0, 0, 10}, 1, AtPixel(10.5f, 1.5f), AtPixel(300.5f, 2.5f), AtPixel(40.5f, 0.5f),
       false},
  };
  const float focal = Render.focal;
  for (const Case& c : cases) {
    Render.focal = c.focal;
    auto o = Triangle(c.a, c.b, c.c, c.coo, c.radius);
    Render.lines2DCount = 0;
    DrawCircleTree(o.get(), 0);
    EXPECT_EQ(Render.lines2DCount > 0, c.drawn) << c.what;
  }
  Render.focal = focal;
  Render.lines2DCount = 0;
  DrawCircleTree(nullptr, 0);
  DrawCircle(nullptr);
  EXPECT_EQ(Render.lines2DCount, 0);
}

// DrawCircle recalculates the world vertices first: a cube placed in front.
TEST_F(OutlineTest, OneArgumentFormRecalculates) {
  Object o(PlacedBox(CVector{0, 0, 10}, 2));
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Calc = CVector{0, 0, -5};  // stale, behind
  Render.lines2DCount = 0;
  DrawCircleTree(o.get(), 0);
  EXPECT_EQ(Render.lines2DCount, 0);
  DrawCircle(o.get());
  EXPECT_GT(Render.lines2DCount, 0);
}

TEST_F(OutlineTest, DashedLine) {
  struct Case {
    const char* what;
    float x1, y1, x2, y2;
    int strokes;
  };
  // Pieces are 1.6 px at width 1024; dashes take every other piece.
  const Case cases[] = {
      {"wholly left", -10, 10, -1, 50, 0},
      {"wholly above", 10, -10, 50, -1, 0},
      {"wholly right", VIEW_W + 1, 10, VIEW_W + 5, 50, 0},
      {"wholly below", 10, VIEW_H + 1, 50, VIEW_H + 9, 0},
      {"shorter than a piece", 10, 10, 11.5f, 10, 0},
      {"one piece", 10, 10, 11.7f, 10, 1},
      {"crossing the view, drawn whole", -100, 10, 100, 10, 63},
  };
  for (const Case& c : cases) {
    Render.lines2DCount = 0;
    PLine(c.x1, c.y1, c.x2, c.y2, 1, 0.5f, 0);
    EXPECT_EQ(Render.lines2DCount / 2, c.strokes) << c.what;
  }
  // The crawl: KT 1 moves every dash on by one piece (200 / 125 = 1.6 px).
  KT = 1;
  Render.lines2DCount = 0;
  PLine(-100, 10, 100, 10, 1, 0.5f, 0);
  const std::vector<Stroke> s = Strokes();
  ASSERT_EQ(s.size(), 63u);
  EXPECT_NEAR(s[0].x1, -98.4f, 1e-3);
  EXPECT_NEAR(s[0].x2, -96.8f, 1e-3);
  EXPECT_NEAR(s[62].x2, 100 + 1.6f, 1e-3);
}

}  // namespace
