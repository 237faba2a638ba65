// The script toolbar: the tiles of push and check tools, enabling and checking
// the first tool of an id, the tools that stay after freeing and the ones that
// follow, full tables, pictures that are missing, outside the scene's folders
// or do not decode leaving the toolbar as it was, a press that runs the
// function, and the toolbar each tab keeps; the play script in the three executors.
#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "media_fixture.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scriptapi/media/toolbar.h"

namespace {

using media::Args;

class Toolbar : public media::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    snprintf(folder_, sizeof folder_, "%s", str_directory_qel);
    Clear();
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s/scriptapi/media/", VELMORA_FIXTURES);
  }
  void TearDown() override {
    script_freetoolbar(Args());
    Clear();
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", folder_);
    MediaTest::TearDown();
  }
  static void Clear() {
    toolbar.count = 0;
    toolbar.texture_base = -1;
    toolbar.tile_w = toolbar.tile_h = toolbar.strip_w = toolbar.strip_h = toolbar.cell_w = toolbar.cell_h = 0;
    neventstoolbar = 0;
    toolbarfn = nullptr;
  }
  static int New(const char* file, int w = 32) { return script_newtoolbar(Args().S(file).I(w).I(w).I(40).I(0)); }
  static int Tool(int id, int style) { return script_settool(Args().I(id).I(style)); }
  char folder_[1024] = {};
};

TEST_F(Toolbar, ToolsAreTilesOfTheStrip) {
  ASSERT_EQ(New("tools.png"), 0);
  EXPECT_EQ(toolbar.texture_base, 2035);
  EXPECT_EQ(toolbar.strip_w, 256);
  EXPECT_EQ(toolbar.strip_h, 32);
  EXPECT_EQ(Tool(1, 0), 0);
  EXPECT_EQ(Tool(2, 0), 0);
  EXPECT_EQ(Tool(3, 1), 0);
  const struct {
    int n;
    float left, top, right, bottom;
    int toggle;
  } cases[] = {{0, 0, 0, 32 / 256.0f, 1, 0}, {1, 32 / 256.0f, 0, 64 / 256.0f, 1, 0},
               {2, 64.2f / 256, 0.02f, 95.8f / 256, 0.98f, 1}};
  for (const auto& c : cases) {
    const bwBitmapButton& b = toolbar.toolButtons[c.n];
    EXPECT_FLOAT_EQ(b.u_min, c.left) << c.n;
    EXPECT_FLOAT_EQ(b.v_min, c.top) << c.n;
    EXPECT_FLOAT_EQ(b.u_max, c.right) << c.n;
    EXPECT_FLOAT_EQ(b.v_max, c.bottom) << c.n;
    EXPECT_EQ(b.toggle, c.toggle);
    EXPECT_EQ(b.pos.x, 40 * c.n);
    EXPECT_EQ(b.size.w, 40);
    EXPECT_EQ(b.enabled, 1);
  }
  ASSERT_EQ(neventstoolbar, 3);
  EXPECT_EQ(eventstoolbar[2].slot, -666);
  EXPECT_EQ(eventstoolbar[2].id, 3);
  EXPECT_EQ(eventstoolbar[2].fn, nullptr);
}

TEST_F(Toolbar, TheFirstToolOfAnIdAnswers) {
  EXPECT_EQ(script_enabledtool(Args().I(4)), 0);
  Tool(4, 1);
  Tool(4, 1);
  const struct {
    int value, enabled;
  } cases[] = {{0, 0}, {5, 1}, {-1, 1}, {0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(script_enabletool(Args().I(4).I(c.value)), 0);
    EXPECT_EQ(script_enabledtool(Args().I(4)), c.enabled) << c.value;
    EXPECT_EQ(toolbar.toolButtons[1].enabled, 1);
  }
  EXPECT_EQ(script_toggletool(Args().I(4).I(3)), 0);
  EXPECT_EQ(script_checkedtool(Args().I(4)), 1);
  EXPECT_EQ(toolbar.toolButtons[1].toggled, 0);
  EXPECT_EQ(script_toggletool(Args().I(9).I(1)), 0);
  EXPECT_EQ(script_checkedtool(Args().I(9)), 0);
}

TEST_F(Toolbar, FreeingKeepsTheToolsAndNewOnesFollow) {
  ASSERT_EQ(New("tools.png"), 0);
  Tool(1, 0);
  Tool(2, 0);
  EXPECT_EQ(script_freetoolbar(Args()), 0);
  EXPECT_EQ(toolbar.texture_base, -1);
  EXPECT_EQ(neventstoolbar, 0);
  EXPECT_EQ(toolbar.count, 2);
  ASSERT_EQ(New("tools.png"), 0);
  Tool(7, 1);
  ASSERT_EQ(toolbar.count, 3);
  EXPECT_EQ(toolbar.toolButtons[2].id, 7);
  EXPECT_EQ(toolbar.toolButtons[2].pos.x, 80);
  EXPECT_FLOAT_EQ(toolbar.toolButtons[2].u_min, 64.2f / 256);
}

TEST_F(Toolbar, FullTablesTakeNothing) {
  for (int i = 0; i < TOOLBAR_MAX_BUTTONS; ++i) ASSERT_EQ(Tool(i, 0), 0);
  EXPECT_EQ(Tool(999, 0), -1);
  EXPECT_EQ(Error(), "Overbounds (setTool in ) 128 of [0..128]");
  EXPECT_EQ(toolbar.count, TOOLBAR_MAX_BUTTONS);
  toolbar.count = 0;
  neventstoolbar = EVENT_TABLE_SIZE;
  ClearError();
  EXPECT_EQ(Tool(1, 0), -1);
  EXPECT_EQ(Error(), "Overbounds (setTool in ) 512 of [0..512]");
  EXPECT_EQ(toolbar.count, 0);
}

TEST_F(Toolbar, PicturesThatCannotBeTakenLeaveTheToolbar) {
  ASSERT_EQ(New("tools.png"), 0);
  for (const char* name : {"missing.png", "broken.png", "windowing.qes", "../media/tools.png", "/etc/hostname", ""}) {
    EXPECT_EQ(New(name, 16), -1) << name;
    EXPECT_EQ(toolbar.texture_base, 2035);
    EXPECT_EQ(toolbar.tile_w, 32) << name;
    EXPECT_EQ(toolbar.strip_w, 256);
  }
}

TEST_F(Toolbar, APressRunsTheFunctionOfEveryBindingOfItsId) {
  ASSERT_EQ(New("tools.png"), 0);
  Tool(5, 0);
  Tool(6, 1);
  ASSERT_EQ(EventAppend(eventstoolbar, &neventstoolbar, -666, 6, nullptr), 2);
  // The second tool's middle, as the toolbar lays it out.
  const float k = (float)RENDERX / (float)(((int)(20 * FONT_SCALING_TEMP) + 10) * 2);
  const float icon = (float)(int)(20 * FONT_SCALING_TEMP) * k;
  xMouse = (int)(icon + 10 * k + (8 * k + icon) / 2);
  yMouse = (int)(icon / 2);
  Bouton[0] = 1;
  EVENT_ID = -9;
  PROCESS_WINDOWING(0);
  EXPECT_EQ(EVENT_ID, 6);
  EXPECT_EQ(toolbar.toolButtons[1].toggled, 1);
  EXPECT_EQ(Bouton[0], 0);
}

TEST_F(Toolbar, EachTabKeepsItsToolbar) {
  ASSERT_EQ(New("tools.png"), 0);
  Tool(3, 1);
  script_toggletool(Args().I(3).I(1));
  std::vector<unsigned char> block((size_t)MediaTabBytes());
  SaveMediaTab(block.data());
  LoadMediaTab(nullptr, 0);  // a fresh tab
  EXPECT_EQ(toolbar.count, 0);
  EXPECT_EQ(toolbar.texture_base, -1);
  EXPECT_EQ(script_checkedtool(Args().I(3)), 0);
  LoadMediaTab(block.data(), 1);
  EXPECT_EQ(toolbar.count, 1);
  EXPECT_EQ(toolbar.texture_base, 2035);
  EXPECT_EQ(toolbar.strip_w, 256);
  EXPECT_EQ(script_checkedtool(Args().I(3)), 1);
  EXPECT_FLOAT_EQ(toolbar.toolButtons[0].u_max, 31.8f / 256);
}

TEST_F(Toolbar, ThePlayScript) {
  int frames = 0;
  const auto build = [&frames] {
    Reset();
    Clear();
    frames = 0;
  };
  const auto frame = [&frames](Program*) {
    if (++frames != 1) return;
    const float k = (float)RENDERX / (float)(((int)(20 * FONT_SCALING_TEMP) + 10) * toolbar.count);
    const float icon = (float)(int)(20 * FONT_SCALING_TEMP) * k;
    xMouse = (int)(icon / 2);
    yMouse = (int)(icon / 2);
    Bouton[0] = 1;
  };
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/media/toolbar.qes"), build, 2, &differences, frame);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> want = {"0", "0", "0", "0", "0", "0", "0", "0", "1",    "0", "0",
                                         "1", "0", "0", "-1", "-1", "0", "1001", "0", "0"};
  EXPECT_EQ(play::EmittedTexts(run), want);
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
}

}  // namespace
