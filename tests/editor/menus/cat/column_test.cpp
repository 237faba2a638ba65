// The panel column's frame: click codes, which rows act in which state, the
// later panel winning, Tab to the section anchors, the column keys, the wheel,
// the drag and the text scale, the metrics, the viewport, and pose-added mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "column_fixture.h"
#include "editor/state/extra_create.h"
#include "editor/state/modes.h"
#include "editor/state/queues.h"
#include "foundation/hostwindows.h"

namespace {

// The code of each button: id x 256 + button (1 to 3 on multi-button rows).
TEST_F(ColumnTest, ClicksAnswerTheRowIdTimes256PlusTheButton) {
  const PanelRow rows[] = {
      Row(PROP_CSTEXT, "Primitives", PANEL_ALWAYS, 512),
      Row(PROP_3BUTTONS, "Cone;Prism;Arc", 0x7, 2),
      Row(PROP_BUTTON, "Exterior Grid", 0x7, 5),
      Row(PROP_SLIDER, "MS", PANEL_ALWAYS, 18, 0, 0, 32),
      Row(PROP_2BUTTONS_CHECK, "Main Script;Second Script", 0x7, 1),
  };
  Add("Tools", rows);
  struct Case {
    int row;
    std::vector<int> codes;
  } cases[] = {{0, {}}, {1, {513, 514, 515}}, {2, {1280}}, {3, {4608}}, {4, {257, 258}}};
  for (const Case& c : cases) EXPECT_EQ(CodesAlong(c.row), c.codes) << "row " << c.row;
}

// Nothing selected: the creation rows act, "Delete" does not. Playing: only the
// rows with the editor bit.
TEST_F(ColumnTest, TheStateMaskDecidesWhichRowsAct) {
  const PanelRow rows[] = {
      Row(PROP_3BUTTONS, "Cube;Cylindre;Tunnel", PANEL_OBJNULL | PANEL_WORLD | PANEL_ADDED, 1),
      Row(PROP_BUTTON, "Delete", PANEL_OBJ, 16),
      Row(PROP_SWITCH, "Loop Animation;Single Play", PANEL_ALWAYS, 20),
      Row(PROP_SWITCH, "Don't draw grid;Draw Grid", PANEL_EDITOR, 17),
      Row(PROP_SWITCH, "Don't execute script;Execute Script", PANEL_STOPPED, 19),
      Row(PROP_SWITCH, "Single Key;Following Keys", PANEL_EDITING, 26),
  };
  Add("Render", rows);
  struct Case {
    int anim;
    std::vector<int> codes[6];
  } cases[] = {
      {0, {{257, 258, 259}, {}, {5120}, {4352}, {4864}, {6656}}},
      {1, {{}, {}, {5120}, {4352}, {}, {}}},
  };
  for (const Case& c : cases)
    for (int row = 0; row < 6; row++) {
      ANIM = c.anim;
      EXPECT_EQ(CodesAlong(row), c.codes[row]) << "anim " << c.anim << " row " << row;
    }
}

// While the animation plays the panels are drawn in a column that keeps its
// size; a drawing width of 10 draws nothing, so both panels lie at the same
// place and both take the press: the later one wins.
TEST_F(ColumnTest, OfTwoClicksInAFrameTheLaterPanelWins) {
  const PanelRow first[] = {Row(PROP_BUTTON, "Go", PANEL_ALWAYS, 7)};
  const PanelRow second[] = {Row(PROP_BUTTON, "Go", PANEL_ALWAYS, 9)};
  Add("First", first);
  WPanel* later = Add("Second", second);
  ANIM = 1;
  saveSIZE_RIGHT_WINDOW = 10;
  EXPECT_EQ(Click(Width() / 2, RowY(0)), 9 * 256);
  later->open = false;
  EXPECT_EQ(Click(Width() / 2, RowY(0)), 7 * 256);
}

TEST_F(ColumnTest, AClickReachesItsBuiltInHandlerAndIsCleared) {
  const PanelRow rows[] = {Row(PROP_BUTTON, "Nothing", PANEL_ALWAYS, 3)};
  WPanel* p = Add("Informations", rows, false);
  EXPECT_EQ(Click(Width() / 2, RowY(0)), -1);  // no handler, no script
  EXPECT_EQ(command_panel, nullptr);
  EXPECT_EQ(res_command_panel, -1);
  // The script editor's scroll drag holds the mouse: no code at all.
  p->scriptPanel = 1;
  MAIN_DISABLE_MOUSE_PANEL = 1;
  EXPECT_EQ(Click(Width() / 2, RowY(0)), -1);
  MAIN_DISABLE_MOUSE_PANEL = 0;
  EXPECT_EQ(Click(Width() / 2, RowY(0)), 3 * 256);
  // No input while the panels are not managed, or the lighting is baked.
  MANAGE_PANELS = 0;
  EXPECT_EQ(Click(Width() / 2, RowY(0)), -1);
  MANAGE_PANELS = 1;
  processing_world_illumination = 1;
  EXPECT_EQ(Click(Width() / 2, RowY(0)), -1);
  processing_world_illumination = 0;
}

// Tab stops on the next row whose condition is exactly the section bit, never
// on one that merely holds it.
TEST_F(ColumnTest, TabStopsOnlyOnExactSectionAnchors) {
  const PanelRow rows[] = {
      Row(PROP_CSTEXT, "Top", PANEL_ALWAYS, 512),       Row(PROP_2BUTTONS, "Zoom+;Zoom-", 0x40040, 6),
      Row(PROP_CSTEXT, "Mapper", PANEL_ANCHOR, 514),    Row(PROP_TEXT, "a", PANEL_ALWAYS, 515),
      Row(PROP_TEXT, "b", PANEL_ALWAYS, 516),           Row(PROP_CSTEXT, "Special", PANEL_ANCHOR, 517),
      Row(PROP_TEXT, "c", PANEL_ALWAYS, 518),
  };
  Add("Tools", rows);
  RenderRightMenus();  // the panel's top is known from a drawn frame
  // Rows are 19 apart: the anchor at row 2 comes to 30 (20 + 30 - 38 - 20).
  const float after[] = {-8, -65, -65};
  for (float want : after) {
    TabKeys[K_TAB] = 1;
    RenderRightMenus();
    EXPECT_EQ(TabKeys[K_TAB], 0);
    EXPECT_FLOAT_EQ(pos_right_window, want);
  }
}

TEST_F(ColumnTest, TheCommandKeysMovePanelByPanel) {
  // Three closed panels, 38 high: tops -20, 18, 56 and the end at 94.
  const PanelRow rows[] = {Row(PROP_TEXT, "a", PANEL_ALWAYS, 512)};
  for (const char* t : {"A", "B", "C"}) Add(t, rows)->open = false;
  struct Case {
    int key;
    float pos;
    int mouseY;
    float want;
  } cases[] = {
      {K_DOWN, 20, 50, -16},       // the mouse over B: C comes under it
      {K_UP, -60, 300, -66},       // C at the top, 6 px away: C's title to the top
      {K_UP, -66, 300, -28},       // C's title there already: B
      {K_UP, 20, 300, 20},         // the first at the top: nothing
      {K_PAGEUP, -200, 300, -20},  // the start
      {K_PAGEDOWN, 20, 300, -94},  // the end
  };
  for (const Case& c : cases) {
    pos_right_window = c.pos;
    yMouse = c.mouseY;
    TabKeys[K_LCOMMAND] = 1;
    TabKeys[c.key] = 1;
    ShortCutRightMenus();
    EXPECT_FLOAT_EQ(pos_right_window, c.want) << c.key << " from " << c.pos;
    EXPECT_EQ(TabKeys[c.key], 1) << "left set";
    TabKeys[c.key] = 0;
  }
  // Without the key, or away from the column, nothing moves.
  TabKeys[K_LCOMMAND] = 0;
  TabKeys[K_PAGEUP] = 1;
  pos_right_window = -50;
  ShortCutRightMenus();
  TabKeys[K_LCOMMAND] = 1;
  xMouse = 100;
  ShortCutRightMenus();
  EXPECT_FLOAT_EQ(pos_right_window, -50);
}

// The shortcuts walk every panel, however many there are.
TEST_F(ColumnTest, TheCommandKeysReachTheEndOfALongColumn) {
  const PanelRow rows[] = {Row(PROP_TEXT, "a", PANEL_ALWAYS, 512)};
  for (int i = 0; i < 200; i++) Add("P", rows)->open = false;
  TabKeys[K_LCOMMAND] = TabKeys[K_PAGEDOWN] = 1;
  ShortCutRightMenus();
  EXPECT_FLOAT_EQ(pos_right_window, -(-20 + 200 * 38));
  TabKeys[K_PAGEDOWN] = 0;
  TabKeys[K_DOWN] = 1;
  pos_right_window = -(-20 + 150 * 38);  // panel 150 at the top
  yMouse = 20;
  ShortCutRightMenus();
  EXPECT_FLOAT_EQ(pos_right_window, 20 - 10 - (-20 + 151 * 38));
}

// The pending click goes to the handler of its panel's title, or to a panel
// script's LOOP() as COMMAND and PARAM, and is cleared.
TEST_F(ColumnTest, ThePendingClickReachesItsHandlerByTitle) {
  const PanelRow rows[] = {Row(PROP_3BUTTONS, "Cone;Prism;Arc", PANEL_ALWAYS, 2)};
  command_panel = Add("Script", rows);
  res_command_panel = 515;
  Bouton[0] = 1;
  ManageRightMenusAction();
  EXPECT_EQ(VAR_COMMAND, 2);
  EXPECT_EQ(VAR_PARAM, 3);
  EXPECT_EQ(command_panel, nullptr);
  EXPECT_EQ(res_command_panel, -1);
  // "Cube" of the built-in "Create Objects" queues its creation.
  InitUserOptions();
  WPanel* create = GetPanelByName("Create Objects");
  ASSERT_NE(GetPanelItem(create, 1), nullptr) << "the creation table is empty";
  COMMAND_CREATE_FUNCTION = -1;
  command_panel = create;
  res_command_panel = 257;
  Bouton[0] = 1;
  ManageRightMenusAction();
  EXPECT_EQ(COMMAND_CREATE_FUNCTION, 40069);
  COMMAND_CREATE_FUNCTION = -1;
  Bouton[0] = 0;
}

TEST_F(ColumnTest, TheWheelAndTheDragStopAtTwentyWithNoLowerLimit) {
  const PanelRow rows[] = {Row(PROP_TEXT, "a", PANEL_ALWAYS, 512)};
  Add("A", rows);
  // A wheel step: speed 3.5 a frame, kept by 0.9 each whole frame time.
  WHEEL = -1;
  WHEEL_VALUE = -1;
  pos_right_window = 0;
  RenderRightMenus();
  EXPECT_FLOAT_EQ(pos_right_window, 3.5f);
  EXPECT_FLOAT_EQ(vel_right_window, 3.5f);  // the time gathered is 1, not above it
  EXPECT_EQ(WHEEL, 0);
  RenderRightMenus();
  EXPECT_FLOAT_EQ(pos_right_window, 7.0f);
  EXPECT_FLOAT_EQ(vel_right_window, 3.15f);
  WHEEL = -10;
  RenderRightMenus();
  EXPECT_FLOAT_EQ(pos_right_window, 20);
  vel_right_window = 0;
  // The right-button drag follows the mouse, but not past 20.
  Bouton[1] = 1;
  yMouse = 300;
  RenderRightMenus();
  EXPECT_EQ(SCROLL_RIGHT_WINDOW, 1);
  yMouse = 400;
  RenderRightMenus();
  EXPECT_FLOAT_EQ(pos_right_window, 20);
  yMouse = 150;
  RenderRightMenus();
  EXPECT_FLOAT_EQ(pos_right_window, -230);
  Bouton[1] = 0;
  RenderRightMenus();
  EXPECT_EQ(SCROLL_RIGHT_WINDOW, 0);
}

// The wheel with left Control scales by 1.05 or 0.95 within 1..2, and the 3D view ends where
// the column begins.
TEST_F(ColumnTest, TheWheelScaleClampsToOneAndTwo) {
  struct Case {
    float scale;
    int wheel;
    float want, width;
  } cases[] = {{1, -1, 1, 290}, {1.96f, 1, 2, 600}, {2, 1, 2, 600}, {1, 1, 1.05f, 0}};
  for (const Case& c : cases) {
    FONT_SCALING = c.scale;
    WHEEL = (float)c.wheel;
    TabKeys[K_LCONTROL] = 1;
    RenderRightMenus();
    EXPECT_FLOAT_EQ(FONT_SCALING, c.want) << c.scale;
    EXPECT_EQ(WHEEL, 0);
    if (c.width > 0) {
      EXPECT_FLOAT_EQ(SIZE_RIGHT_WINDOW, c.width);
      EXPECT_EQ(RENDERX, VIEW_W - (int)c.width);
      EXPECT_EQ(H_SIZE_RRENDER_X, RENDERX);
      EXPECT_FLOAT_EQ(HEIGHT_PANEL_TITLEBAR, 19 * c.want);
    }
  }
  TabKeys[K_LCONTROL] = 0;
}

// (300 s - 290) * (s - 1)^(1/4) + 290 with s the display scale times the text
// scale; 1.5 gives 160 * 0.5^0.25 + 290 (python: 424.54338...).
TEST_F(ColumnTest, MetricsFollowTheTextScaleAndTheDisplayScale) {
  struct Case {
    float retina, scale, width, titlebar;
  } cases[] = {{1, 1, 290, 19}, {1, 2, 600, 38}, {2, 1, 600, 38}, {1, 1.5f, 424.543396f, 28.5f}};
  for (const Case& c : cases) {
    retina = c.retina;
    FONT_SCALING = c.scale;
    RESIZERMENU();
    EXPECT_NEAR(SIZE_RIGHT_WINDOW, c.width, 1e-3) << c.retina << " " << c.scale;
    EXPECT_EQ(saveSIZE_RIGHT_WINDOW, SIZE_RIGHT_WINDOW);
    EXPECT_FLOAT_EQ(HEIGHT_PANEL_TITLEBAR, c.titlebar);
    EXPECT_FLOAT_EQ(FONT_SCALING_TEMP, c.retina * c.scale);
  }
}

TEST_F(ColumnTest, InPlayTheColumnKeepsItsWidth) {
  struct Case {
    int anim, force;
    float width;
  } cases[] = {{1, 0, 290}, {1, 1, 600}, {0, 0, 600}};
  for (const Case& c : cases) {
    SIZE_RIGHT_WINDOW = saveSIZE_RIGHT_WINDOW = 290;
    retina = 2;
    ANIM = c.anim;
    FORCE_DRAW_RIGHT_WINDOW = c.force;
    RenderRightMenus();
    EXPECT_FLOAT_EQ(SIZE_RIGHT_WINDOW, c.width) << c.anim << " " << c.force;
  }
  FORCE_DRAW_RIGHT_WINDOW = 0;
}

TEST_F(ColumnTest, AHiddenColumnStillResetsTheViewport) {
  TOGGLE_SHOWRIGHTWINDOW = 0;
  RENDERX = 600;
  RENDERY = 400;
  Render.SetViewport(10, 10, 20, 20);
  RenderRightMenus();
  EXPECT_FLOAT_EQ(Render.viewport[0], 0);
  EXPECT_FLOAT_EQ(Render.viewport[1], 0);
  EXPECT_FLOAT_EQ(Render.viewport[2], 600);
  EXPECT_FLOAT_EQ(Render.viewport[3], 400);
}

// The forced column opens and runs the first panel only.
TEST_F(ColumnTest, TheForcedColumnShowsTheFirstPanelOpened) {
  const PanelRow rows[] = {Row(PROP_BUTTON, "Go", PANEL_ALWAYS, 4)};
  WPanel* first = Add("A", rows);
  WPanel* second = Add("B", rows);
  first->open = false;
  second->top = 12345;
  FORCE_DRAW_RIGHT_WINDOW = 1;
  RenderRightMenus();
  FORCE_DRAW_RIGHT_WINDOW = 0;
  EXPECT_TRUE(first->open);
  EXPECT_FLOAT_EQ(first->top, 20 - 30);
  EXPECT_FLOAT_EQ(second->top, 12345) << "not drawn";
}

std::vector<std::string> Sent;
void RecordSend(int target, int message, int id, int value) {
  Sent.push_back(std::to_string(target) + " " + std::to_string(message) + " " + std::to_string(id) + " " +
                 std::to_string(value));
}

TEST_F(ColumnTest, PoseAddedRefusesWithItsTwoMessagesAndOtherwiseFlips) {
  Sent.clear();
  SendMessageHook = RecordSend;
  const char* const NO_WORLD = "You must select a World Objects in order to *Pose* replicates.";
  const char* const PATCHES = "Actual settings *Pose* Texture Patches.";
  int* const modes[] = {&MODE1, &MODE2, &MODE3, &MODE4, &MODE5, &MODE6};
  int kept[6];
  for (int m = 0; m < 6; m++) kept[m] = *modes[m];
  struct Case {
    int added, focus, mode;  // the chosen mode, 1 to 6
    const char* message;     // null: the mode flips
    int on;
  } cases[] = {
      {1, 0, 2, NO_WORLD, 0}, {0, -1, 2, NO_WORLD, 0}, {0, 0, 1, PATCHES, 0},
      {0, 0, 4, PATCHES, 0},  {0, 0, 2, nullptr, 1},   {0, 0, 3, nullptr, 0},
  };
  TOGGLE_POZADDED = 0;
  for (const Case& c : cases) {
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    for (int m = 0; m < 6; m++) *modes[m] = m + 1 == c.mode;
    POK_INFO_Text[0] = 0;
    Sent.clear();
    ActivatePozAdded();
    EXPECT_EQ(TOGGLE_POZADDED, c.on) << c.mode;
    if (c.message) {
      EXPECT_STREQ(POK_INFO_Text, c.message);
      EXPECT_TRUE(Sent.empty());
    } else {
      EXPECT_EQ(Sent, std::vector<std::string>{c.on ? "1 12 40305 3" : "1 12 40305 1"});
    }
  }
  for (int m = 0; m < 6; m++) *modes[m] = kept[m];
  TOGGLE_ADDED = 0;
  TOGGLE_POZADDED = 0;
  SendMessageHook = nullptr;
}

}  // namespace
