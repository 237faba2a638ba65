// The tool-window stack, the drag by the title bars, the Spray Colors
// window's controls, close box and colour picker, and the Action List's lines.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/fixture.h"
#include "editor/core/undo/undo.h"
#include "editor/core/undo/undolabels.h"
#include "editor/selection/toolwindows.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_mapper.h"
#include "editor/state/extra_modes.h"
#include "editor/state/interface.h"
#include "editor/state/painting.h"
#include "editor/state/sprayundo.h"
#include "editor/state/windowstate.h"
#include "editor/toolkit/fonte.h"
#include "editor/toolkit/panel.h"
#include "render/textureslot.h"
#include "view_fixture.h"

namespace toolwindows_test {

// The layout the fixtures were worked out for.
const float X0 = 10, Y0 = 27, W = VIEW_W, H = VIEW_H, T = 1.3f * 19;
const float LEFT = X0 + 0.01f * W, RIGHT = X0 + 0.192f * W, MID = X0 + 0.092f * W;
const float TOP = Y0 + T + 0.075f * H, BOTTOM = Y0 + T + 0.275f * H;
const float BAR_TOP = Y0 + T + 0.025f * H, BAR = 0.182f * W;

std::vector<std::vector<int>> messages;
void SeeMessage(int target, int message, int id, int value) { messages.push_back({target, message, id, value}); }

class ToolWindows : public ViewTest {
 protected:
  float keptTitleBar = 0;
  int keptGlyphs = 0;

  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_EQ(Render.width, VIEW_W);
    ASSERT_EQ(Render.height, VIEW_H);
    keptTitleBar = HEIGHT_PANEL_TITLEBAR;
    keptGlyphs = font.bitmapHeight;
    HEIGHT_PANEL_TITLEBAR = 19;
    font.bitmapHeight = 16;  // the close box's hot zone is sized by the glyphs
    FONT2_SCALE = 1;
    sprayeditmania[0] = X0, sprayeditmania[1] = Y0;
    undoeditmania[0] = 600, undoeditmania[1] = 60;
    SPRAY_MANIA = UNDO_MANIA = 1;
    BIDULE_SELECTED = 1;
    SPRAY_INIT_DONE = 1;
    SPRAYEDIT_MANIA_MOVE_WINDOW = UNDOEDIT_MANIA_MOVE_WINDOW = 0;
    FRONT_WINDOW = 1;
    SPRAY_COLOR.Init(1, 1, 1, 1);
    SPRAY_POS[0] = SPRAY_POS[1] = 0;
    SPRAY_POSGRADIANTX = 0;
    SPRAY_acc = 3;
    messages.clear();
    SendMessageHook = SeeMessage;
    InitUndo();
  }
  void TearDown() override {
    FreeUndo();
    ListUpdateTextures.Free();
    SPRAY_MANIA = UNDO_MANIA = BIDULE_SELECTED = 0;
    SPRAYEDIT_MANIA_MOVE_WINDOW = UNDOEDIT_MANIA_MOVE_WINDOW = 0;
    HEIGHT_PANEL_TITLEBAR = keptTitleBar;
    font.bitmapHeight = keptGlyphs;
    ViewTest::TearDown();
  }
  static void Press(float x, float y) {
    xMouse = (int)x, yMouse = (int)y;
    Bouton[0] = 1;
  }
  static void Stack(int a, int b, int c) { Window_tag[0] = a, Window_tag[1] = b, Window_tag[2] = c; }
  static std::vector<int> Stack() { return {Window_tag[0], Window_tag[1], Window_tag[2]}; }
};

TEST_F(ToolWindows, TheStackKeepsThreeWindowsFrontFirst) {
  // Operations: 'a' AddWindow, 'd' DeleteWindow, 'f' FrontWindow then ProceedFrontWindow.
  struct Case {
    const char* ops;
    std::vector<int> tags;
    std::vector<int> stack;
  } cases[] = {
      {"aaa", {0, 2, 1}, {1, 2, 0}},             // mapping, spray, action list
      {"aaaf", {0, 2, 1, 0}, {0, 2, 1}},         // the back window comes to the front
      {"aaaf", {0, 2, 1, 2}, {2, 1, 0}},         // the middle one too
      {"aaaf", {0, 2, 1, 1}, {1, 2, 0}},         // the front one stays
      {"aaad", {0, 2, 1, 2}, {1, 0, -1}},        // the back one moves up
      {"aaad", {0, 2, 1, 1}, {2, 0, -1}},
      {"aaad", {0, 2, 1, 0}, {1, 2, -1}},
      {"aad", {0, 2, 1}, {2, 0, -1}},            // a tag not on the stack
      {"aaa", {0, 0, 2}, {2, 0, -1}},            // on the stack already
      {"aaa", {3, -1, 1}, {1, -1, -1}},          // unknown tags
      {"aadd", {0, 2, 5, -1}, {2, 0, -1}},
  };
  for (const Case& c : cases) {
    Stack(-1, -1, -1);
    for (size_t i = 0; c.ops[i]; ++i) {
      const int tag = c.tags[i];
      if (c.ops[i] == 'a') AddWindow(tag);
      if (c.ops[i] == 'd') DeleteWindow(tag);
      if (c.ops[i] == 'f') {
        FrontWindow(tag);
        ProceedFrontWindow();
      }
    }
    EXPECT_EQ(Stack(), c.stack) << c.ops;
    EXPECT_EQ(TAG_FRONT_WINDOW, -1) << c.ops;
  }
}

TEST_F(ToolWindows, APressOnABackTitleBarBringsItForward) {
  Stack(1, 2, 0);
  FRONT_WINDOW = 0;
  Press(50, Y0 + 5);
  Window_SprayMania();
  EXPECT_EQ(TAG_FRONT_WINDOW, 2);
  EXPECT_EQ(MOVING_SUBWINDOWS, 1);
  EXPECT_EQ(SPRAYEDIT_MANIA_MOVE_WINDOW, 1);
  ProceedFrontWindow();
  EXPECT_EQ(Stack(), (std::vector<int>{2, 1, 0}));
}

TEST_F(ToolWindows, DragsFollowTheMouseWithinTheView) {
  struct Case {
    bool spray;
    float dx, dy;
    float x, y;  // where the window stops
  } cases[] = {
      {true, 30, 40, X0 + 30, Y0 + 40},
      {true, 2000, 0, W - 0.29f * W - 5, Y0},
      {true, 0, 2000, X0, H - 0.3f * H - T - 5},
      {true, -500, -500, 5, 5},
      {false, 2000, 2000, W - 5 - 0.19f * W, H - 277},
      {false, -2000, -2000, 5, T + 5},
      {false, -20, 10, 580, 70},
  };
  for (const Case& c : cases) {
    sprayeditmania[0] = X0, sprayeditmania[1] = Y0;
    undoeditmania[0] = 600, undoeditmania[1] = 60;
    SPRAY_POS[0] = 100, SPRAY_POS[1] = 150;
    float* place = c.spray ? sprayeditmania : undoeditmania;
    const float px = place[0] + 20, py = c.spray ? place[1] + 5 : place[1] - 5;
    void (*frame)() = c.spray ? Window_SprayMania : Window_UndoMania;
    Press(px, py);
    frame();
    ASSERT_EQ(MOVING_SUBWINDOWS, 1);
    // In two steps: the window follows the mouse from where it was last seen.
    xMouse = (int)(px + c.dx / 2), yMouse = (int)(py + c.dy / 2);
    frame();
    xMouse = (int)(px + c.dx), yMouse = (int)(py + c.dy);
    frame();
    EXPECT_FLOAT_EQ(place[0], c.x) << c.spray << " " << c.dx << " " << c.dy;
    EXPECT_FLOAT_EQ(place[1], c.y) << c.spray << " " << c.dx << " " << c.dy;
    EXPECT_EQ(XM, xMouse);
    EXPECT_EQ(YM, yMouse);
    // The colour cursor moves with the spray window only.
    EXPECT_FLOAT_EQ(SPRAY_POS[0], 100 + (c.spray ? c.x - X0 : 0));
    EXPECT_FLOAT_EQ(SPRAY_POS[1], 150 + (c.spray ? c.y - Y0 : 0));
    Bouton[0] = 0;
    frame();
    EXPECT_EQ(MOVING_SUBWINDOWS, 0);
    EXPECT_EQ(c.spray ? SPRAYEDIT_MANIA_MOVE_WINDOW : UNDOEDIT_MANIA_MOVE_WINDOW, 0);
  }
}

TEST_F(ToolWindows, OnlyTheFrontSprayWindowAnswersClicks) {
  struct Control {
    float x, y;
  } controls[] = {
      {LEFT + 60, TOP + 30},          // colour area
      {LEFT + BAR * 0.75f, BAR_TOP + 5},  // brightness bar
      {X0 + 0.29f * W - 5, Y0 + 5},   // close box
  };
  for (int front = 0; front < 2; ++front) {
    for (const Control& c : controls) {
      SPRAY_MANIA = 1;
      MOVING_SUBWINDOWS = 0;
      SPRAY_POS[0] = SPRAY_POS[1] = 1;
      SPRAY_POSGRADIANTX = 2;
      FRONT_WINDOW = front;
      Press(c.x, c.y);
      Window_SprayMania();
      const bool changed = SPRAY_MANIA == 0 || SPRAY_POS[0] != 1 || SPRAY_POSGRADIANTX != 2;
      EXPECT_EQ(changed, front == 1) << c.x << " " << c.y;
      EXPECT_EQ(Bouton[0], front ? 0 : 1) << "a used click is released";
    }
  }
  // Nor while a window is dragged.
  FRONT_WINDOW = 1;
  MOVING_SUBWINDOWS = 1;
  SPRAY_MANIA = 1;
  Press(controls[2].x, controls[2].y);
  Window_SprayMania();
  EXPECT_EQ(SPRAY_MANIA, 1);
  MOVING_SUBWINDOWS = 0;
}

TEST_F(ToolWindows, ClosingTheSprayWindowSavesThePaintAndForgetsItsUndo) {
  enum { SLOT = 7, SIDE = 8 };
  const bool bound = SceneSlotsBound(&Scene);
  if (!bound) SceneSlotsBind(&Scene);
  TextureSlot& t = Scene.Textures[SLOT];
  t.Pixels = (unsigned char*)calloc(4 * SIDE * SIDE, 1);
  t.Width = t.Height = SIDE;
  t.Present = 1;
  ASSERT_TRUE(undo_manager[SLOT][0].start(SLOT, (const char*)t.Pixels, SIDE, SIDE, 4));
  for (int i = 0; i < SIDE * SIDE; ++i) t.Pixels[4 * i] = 200, t.Pixels[4 * i + 3] = 255;  // painted
  ListUpdateTextures.Add(SLOT);
  Press(X0 + 0.29f * W - 5, Y0 + 5);
  Window_SprayMania();

  EXPECT_EQ(SPRAY_MANIA, 0);
  EXPECT_EQ(BIDULE_SELECTED, 0);
  EXPECT_EQ(Bouton[0], 0);
  EXPECT_EQ(messages, (std::vector<std::vector<int>>{{1, 12, 40230, 1}}));
  EXPECT_EQ(ListUpdateTextures.Count(), 0);
  EXPECT_EQ(undo_manager[SLOT][0].slot, -1);
  EXPECT_EQ(undo_manager[SLOT][0].base, nullptr);
  // The stored copy now holds the painted pixels.
  ASSERT_NE(t.Packed, nullptr);
  free(t.Pixels);
  t.Pixels = nullptr;
  ASSERT_EQ(GetTexture(SLOT, 100, 0, 0, 0, 0), 1);
  ASSERT_NE(t.Pixels, nullptr);
  EXPECT_EQ(t.Pixels[0], 200);
  EXPECT_EQ(t.Pixels[4 * (SIDE * SIDE - 1)], 200);

  Render.FreeTexture(SLOT);
  free(t.Pixels);
  free(t.Packed);
  memset(&t, 0, sizeof t);
  if (!bound) SceneSlotsBind(nullptr);
}

TEST_F(ToolWindows, TheColourControlsSetTheBrush) {
  // The first display puts the cursor at the middle of the area, on the
  // middle triangle's row at half height.
  SPRAY_INIT_DONE = 0;
  ColorPicked.Init(0, 0, 0, 0);
  xMouse = yMouse = 0;
  Window_SprayMania();
  EXPECT_EQ(SPRAY_INIT_DONE, 1);
  EXPECT_FLOAT_EQ(ColorPicked.x + ColorPicked.y + ColorPicked.z + ColorPicked.w, 4);
  EXPECT_FLOAT_EQ(SPRAY_POS[0], (LEFT + RIGHT) / 2);
  EXPECT_FLOAT_EQ(SPRAY_POS[1], (TOP + BOTTOM) / 2);
  EXPECT_FLOAT_EQ(SPRAY_POSGRADIANTX, (RIGHT - X0) / 2);
  const float along = (RIGHT - MID) / (RIGHT - LEFT);
  EXPECT_NEAR(SPRAY_COLOR.x, 0.5f * (1 - along), 1e-5);
  EXPECT_NEAR(SPRAY_COLOR.y, 0.5f, 1e-5);
  EXPECT_NEAR(SPRAY_COLOR.z, 0.5f * along, 1e-5);

  // The bar brightens toward white past its middle and darkens before it (all
  // four components), from the colour under the cursor.
  struct Case {
    float b;
    float r, g, bl, a;
  } cases[] = {
      {0.75f, 0.625f, 0.75f, 0.625f, 1},
      {0.5f, 0.25f, 0.5f, 0.25f, 1},
      {0.25f, 0.125f, 0.25f, 0.125f, 0.5f},
  };
  const float cx = ((LEFT + (MID - LEFT) * 0.5f) + (RIGHT + (MID - RIGHT) * 0.5f)) / 2;
  for (const Case& c : cases) {
    SPRAY_POS[0] = cx, SPRAY_POS[1] = (TOP + BOTTOM) / 2;
    Press(LEFT + c.b * BAR, BAR_TOP + 5);
    xMouse = (int)(LEFT + c.b * BAR);
    const float b = ((float)xMouse - LEFT) / BAR;  // the pixel the click lands on
    Window_SprayMania();
    EXPECT_FLOAT_EQ(SPRAY_POSGRADIANTX, (float)xMouse - LEFT);
    const float k = b >= 0.5f ? 2 - 2 * b : 2 * b, w = b >= 0.5f ? 2 * b - 1 : 0;
    EXPECT_NEAR(SPRAY_COLOR.x, w + 0.25f * k, 1e-5) << c.b;
    EXPECT_NEAR(SPRAY_COLOR.y, w + 0.5f * k, 1e-5) << c.b;
    EXPECT_NEAR(SPRAY_COLOR.z, w + 0.25f * k, 1e-5) << c.b;
    EXPECT_NEAR(SPRAY_COLOR.w, w + k, 1e-5) << c.b;
    EXPECT_NEAR(SPRAY_COLOR.x, c.r, 0.01f) << c.b;
    EXPECT_NEAR(SPRAY_COLOR.w, c.a, 0.01f) << c.b;
    EXPECT_EQ(Bouton[0], 0);
  }

  // A click in the area moves the cursor there, the bar to (right - X) / 2.
  Press(LEFT + 3, TOP + 3);
  Window_SprayMania();
  EXPECT_FLOAT_EQ(SPRAY_POS[0], (float)(int)(LEFT + 3));
  EXPECT_FLOAT_EQ(SPRAY_POS[1], (float)(int)(TOP + 3));
  EXPECT_FLOAT_EQ(SPRAY_POSGRADIANTX, (RIGHT - X0) / 2);
  EXPECT_GT(SPRAY_COLOR.x, 0.9f);  // near the red corner
}

TEST_F(ToolWindows, BumpModeMakesAGreyBrush) {
  TAG_BUMP_TEXTURE = 1;
  SPRAY_COLOR.Init(1, 0, 0, 1);
  Press(LEFT + 40, TOP + 40);  // the area takes the click without a colour
  Window_SprayMania();
  EXPECT_FLOAT_EQ(SPRAY_POS[0], (float)(int)(LEFT + 40));
  EXPECT_FLOAT_EQ(SPRAY_POSGRADIANTX, (RIGHT - X0) / 2);
  const float grey = (RIGHT - X0) / 2 / BAR;
  EXPECT_FLOAT_EQ(SPRAY_COLOR.x, grey);
  EXPECT_FLOAT_EQ(SPRAY_COLOR.z, grey);
  EXPECT_FLOAT_EQ(SPRAY_COLOR.w, 1);
  Press(LEFT + 20, BAR_TOP + 5);
  Window_SprayMania();
  EXPECT_FLOAT_EQ(SPRAY_POSGRADIANTX, (float)(int)(LEFT + 20) - LEFT);
  EXPECT_FLOAT_EQ(SPRAY_COLOR.y, SPRAY_POSGRADIANTX / BAR);
  EXPECT_EQ(SPRAY_acc, 3) << "the button was down";
  Window_SprayMania();
  EXPECT_EQ(SPRAY_acc, -1) << "the button is up";
  TAG_BUMP_TEXTURE = 0;
}

TEST_F(ToolWindows, TheModeLineFollowsTheKeys) {
  struct Case {
    int key;
    const char* text;
  } cases[] = {{-1, ""}, {32, "Flood Coplanars"}, {332, "Only Alpha Channel"}, {329, "Only Coplanars"}};
  for (const Case& c : cases) {
    memset(TabKeys, 0, sizeof TabKeys);
    if (c.key >= 0) TabKeys[c.key] = 1;
    EXPECT_STREQ(SprayModeLine(), c.text);
  }
  TabKeys[32] = TabKeys[332] = TabKeys[329] = 1;
  EXPECT_STREQ(SprayModeLine(), "Flood Coplanars");
  TabKeys[32] = 0;
  EXPECT_STREQ(SprayModeLine(), "Only Alpha Channel");
  memset(TabKeys, 0, sizeof TabKeys);
}

TEST_F(ToolWindows, TheColourTrianglesMatchTheirTable) {
  std::ifstream f(FixturePath("painting/colors/triangles.txt"));
  ASSERT_TRUE(f.good());
  std::string line;
  int points = 0, coloured = 0;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    float x, y, r = 0, g = 0, b = 0;
    int inside;
    in >> x >> y >> inside;
    if (inside) in >> r >> g >> b;
    SPRAY_COLOR.Init(-1, -1, -1, -1);
    SPRAY_POS[0] = x, SPRAY_POS[1] = y;
    CalcSprayColor();
    ++points;
    if (!inside) {
      EXPECT_EQ(SPRAY_COLOR.x, -1) << line;
      EXPECT_EQ(SPRAY_COLOR.w, -1) << line;
      continue;
    }
    ++coloured;
    EXPECT_NEAR(SPRAY_COLOR.x, r, 1e-6) << line;
    EXPECT_NEAR(SPRAY_COLOR.y, g, 1e-6) << line;
    EXPECT_NEAR(SPRAY_COLOR.z, b, 1e-6) << line;
    EXPECT_EQ(SPRAY_COLOR.w, 1) << line;
  }
  EXPECT_GT(points, 1000);
  EXPECT_GT(coloured, 600);
  EXPECT_LT(coloured, points);
}

TEST_F(ToolWindows, PickedColoursPlaceBothCursors) {
  std::ifstream f(FixturePath("painting/colors/pick.txt"));
  ASSERT_TRUE(f.good());
  int red, green, blue, moved, rows = 0;
  float x, y, gradient;
  while (f >> red >> green >> blue >> moved >> x >> y >> gradient) {
    ++rows;
    SPRAY_POS[0] = -7, SPRAY_POS[1] = -9;
    PickColorRGB(red, green, blue);
    const std::string what = std::to_string(red) + " " + std::to_string(green) + " " + std::to_string(blue);
    EXPECT_FLOAT_EQ(SPRAY_COLOR.x, red / 255.0f) << what;
    EXPECT_FLOAT_EQ(SPRAY_COLOR.z, blue / 255.0f) << what;
    EXPECT_EQ(SPRAY_COLOR.w, 1) << what;
    EXPECT_EQ(ColorPicked.y, SPRAY_COLOR.y) << what;
    EXPECT_NEAR(SPRAY_POSGRADIANTX, gradient, 1e-3) << what;
    EXPECT_NEAR(SPRAY_POS[0], moved ? x : -7, 1e-3) << what;
    EXPECT_NEAR(SPRAY_POS[1], moved ? y : -9, 1e-3) << what;
  }
  EXPECT_EQ(rows, 13);
  // Pure red: the top-left corner of the area and the middle of the bar.
  PickColorRGB(255, 0, 0);
  EXPECT_NEAR(SPRAY_POS[0], LEFT, 1e-3);
  EXPECT_NEAR(SPRAY_POS[1], TOP, 1e-3);
  EXPECT_NEAR(SPRAY_POSGRADIANTX, BAR / 2, 1e-3);
  // Black: the cursor stays, the bar at its left end.
  PickColorRGB(0, 0, 0);
  EXPECT_NEAR(SPRAY_POS[0], LEFT, 1e-3);
  EXPECT_EQ(SPRAY_POSGRADIANTX, 0);
}

TEST_F(ToolWindows, TheActionListNamesTheNewestRecordsFirst) {
  const int named = 40222, unnamed = 987654;
  ASSERT_NE(string_undo(named), nullptr);
  ASSERT_EQ(string_undo(unnamed), nullptr);
  char text[96];
  EXPECT_FALSE(ActionListLine(0, text, sizeof text)) << "an empty ring lists nothing";
  for (int i = 0; i < 40; ++i) {
    InsertUndo();
    Undo[0].kind = i % 2 ? unnamed : named;
  }
  int lines = 0;
  while (ActionListLine(lines, text, sizeof text)) {
    const int kind = (39 - lines) % 2 ? unnamed : named;
    const std::string want = kind == named ? std::string(string_undo(named)) + "(40222)"
                                           : std::string("OUZACALOMNITOUTATON(987654)");
    EXPECT_EQ(text, want) << lines;
    ++lines;
  }
  EXPECT_EQ(lines, 32);
  EXPECT_FALSE(ActionListLine(-1, text, sizeof text));
  // A short buffer keeps its text bounded.
  char tiny[6];
  ASSERT_TRUE(ActionListLine(0, tiny, sizeof tiny));
  EXPECT_EQ(strlen(tiny), 5u);
}

TEST_F(ToolWindows, TheActionListClosesFromItsBoxEvenBehind) {
  FRONT_WINDOW = 0;
  MOVING_SUBWINDOWS = 1;
  const float X = undoeditmania[0], Y = undoeditmania[1];
  Press(X + 0.19f * W - 8, Y - T + 10);
  Window_UndoMania();
  EXPECT_EQ(UNDO_MANIA, 0);
  EXPECT_EQ(MOVING_SUBWINDOWS, 0);
  EXPECT_EQ(Bouton[0], 0);
}

}  // namespace toolwindows_test
