// Selection from empty space: the lasso's vertical spacing and 4096-point cap,
// its scan rows, the rectangle pick of projected vertices and face points (view
// fixture: (x, y, 10) lands at (512 + 51.2 x, 384 + 38.4 y); the unit box at
// (0, 0, 10) spans about 485-539 by 364-404), the drawings and the space-bar
// drag of the frame with its toolbar message.
#include <math.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "../prims/prims_fixture.h"
#include "editor/selection/objectselection.h"
#include "editor/selection/shapes.h"
#include "editor/state/extra_modes.h"
#include "editor/state/hooks_viewport.h"
#include "editor/viewport/voidselection.h"
#include "platform/duzod/input.h"

namespace voidselection_test {

std::vector<std::tuple<int, int, int, int>> &Messages() {
  static std::vector<std::tuple<int, int, int, int>> seen;
  return seen;
}
void RecordMessage(int target, int message, int id, int value) {
  Messages().push_back(std::make_tuple(target, message, id, value));
}

class VoidSelection : public PrimsTest {
 protected:
  void SetUp() override {
    PrimsTest::SetUp();
    nLASSO = 0;
    TOGGLE_SEL = 0;
    SELECT_OBJECT = 0;
    SelX = SelY = 0;
    Messages().clear();
    SendMessageHook = RecordMessage;
    InstallObjectRegionHooks();
    // Object 0 round pixel (512, 384), object 1 round (614.4, 384).
    Scene.World[0] = PlacedBox(CVector{0, 0, 10}, 1);
    Scene.World[1] = PlacedBox(CVector{2, 0, 10}, 1);
    Scene.nbWorld = 2;
  }
  void TearDown() override {
    SendMessageHook = nullptr;
    DrawObjectsFromVoidLassoHook = nullptr;
    DrawSelectedObjectQuadHook = nullptr;
    SelectObjectsFromVoidLassoHook = nullptr;
    SelectObjectsFromVoidHook = nullptr;
    nLASSO = 0;
    TOGGLE_SEL = 0;
    SELECT_OBJECT = 0;
    PrimsTest::TearDown();
  }
  static void Frame(int x, int y, bool down) {
    xMouse = x;
    yMouse = y;
    Bouton[0] = down ? 1 : 0;
    DrawSelectionFromVoid();
  }
  static void SetLasso(const int (*points)[2], int n) {
    for (int i = 0; i < n; ++i) LASSO[i][0] = points[i][0], LASSO[i][1] = points[i][1];
    nLASSO = n;
  }
};

TEST_F(VoidSelection, LassoTakesAPointMovedMoreThanFourPixelsUpOrDown) {
  struct Row {
    int x, y;
    bool added;
  } rows[] = {
      {100, 100, true},   // the first point always
      {300, 100, false},  // a horizontal move, however long
      {100, 104, false},  // 4 px down: not more than 4
      {100, 105, true},   // 5 px down
      {90, 100, true},    // 5 px up
      {50, 97, false},    // 3 px up
  };
  int expected = 0;
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    EXPECT_EQ(AddLassoPoint(r.x, r.y), r.added);
    if (r.added) ++expected;
    EXPECT_EQ(nLASSO, expected);
    EXPECT_EQ(LASSO[nLASSO - 1][0], r.added ? r.x : LASSO[nLASSO - 1][0]);
  }
}

TEST_F(VoidSelection, LassoStopsAt4096Points) {
  for (int i = 0; i < LASSO_POINTS; ++i) ASSERT_TRUE(AddLassoPoint(i % 2, 5 * i));
  EXPECT_FALSE(AddLassoPoint(5000, 50000));
  EXPECT_EQ(nLASSO, LASSO_POINTS);
  // The drawing and the pick refuse the extra point the same way, no overrun.
  DrawObjectsFromVoidLasso(0, 0, 6000, 60000);
  SelectObjectsFromVoidLasso(0, 0, 7000, 70000);
  EXPECT_EQ(nLASSO, LASSO_POINTS);
  nLASSO = 99999;  // damaged counts
  EXPECT_FALSE(SelectObjectsFromVoidLasso(0, 0, 1, 1));
  EXPECT_EQ(nLASSO, LASSO_POINTS);
  nLASSO = -5;
  EXPECT_TRUE(AddLassoPoint(1, 1));
  EXPECT_EQ(nLASSO, 1);
}

TEST_F(VoidSelection, ScanRowsKeepTheEvenOddRule) {
  const int square[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  // A pentagram drawn as one path: its centre is wound twice, so it is outside.
  int star[5][2];
  for (int k = 0; k < 5; ++k) {
    const double a = (90.0 + 144.0 * k) * M_PI / 180.0;
    star[k][0] = (int)lround(200 + 100 * cos(a));
    star[k][1] = (int)lround(200 + 100 * sin(a));
  }
  struct Row {
    const int (*poly)[2];
    int n;
    float x, y;
    bool inside;
  } rows[] = {
      {square, 4, 50, 50, true},  {square, 4, 150, 50, false}, {square, 4, -1, 50, false}, {square, 4, 50, 101, false},
      {square, 4, 100, 50, false},
      {star, 5, 200, 200, false}, {star, 5, 200, 280, true},   {square, 2, 50, 50, false}, {square, 0, 50, 50, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.n << " points at " << r.x << "," << r.y);
    SetLasso(r.poly, r.n);
    LassoRows rows;
    EXPECT_EQ(rows.Inside(r.x, r.y), r.inside);
  }
}

TEST_F(VoidSelection, RectanglePicksProjectedPointsOfTheCurrentTable) {
  Scene.Added[0] = PlacedBox(CVector{2, 0, 10}, 1);
  Scene.nbAdded = 1;
  // Behind the eye: mirrored it would land round (409.6, 384), inside the
  // rectangles below that span it.
  Scene.World[2] = PlacedBox(CVector{2, 0, -10}, 1);
  Scene.nbWorld = 3;
  struct Row {
    int added, x0, y0, x1, y1;
    bool any;
    int s0, s1;
  } rows[] = {
      {0, 500, 370, 530, 400, true, 1, 0},   // object 0 by its face points only
      {0, 530, 400, 500, 370, true, 1, 0},   // corners either way
      {0, 500, 370, 700, 400, true, 1, 1},   // both
      {0, 512, 384, 512, 384, false, 0, 0},  // a zero rectangle holds nothing
      {0, 100, 100, 200, 200, false, 0, 0},  // empty space
      {1, 500, 370, 530, 400, false, 0, 0},  // the added table: its object is round 614
      {1, 600, 370, 630, 400, true, 1, 0},
      {0, 380, 370, 440, 400, false, 0, 0},  // the box behind the eye: never
      {0, 380, 370, 700, 400, true, 1, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "added " << r.added << " " << r.x0 << "," << r.y0);
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    TOGGLE_ADDED = r.added;
    EXPECT_EQ(SelectObjectsFromVoid(r.x0, r.y0, r.x1, r.y1), r.any);
    EXPECT_EQ(WorldObjectSelected[0], r.s0);
    EXPECT_EQ(WorldObjectSelected[1], r.s1);
    EXPECT_EQ(WorldObjectSelected[2], 0);
  }
  TOGGLE_ADDED = 0;
}

TEST_F(VoidSelection, LassoPicksByItsScanRows) {
  const int path[][2] = {{480, 350}, {540, 350}, {540, 420}, {480, 420}};
  SetLasso(path, 4);
  EXPECT_TRUE(SelectObjectsFromVoidLasso(0, 0, 480, 352));
  EXPECT_EQ(WorldObjectSelected[0], 1);
  EXPECT_EQ(WorldObjectSelected[1], 0);
  nLASSO = 0;
  AddLassoPoint(600, 370);
  EXPECT_FALSE(SelectObjectsFromVoidLasso(0, 0, 630, 400));  // two points enclose nothing
  EXPECT_EQ(WorldObjectSelected[1], 0);
}

std::vector<Rect> &SeenRects() {
  static std::vector<Rect> seen;
  return seen;
}
std::vector<Stroke> &SeenStrokes() {
  static std::vector<Stroke> seen;
  return seen;
}

class VoidQuad : public VoidSelection {
 protected:
  // The fill as it stands when blending first goes off, the outline as it
  // stands before the state change that sends it.
  static void Catch(int kind, int value) {
    Observe(kind, value);
    if (kind == 6 && value == 0 && SeenRects().empty()) SeenRects() = Rects();
    if (!Strokes().empty()) SeenStrokes() = Strokes();
  }
  void SetUp() override {
    VoidSelection::SetUp();
    SeenRects().clear();
    SeenStrokes().clear();
    Render.paramsObserver = Catch;
  }
};

TEST_F(VoidQuad, RectangleIsATranslucentFillWithAWhiteOutlineThenDepthOn) {
  DrawSelectedObjectQuad(300, 200, 100, 150);
  ASSERT_EQ(SeenRects().size(), 1u);
  const Rect q = SeenRects()[0];
  // From the first corner, the extent signed as the corners give it.
  EXPECT_FLOAT_EQ(q.x, 300);
  EXPECT_FLOAT_EQ(q.y, 200);
  EXPECT_FLOAT_EQ(q.w, -200);
  EXPECT_FLOAT_EQ(q.h, -50);
  EXPECT_FLOAT_EQ(q.r, 0.5f);
  EXPECT_FLOAT_EQ(q.g, 0.65f);
  EXPECT_FLOAT_EQ(q.b, 0.65f);
  EXPECT_FLOAT_EQ(q.a, 0.5f);
  ASSERT_EQ(SeenStrokes().size(), 4u);
  for (const Stroke &s : SeenStrokes()) EXPECT_EQ(s.r + s.g + s.b, 3.0f);
  const std::vector<std::pair<int, int>> states = {{1, 0}, {4, 5}, {6, 1}, {6, 0}};
  ASSERT_GE(States().size(), states.size());
  const std::vector<std::pair<int, int>> first(States().begin(), States().begin() + 4);
  EXPECT_EQ(first, states);
  EXPECT_EQ(std::count(States().begin(), States().end(), std::make_pair(1, 1)), 1);
}

TEST_F(VoidQuad, LassoDrawsItsFillAndClosedPathWithDepthOff) {
  DrawObjectsFromVoidLasso(0, 0, 10, 10);
  DrawObjectsFromVoidLasso(0, 0, 50, 20);
  SeenRects().clear();
  DrawObjectsFromVoidLasso(0, 0, 50, 60);
  // Row 30 of the triangle (10, 10), (50, 20), (50, 60) spans 26 to 50.
  bool row30 = false;
  for (const Rect &q : SeenRects()) {
    EXPECT_FLOAT_EQ(q.h, 1);
    EXPECT_GT(q.w, 0);
    EXPECT_FLOAT_EQ(q.g, 0.65f);
    if (q.y == 30) row30 = q.x == 26 && q.w == 24;
  }
  EXPECT_TRUE(row30);
  const std::vector<Stroke> s = SeenStrokes();
  ASSERT_EQ(nLASSO, 3);
  ASSERT_EQ(s.size(), 3u);  // two sides and the closing one
  EXPECT_FLOAT_EQ(s[2].x1, 50);
  EXPECT_FLOAT_EQ(s[2].y1, 60);
  EXPECT_FLOAT_EQ(s[2].x2, 10);
  EXPECT_FLOAT_EQ(s[2].y2, 10);
  const auto has = [](int k, int v) {
    for (const auto &p : States())
      if (p == std::make_pair(k, v)) return true;
    return false;
  };
  EXPECT_TRUE(has(1, 0));
  EXPECT_TRUE(has(6, 1));
  EXPECT_FALSE(has(1, 1));
}

// The space-bar drag through the frame's step.
TEST_F(VoidSelection, DragFromTheVoid) {
  struct Row {
    const char *name;
    int holdS, selectionMode, shiftAtRelease, pressX, pressY, releaseX, releaseY;
    bool selects;
  } rows[] = {
      {"a rectangle round object 0", 0, 0, 0, 470, 340, 550, 420, true},
      {"released in place on object 0: a zero rectangle", 0, 0, 0, 512, 384, 512, 384, false},
      {"a rectangle on empty space", 0, 0, 0, 100, 100, 200, 200, false},
      {"s held with space", 1, 0, 0, 470, 340, 550, 420, false},
      {"selection mode already on", 0, 1, 0, 470, 340, 550, 420, false},
      {"shift at release: a lasso of one point", 0, 0, 1, 470, 340, 550, 420, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    memset(TabKeys, 0, sizeof TabKeys);
    Messages().clear();
    TOGGLE_SEL = 0;
    TOGGLE_SELECTION = r.selectionMode;
    TabKeys[' '] = 1;
    TabKeys['s'] = r.holdS;
    Frame(r.pressX, r.pressY, true);
    EXPECT_EQ(TOGGLE_SEL, r.holdS || r.selectionMode ? 0 : 1);
    TabKeys[KEY_LEFT_SHIFT] = r.shiftAtRelease;
    Frame(r.releaseX, r.releaseY, false);
    EXPECT_EQ(TOGGLE_SEL, 0);
    EXPECT_EQ(WorldObjectSelected[0], r.selects ? 1 : 0);
    EXPECT_EQ(TOGGLE_SELECTION, r.selects ? 1 : r.selectionMode);
    if (r.selects) {
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0], std::make_tuple(1, 12, 40179, 3));
    } else {
      EXPECT_TRUE(Messages().empty());
    }
  }
  TOGGLE_SELECTION = 0;
}

TEST_F(VoidSelection, ShiftSwitchesTheDrawingAndDecidesAtRelease) {
  TabKeys[' '] = 1;
  Frame(470, 340, true);  // press: start point, nothing drawn
  EXPECT_EQ(SelX, 470);
  EXPECT_EQ(SelY, 340);
  EXPECT_EQ(Render.quadCount, 0);
  Frame(560, 340, true);  // rectangle
  EXPECT_EQ(nLASSO, 0);
  TabKeys[KEY_LEFT_SHIFT] = 1;
  Frame(560, 430, true);  // the lasso from this frame on
  Frame(420, 430, true);  // a horizontal move adds no point
  EXPECT_EQ(nLASSO, 1);
  Frame(470, 425, true);
  EXPECT_EQ(nLASSO, 2);
  Frame(470, 300, false);  // released with Shift: a lasso round object 0
  EXPECT_EQ(nLASSO, 0);    // emptied after a successful pick
  EXPECT_EQ(WorldObjectSelected[0], 1);
  EXPECT_EQ(WorldObjectSelected[1], 0);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  ASSERT_EQ(Messages().size(), 1u);
  // A failed lasso keeps its points until the next press.
  TOGGLE_SELECTION = 0;
  TabKeys[' '] = 1;
  Frame(10, 10, true);
  Frame(20, 10, true);
  Frame(20, 20, true);
  Frame(10, 30, false);
  EXPECT_EQ(nLASSO, 3);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  TOGGLE_SELECTION = 0;
}

TEST_F(VoidSelection, SelectionModeDragShowsOnlyTheDisplay) {
  TOGGLE_SELECTION = 1;
  SELECT_OBJECT = 1;
  SelX = 100;
  SelY = 100;
  TabKeys[' '] = 1;
  Frame(200, 150, true);
  EXPECT_EQ(TOGGLE_SEL, 0);
  EXPECT_EQ(Render.quadCount, 0);  // drawn and flushed by the depth state
  EXPECT_NE(std::find(States().begin(), States().end(), std::make_pair(1, 1)), States().end());
  TabKeys[KEY_LEFT_SHIFT] = 1;
  Frame(200, 150, false);
  EXPECT_EQ(nLASSO, 1);
  EXPECT_TRUE(Messages().empty());
  // An alpha lasso running turns everything off.
  SELECTION_ALPHA_QUADSELECT = 0;
  Frame(300, 300, false);
  EXPECT_EQ(nLASSO, 1);
  SELECTION_ALPHA_QUADSELECT = -1;
  TOGGLE_SELECTION = 0;
}

}  // namespace voidselection_test
