// The edit-log text window: the log shown as lines ended by CR LF, loaded back
// line by line, saved with its terminating zero; and the inversion dialog's
// defaults.
#include <stdio.h>

#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "editor/state/editlog.h"
#include "editor/dialogs/bridges.h"  // Required for: AnimInvertC()
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/scriptedit.h"
#include "editor/state/extra_scripts.h"
#include "foundation/globals.h"      // Required for: parentdir
#include "foundation/hostwindows.h"  // Required for: POK_INFO_Text

namespace {

class ScriptEditTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    ScriptEditLogReset();
  }
  void TearDown() override {
    ScriptEditLogReset();
    DialogTest::TearDown();
  }
  AppScriptEdit* edit() const { return static_cast<AppScriptEdit*>(Controller("scriptedit")); }
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; i++) lines.push_back(ScriptEdit_Log[i]);
    return lines;
  }
};

}  // namespace

// The window shows the text the bridge gives (the log with CR LF after each
// line); Load gives back the lines, each keeping its CR, the last one too when
// no line feed ends it; lines of any length load whole.
TEST_F(ScriptEditTest, LoadTakesTheLinesBack) {
  ASSERT_TRUE(SetScriptText("ADD CUBE 1 1 1\r\nROT X 90\r\nSETNAMES Door\r\n"));
  ScriptEditC();
  ASSERT_TRUE(Window("scriptedit")->visible);
  EXPECT_STREQ(edit()->text->String(), "ADD CUBE 1 1 1\r\nROT X 90\r\nSETNAMES Door\r\n");
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"three lines", "ADD CUBE 1 1 1\r\nROT X 90\r\nSETNAMES Door\r\n",
       {"ADD CUBE 1 1 1\r", "ROT X 90\r", "SETNAMES Door\r"}},
      {"last line without a line feed", "A\nB", {"A", "B"}},
      {"a line over 256 characters", "A\n" + std::string(257, 'x') + "\nB\n", {"A", std::string(257, 'x'), "B"}},
      {"a line of 5,000", std::string(5000, 'z') + "\r\nUNDO\n\nC", {std::string(5000, 'z') + "\r", "", "C"}},
      {"a line of 256", std::string(256, 'y') + "\nB", {std::string(256, 'y'), "B"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    edit()->text->SetString(c.text.c_str());
    ASSERT_TRUE(Press("scriptedit", "doLoad")) << c.name;
    EXPECT_EQ(Log(), c.lines) << c.name;
    EXPECT_EQ(std::string(Text_script), c.text) << c.name;
    EXPECT_TRUE(Window("scriptedit")->visible) << c.name;
  }
  edit()->text->SetString("NEW\n");
  ASSERT_TRUE(Press("scriptedit", "doOk"));
  EXPECT_FALSE(Window("scriptedit")->visible);
  EXPECT_EQ(nScriptEdit_Log, 0) << "OK neither loads nor saves";
  EXPECT_STREQ(Text_script, "");
}

// Save writes the text and one zero byte to script.txt of the user folder.
TEST_F(ScriptEditTest, SaveWritesTheTextAndItsZero) {
  ScriptEditC("");
  edit()->text->SetString("LINE 1\r\nLINE 2\r\n");
  ASSERT_TRUE(Press("scriptedit", "doSave"));
  const std::string path = std::string(parentdir) + "/script.txt";
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr) << path;
  char bytes[64];
  const size_t n = fread(bytes, 1, sizeof bytes, f);
  fclose(f);
  ASSERT_EQ(n, 17u);
  EXPECT_EQ(std::string(bytes, n), std::string("LINE 1\r\nLINE 2\r\n", 17));
  EXPECT_TRUE(Window("scriptedit")->visible);
}

// The inversion dialog starts at keys 0 and 255; until the skeleton tools
// land, Invert changes nothing and says so.
TEST_F(ScriptEditTest, InversionDefaults) {
  AnimInvertC();
  ASSERT_TRUE(Window("invert")->visible);
  EXPECT_STREQ(Get<kit::TextField>("invert", "start")->value, "0");
  EXPECT_STREQ(Get<kit::TextField>("invert", "end")->value, "255");
  POK_INFO_Text[0] = 0;
  ASSERT_TRUE(Press("invert", "doInvert"));
  EXPECT_FALSE(Window("invert")->visible);
  EXPECT_STRNE(POK_INFO_Text, "");
}
