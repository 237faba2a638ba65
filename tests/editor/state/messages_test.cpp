// User messages, tooltips, the window title and the zone under the mouse, read
// back from the kit's message log and the shared globals.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "editor/state/folders.h"
#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/panel.h"
#include "foundation/hostwindows.h"
#include "platform/kit/log.h"
#include "render/api.h"

namespace {

std::string Last(const char* kind) {
  const char* line = kit::LastLogLine(kind);
  return line ? line : "";
}

int Count(const char* kind) {
  const size_t n = strlen(kind);
  int count = 0;
  for (int i = 0; i < kit::LogCount(); i++)
    if (!strncmp(kit::LogLineAt(i), kind, n) && kit::LogLineAt(i)[n] == ' ') count++;
  return count;
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::ClearLog();
    str_Attention[0] = 0;
    POK_INFO_Text[0] = 0;
    DEFER = 0;
    WAIT_TOOLTIP = 0;
  }
  void TearDown() override {
    SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG = 0;
    POK_INFOHook = nullptr;
    QEL_FILENAME[0] = 0;
    str_context_help_warning[0] = 0;
    DEFER = 0;
  }
};

struct Sentence {
  void (*say)();
  const char* text;
};

// The sentences as the editor shows them, misspellings included.
const Sentence kSentences[] = {
    {POK_NOTADDED, "You cannot apply this operation with added objects."},
    {POK_ANIM, "You cannot compile script when running."},
    {POK_FACESOPS, "You must select faces before applying such an operations."},
    {POK_CANNOTVERTICES, "You can not apply such operation without select vertices."},
    {POK_CANNOT, "You can not apply this without overpassing face and vertex limitation."},
    {POK_CANNOTPROCESS, "Huge processing, please, convert big meshes into Added."},
    {POK_CANNOT_FORMAT, "Binary format of .X files not supported."},
    {POK_UNBELIEVE, "You can not apply such operation without selection of faces."},
    {POK_CANNOTRENDERING, "You can not import meshes in this render mode."},
    {POK_CANNOT_HIERARCHICAL, "You can not link/unlink those objects."},
    {POK_CANNOT_HIERARCHICAL2, "You can not link/unlink those objects, you must select vertices."},
    {POK_HIERARCHICAL, "Created Link between the objects."},
    {POK_HIERARCHICAL2, "Delete Link between the objects."},
    {POK_SR, "You can not render a raycast within this mode of rendering."},
    {POK_CUBIC, "You cannot apply those parameters."},
    {POK_INVALID, "You can not apply this operation."},
    {POK_CANNOTS, "You can not access to this function when animation is playing."},
    {POK_CANNOTLINK, "You can not link this bone twice."},
    {POK_SAVED, "An picture file (.png) has been saved with your choice."},
    {POK_NOTHING, "There is nothing to do with your selection."},
    {POK_NOTHINGBANK, "You must set up BANK objects first."},
    {POK_USAGE, "The option choosen will be active at next run of the application."},
};

TEST_F(Messages, EachSentenceIsKeptShownAndLogged) {
  for (const Sentence& s : kSentences) {
    s.say();
    EXPECT_STREQ(str_Attention, s.text);
    EXPECT_STREQ(POK_INFO_Text, s.text);
    EXPECT_EQ(Last("infos"), std::string("infos ") + s.text);
  }
  EXPECT_EQ(Count("infos"), (int)(sizeof kSentences / sizeof kSentences[0]));
}

TEST_F(Messages, ScriptSentenceFollowsTheDebugSwitchAtTheCall) {
  SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG = 1;
  POK_SCRIPT();
  EXPECT_STREQ(str_Attention, "Animation Script has been compiled in **Debug** mode.");
  SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG = 0;
  POK_SCRIPT();
  EXPECT_STREQ(str_Attention, "Animation Script has been compiled.");
  EXPECT_EQ(Last("infos"), "infos Animation Script has been compiled.");
}

TEST_F(Messages, TextMessagesAndTheLibrariesInformationWindow) {
  POK_ERRORMESSAGE("Error(s) in script.");
  EXPECT_STREQ(str_Attention, "Error(s) in script.");
  // The mesh-script loader writes its text first, then asks for it to be shown.
  snprintf(str_Attention, sizeof str_Attention, "line %d: %s", 3, "unknown word");
  POK_ERRORINSCRIPT();
  EXPECT_EQ(Last("infos"), "infos line 3: unknown word");
  // A text taken from inside the buffer itself.
  snprintf(str_Attention, sizeof str_Attention, "Mesh: Nan found");
  EditorInfos(str_Attention + 6);
  EXPECT_STREQ(str_Attention, "Nan found");
  // The POK_INFO calls of the scene and the libraries, once the hook is installed.
  POK_INFOHook = EditorInfos;
  POK_INFO("Problem accessing file.");
  EXPECT_STREQ(str_Attention, "Problem accessing file.");
  EXPECT_EQ(Last("infos"), "infos Problem accessing file.");
  POK_ERRORMESSAGE(nullptr);
  EXPECT_STREQ(str_Attention, "");
}

TEST_F(Messages, LongTextsAreCutAt1023Bytes) {
  const std::string text(2000, 'a');
  for (void (*give)(const char*) : {POK_ERRORMESSAGE, DEFER_INFOS, EditorInfos}) {
    str_Attention[0] = 0;
    give(text.c_str());
    EXPECT_EQ(strlen(str_Attention), 1023u);
    EXPECT_EQ(std::string(str_Attention), text.substr(0, 1023));
  }
}

TEST_F(Messages, TwoDeferredMessagesShowOnlyTheSecond) {
  DEFER_INFOS("Panel: first");
  DEFER_INFOS("Panel: second");
  EXPECT_EQ(DEFER, 1);
  EXPECT_EQ(Count("infos"), 0);  // nothing shown before the frame
  EXPECT_EQ(Count("defer"), 2);
  EXPECT_TRUE(ShowDeferredInfos());
  EXPECT_EQ(DEFER, 0);
  EXPECT_EQ(Count("infos"), 1);
  EXPECT_EQ(Last("infos"), "infos Panel: second");
  EXPECT_FALSE(ShowDeferredInfos());  // survives exactly until that frame
  EXPECT_EQ(Count("infos"), 1);
}

TEST_F(Messages, WaitMarksReachTheLog) {
  POK_WAIT();
  EXPECT_EQ(Last("cursor"), "cursor wait");
  POK_ENDWAIT();
  EXPECT_EQ(Last("cursor"), "cursor arrow");
}

TEST_F(Messages, TooltipsSetTheirTime) {
  TooltipMessage("CREATE FROM BANK 4");
  EXPECT_EQ(WAIT_TOOLTIP, 50.0f);
  EXPECT_EQ(Last("tooltip"), "tooltip CREATE FROM BANK 4");
  WAIT_TOOLTIP = 3;
  TooltipMessageAct("PASTE");
  EXPECT_EQ(WAIT_TOOLTIP, 50.0f);
  EXPECT_EQ(Last("tooltip"), "tooltip PASTE");
  snprintf(str_context_help_warning, sizeof str_context_help_warning, "WORLD 3: wall");
  CreateToolTipDynamicInfoProcess();
  CreateToolTipDynamicInfo();
  EXPECT_EQ(WAIT_TOOLTIP, 70.0f);
  EXPECT_EQ(Last("tooltip"), "tooltip WORLD 3: wall");
}

TEST_F(Messages, NameFileSetsTheTitleAndTheSceneName) {
  EditorSetNameFile("/home/u/scenes/house.qel");
  EXPECT_EQ(Last("title"), "title Velmora");
  EXPECT_STREQ(QEL_FILENAME, "/home/u/scenes/house.qel");
  EditorSetNameFile(QEL_FILENAME);  // the same buffer
  EXPECT_STREQ(QEL_FILENAME, "/home/u/scenes/house.qel");
  EditorSetNameFile(nullptr);
  EXPECT_STREQ(QEL_FILENAME, "");
  const std::string longName(3000, 'n');
  EditorSetNameFile(longName.c_str());
  EXPECT_EQ(strlen(QEL_FILENAME), sizeof QEL_FILENAME - 1);
}

// The zone under the mouse over a 1024 x 768 view.
class Zones : public ::testing::Test {
 protected:
  void SetUp() override {
    savedWidth = Render.width, savedHeight = Render.height;
    Render.width = 1024, Render.height = 768;
    TOGGLE_SHOWRIGHTWINDOW = 1, SIZE_RIGHT_WINDOW = 240;  // panel edge E = 784
    TOGGLE_SHOWTEXTURES = 0, SIZE_TRENDER_Y = 160;
    RENDERX = 784, RENDERY = 768;
    HEIGHT_PANEL_TITLEBAR = 19;
    MAPPEREDIT_MANIA = SPRAY_MANIA = UNDO_MANIA = 0;
  }
  void TearDown() override {
    Render.width = savedWidth, Render.height = savedHeight;
    TOGGLE_SHOWRIGHTWINDOW = 1, SIZE_RIGHT_WINDOW = 240;
    TOGGLE_SHOWTEXTURES = 0, SIZE_TRENDER_Y = 160;
    MAPPEREDIT_MANIA = SPRAY_MANIA = UNDO_MANIA = 0;
    mappereditmania[0] = mappereditmania[1] = 0;
    sprayeditmania[0] = sprayeditmania[1] = 0;
    undoeditmania[0] = undoeditmania[1] = 0;
    xMouse = yMouse = 0;
  }
  int At(int x, int y) {
    xMouse = x, yMouse = y;
    return WhereIsItTheMouse();
  }
  int savedWidth = 0, savedHeight = 0;
};

TEST_F(Zones, EdgesOfTheViewPanelsAndStrip) {
  struct Case {
    const char* name;
    int showTextures, renderx, x, y, zone;
  };
  const Case cases[] = {
      {"inside the view", 0, 784, 400, 300, ZONE_VIEW},
      {"on the panel edge, view wider than it", 0, 800, 784, 300, ZONE_VIEW},
      {"on the panel edge, view as wide", 0, 784, 784, 300, ZONE_NONE},
      {"right of the panel edge", 0, 784, 785, 300, ZONE_PANELS},
      {"panels at the top row", 0, 784, 900, 0, ZONE_NONE},
      {"left column", 0, 784, 0, 300, ZONE_NONE},
      {"top row", 0, 784, 400, 0, ZONE_NONE},
      {"over the strip", 1, 784, 400, 700, ZONE_STRIP},
      {"strip's top edge", 1, 784, 400, 608, ZONE_VIEW},
      {"over the strip right of the panel edge", 1, 784, 900, 700, ZONE_PANELS},
      {"strip at x = 0", 1, 784, 0, 700, ZONE_NONE},
  };
  for (const Case& c : cases) {
    TOGGLE_SHOWTEXTURES = c.showTextures;
    RENDERX = c.renderx;
    EXPECT_EQ(At(c.x, c.y), c.zone) << c.name;
    EXPECT_EQ(WINDOWS_LAYER, 0) << c.name;
  }
}

TEST_F(Zones, PanelEdgeIsTruncated) {
  SIZE_RIGHT_WINDOW = 240.5f;  // E = trunc(783.5) = 783
  RENDERX = 1024;
  EXPECT_EQ(At(783, 300), ZONE_VIEW);
  EXPECT_EQ(At(784, 300), ZONE_PANELS);
  TOGGLE_SHOWRIGHTWINDOW = 0;  // hidden panels never give zone 2
  EXPECT_EQ(At(1000, 300), ZONE_VIEW);
}

TEST_F(Zones, FloatingToolWindows) {
  TOGGLE_SHOWRIGHTWINDOW = 0;
  RENDERX = 600;  // points right of 600 lie outside the 3D view
  // Undo window at (700, 100): 0.19 x 1024 = 194.56 wide, 272 tall, title bar 1.3 x 19 above.
  UNDO_MANIA = 1;
  undoeditmania[0] = 700, undoeditmania[1] = 100;
  EXPECT_EQ(At(800, 200), ZONE_VIEW);
  EXPECT_EQ(WINDOWS_LAYER, 1);
  EXPECT_EQ(At(800, 76), ZONE_VIEW);  // in its title bar (100 - 24.7)
  EXPECT_EQ(At(800, 75), ZONE_NONE);
  EXPECT_EQ(WINDOWS_LAYER, 0);
  EXPECT_EQ(At(894, 371), ZONE_VIEW);
  EXPECT_EQ(At(895, 200), ZONE_NONE);
  EXPECT_EQ(At(800, 372), ZONE_NONE);
  UNDO_MANIA = 0;
  EXPECT_EQ(At(800, 200), ZONE_NONE);
  // Mapping editor at (650, 50): 0.8 x 768 + 34 = 648.4 wide, down to the view's bottom.
  MAPPEREDIT_MANIA = 1;
  mappereditmania[0] = 650, mappereditmania[1] = 50;
  EXPECT_EQ(At(649, 400), ZONE_VIEW);  // 2 pixels of margin
  EXPECT_EQ(WINDOWS_LAYER, 1);
  EXPECT_EQ(At(648, 400), ZONE_NONE);
  EXPECT_EQ(At(1000, 767), ZONE_VIEW);
  EXPECT_EQ(At(1000, 768), ZONE_NONE);
  MAPPEREDIT_MANIA = 0;
  // Spray window at (620, 300): 0.29 x 1024 = 296.96 wide, 2 + 0.3 x 768 = 232.4 tall.
  SPRAY_MANIA = 1;
  sprayeditmania[0] = 620, sprayeditmania[1] = 300;
  EXPECT_EQ(At(916, 532), ZONE_VIEW);
  EXPECT_EQ(WINDOWS_LAYER, 1);
  EXPECT_EQ(At(917, 532), ZONE_NONE);
  EXPECT_EQ(At(620, 400), ZONE_NONE);
  // Inside the view the zone stays 1 while the window marks the layer.
  EXPECT_EQ(At(100, 100), ZONE_VIEW);
  EXPECT_EQ(WINDOWS_LAYER, 0);
}

}  // namespace
