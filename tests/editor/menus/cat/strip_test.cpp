// The texture strip's scroll: the wheel with its inertia, the paging keys, the
// position that never passes the strip's start, and when the strip takes no
// input at all.
#include <gtest/gtest.h>

#include "editor/menus/menus.h"
#include "editor/state/extra_menus.h"
#include "editor/state/interface.h"
#include "editor/text/editinput.h"
#include "platform/duzod/startup.h"
#include "render/api.h"

namespace {

const int KEY_LEFT = 258, KEY_RIGHT = 259;

// A 640 x 480 view with the panel column (240 wide, so its edge is at 400) and
// a 100-pixel strip along the bottom; the mouse sits over the strip.
class Strip : public ::testing::Test {
 protected:
  void SetUp() override {
    Render.width = WX = 640;
    Render.height = WY = 480;
    TOGGLE_SHOWRIGHTWINDOW = 1;
    SIZE_RIGHT_WINDOW = 240;
    TOGGLE_SHOWTEXTURES = 1;
    SIZE_TRENDER_Y = 100;
    RENDERX = 400;
    RENDERY = 480;
    xMouse = 100;
    yMouse = 450;
    processing_world_illumination = 0;
    TRENDER_POSX = 0;
    TRENDER_VELX = 0;
    WHEEL = 0;
    WHEEL_VALUE = 0;
    TabKeys[KEY_LEFT] = TabKeys[KEY_RIGHT] = 0;
  }
  void TearDown() override {
    TabKeys[KEY_LEFT] = TabKeys[KEY_RIGHT] = 0;
    WHEEL = 0;
    WHEEL_VALUE = 0;
    TRENDER_POSX = TRENDER_VELX = 0;
  }
  void Wheel(int steps) {
    WHEEL = (float)steps;
    WHEEL_VALUE = steps;
  }
};

TEST_F(Strip, AWheelStepScrollsAndTheSpeedFadesByFourFifths) {
  Wheel(1);
  ActForTexturesWindow();
  EXPECT_FLOAT_EQ(TRENDER_POSX, -10);
  EXPECT_FLOAT_EQ(TRENDER_VELX, -8);
  EXPECT_EQ(WHEEL, 0);  // consumed
  EXPECT_EQ(WHEEL_VALUE, 0);
  const float positions[] = {-18, -24.4f, -29.52f};
  for (float want : positions) {
    ActForTexturesWindow();
    EXPECT_NEAR(TRENDER_POSX, want, 1e-4);
  }
  EXPECT_NEAR(TRENDER_VELX, -8 * 0.8f * 0.8f * 0.8f, 1e-4);
}

TEST_F(Strip, TheStartIsNeverPassed) {
  Wheel(-2);
  ActForTexturesWindow();
  EXPECT_EQ(TRENDER_POSX, 0);
  Wheel(0);
  ActForTexturesWindow();
  EXPECT_EQ(TRENDER_POSX, 0);
  TabKeys[KEY_LEFT] = 1;
  TRENDER_VELX = 0;
  ActForTexturesWindow();
  EXPECT_EQ(TRENDER_POSX, 0);
  EXPECT_EQ(TabKeys[KEY_LEFT], 0);
}

TEST_F(Strip, LeftAndRightPageByAThirdOfTheView) {
  struct Case {
    int renderx;
    float start;
    int key;
    float want;
  } cases[] = {
      {400, 0, KEY_RIGHT, -133},      // 400 / 3 in integers
      {400, -500, KEY_LEFT, -367},
      {400, -100, KEY_LEFT, 0},       // not past the start
      {401, -10, KEY_RIGHT, -143},
  };
  for (const Case& c : cases) {
    RENDERX = c.renderx;
    TRENDER_POSX = c.start;
    TRENDER_VELX = 0;
    TabKeys[c.key] = 1;
    ActForTexturesWindow();
    EXPECT_FLOAT_EQ(TRENDER_POSX, c.want) << c.start << " " << c.key;
    EXPECT_EQ(TabKeys[c.key], 0) << "the key is consumed";
  }
}

TEST_F(Strip, NothingHappensWhenTheStripTakesNoInput) {
  struct Case {
    const char* why;
    int shown, illumination, x, y, renderx;
  } cases[] = {
      {"strip hidden", 0, 0, 100, 450, 400},
      {"world illumination", 1, 1, 100, 450, 400},
      {"mouse over the view", 1, 0, 100, 200, 400},
      {"mouse over the panels", 1, 0, 500, 450, 400},
      {"mouse right of the view's edge", 1, 0, 350, 450, 300},
  };
  for (const Case& c : cases) {
    TOGGLE_SHOWTEXTURES = c.shown;
    processing_world_illumination = c.illumination;
    xMouse = c.x;
    yMouse = c.y;
    RENDERX = c.renderx;
    TRENDER_POSX = -50;
    TRENDER_VELX = -4;
    Wheel(3);
    TabKeys[KEY_RIGHT] = 1;
    ActForTexturesWindow();
    EXPECT_EQ(TRENDER_POSX, -50) << c.why;
    EXPECT_EQ(TRENDER_VELX, -4) << c.why;
    EXPECT_EQ(WHEEL_VALUE, 3) << c.why;
    EXPECT_EQ(TabKeys[KEY_RIGHT], 1) << c.why;
  }
}

}  // namespace
