// The progress displays: a frame per call of the plain bar with its band and
// fill, the custom display's frames only past the last drawn fraction by 0.1
// (a loop back draws nothing), nothing on a script thread or inside its own
// drawing; the custom function gets the fraction; the play script.
#include <string>
#include <vector>

#include "editor/text/editinput.h"  // Required for: TOGGLE_SHOWTEXTURES
#include "media_fixture.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "script/refuse.h"  // Required for: ScriptMarkScriptThread()
#include "scriptapi/media/controls.h"
#include "scriptapi/media/progress.h"

namespace {

using media::Args;

class Progress : public media::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    customfn = nullptr;
    progress_value = 0;
  }
  void TearDown() override {
    customfn = nullptr;
    progress_value = 0;
    ScriptMarkScriptThread(false);
    SCRIPT_MEDIA_HOOKS.HidePanels = nullptr;
    MediaTest::TearDown();
  }
  static int Presented() { return DuzodGetState()->frames_presented; }
};

TEST_F(Progress, ThePlainBarPresentsAFrameForEachOperation) {
  const int before = Presented();
  for (int i = 1; i <= 200; ++i) fnct_progress_fn((float)i / 200);
  EXPECT_EQ(Presented() - before, 200);
  // Inside a frame already open (as OPEN runs) the bar still presents its frame.
  ASSERT_TRUE(Render.BEGIN());
  const int inside = Presented();
  fnct_progress_fn(0.5f);
  EXPECT_EQ(Presented() - inside, 1);
  Render.END();
}

TEST_F(Progress, TheCustomDisplayDrawsPastTheLastFractionByATenth) {
  int hidden = 0;
  static int* seen;
  seen = &hidden;
  SCRIPT_MEDIA_HOOKS.HidePanels = [] { ++*seen; };
  progress_value = -1;
  TOGGLE_SHOWTEXTURES = 1;
  const int before = Presented();
  for (int i = 1; i <= 200; ++i) fnct_progress_fn_custom((float)i / 200);
  EXPECT_EQ(Presented() - before, 10);
  EXPECT_EQ(hidden, 10);
  EXPECT_EQ(TOGGLE_SHOWTEXTURES, 0);
  const float highest = progress_value;
  EXPECT_GT(highest, 0.9f);
  // A loop back: nothing until the fraction passes the highest drawn by 0.1.
  const int looped = Presented();
  for (int i = 1; i <= 200; ++i) fnct_progress_fn_custom((float)i / 200);
  EXPECT_EQ(Presented(), looped);
  fnct_progress_fn_custom(highest + 0.11f);
  EXPECT_EQ(Presented(), looped + 1);
}

TEST_F(Progress, NoFramesOnAScriptThread) {
  ScriptMarkScriptThread(true);
  progress_value = -1;
  const int before = Presented();
  fnct_progress_fn(0.5f);
  fnct_progress_fn_custom(0.5f);
  EXPECT_EQ(Presented(), before);
  EXPECT_FLOAT_EQ(progress_value, -1);
  ScriptMarkScriptThread(false);
}

TEST_F(Progress, OutsideAFunctionNothingIsInstalled) {
  EXPECT_EQ(script_progress(Args()), 0);
  EXPECT_EQ(script_progress_custom(Args().S("show")), -1);
  EXPECT_EQ(customfn, nullptr);
}

// A custom function that installs the display on itself runs its loop once
// per frame: the display does nothing while it draws.
TEST_F(Progress, ACustomFunctionThatShowsItsOwnProgress) {
  const std::string globals =
      "int calls;\r\nvoid show(float f)\r\n{\r\nint i;\r\ncalls = calls + 1;\r\n"
      "DrawCustomProgress(\"show\");\r\ni = 0;\r\nwhile (i < 30)\r\n{\r\ni = i + 1;\r\n}\r\n}\r\n";
  const std::string open = "calls = 0;\r\nemit(DrawCustomProgress(\"show\"));\r\nint k;\r\nk = 0;\r\n"
                           "while (k < 30)\r\n{\r\nk = k + 1;\r\n}\r\nemit(k);";
  std::string differences;
  const play::Run run = play::RunAllModes(play::Script(open, "", "", globals), [] { Reset(); }, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"0", "30"}));
}

// The custom function counts its frames; the loop of 40 rounds and the plain
// bar's of 10 run to their end. Each executor reports progress after each
// operation.
TEST_F(Progress, ThePlayScript) {
  const int before = Presented();
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/media/progress.qes"), [] { Reset(); }, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"-1", "0", "40", "0", "10"}));
  ASSERT_FALSE(run.phases.empty());
  int frames = -1;
  for (const std::string& g : run.phases.front().globals)
    if (g.rfind("frames ", 0) == 0) frames = std::stoi(g.substr(7));
  EXPECT_GE(frames, 5);
  EXPECT_LE(frames, 11);
  EXPECT_GT(Presented() - before, frames);  // the plain bar's frames too
}

}  // namespace
