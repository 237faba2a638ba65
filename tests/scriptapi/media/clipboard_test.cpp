// Random numbers, the clipboard and the animation time: the range of the
// clock-seeded numbers and the call that takes none, the string-literal lines
// (an empty text, long texts cut), texts appended up to the buffer, a char
// array read within its size; the family's play script in the three executors.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/text/clipboard.h"  // Required for: GetClipBoard(), InstallClipboard()
#include "foundation/globals.h"    // Required for: ANIM_DT
#include "media_fixture.h"
#include "scriptapi/media/clipboard.h"

namespace {

using media::Args;

class Clipboard : public media::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    InstallClipboard(nullptr, nullptr);
    Blank();
  }
  void TearDown() override {
    Blank();
    SetClipBoard("");
    MediaTest::TearDown();
  }
  static void Blank() {
    bufferclip[0] = 0;
    clipboardln = 0;
    RESTART_ENABLE = 1;
    ANIM_DT = 0;
  }
  static std::string Clip() {
    char* text = GetClipBoard();
    std::string s = text ? text : "";
    free(text);
    return s;
  }
};

TEST_F(Clipboard, RandomNumbersWithinTheirRange) {
  script_getrandom(Args().I(5));  // seeded once
  EXPECT_EQ(initrand, 1);
  srand(77);
  const int next = rand();
  srand(77);
  EXPECT_EQ(script_getrandom(Args().I(0)), 0);  // takes no number
  EXPECT_EQ(rand(), next);
  for (int k = 0; k < 200; ++k) {
    EXPECT_EQ(script_getrandom(Args().I(1)), 0);
    const int v = script_getrandom(Args().I(7));
    EXPECT_TRUE(v >= 0 && v < 7) << v;
    const int w = script_getrandom(Args().I(-7));
    EXPECT_TRUE(w >= 0 && w < 7) << w;
  }
}

TEST_F(Clipboard, StringLiteralLines) {
  EXPECT_EQ(script_toggleclip(Args().I(1)), 0);
  EXPECT_EQ(script_setstringclip(Args().S("Hello\n")), 0);
  EXPECT_EQ(Clip(), "\t\"Hello\\n\"\r\n");
  EXPECT_EQ(script_addstringclip(Args().S("Two\n")), 0);
  EXPECT_EQ(Clip(), "\t\"Hello\\n\"\r\n\t\"Two\\n\"\r\n");
  EXPECT_EQ(script_setstringclip(Args().S("")), 0);  // no last character to drop
  EXPECT_EQ(Clip(), "\t\"\\n\"\r\n");
  script_toggleclip(Args().I(0));
  EXPECT_EQ(script_setstringclip(Args().S("plain")), 0);
  EXPECT_EQ(script_addstringclipln(Args().S("ab")), 0);
  EXPECT_EQ(Clip(), "plain\t\"ab\\n\"\r\n");
  // A line past 1,023 characters is cut to fit.
  const std::string big(3000, 'k');
  char line[LITERAL_LINE];
  LiteralLine(big.c_str(), false, line);
  EXPECT_EQ(strlen(line), (size_t)LITERAL_LINE - 1);
  EXPECT_EQ(std::string(line).substr(strlen(line) - 4), "\\n\"\n");
}

TEST_F(Clipboard, TheBufferIsCutAtItsCapacity) {
  const std::string big(4000, 'z');
  script_setstringclip(Args().S(big.c_str(), 4097));
  for (int k = 0; k < 12; ++k) script_addstringclip(Args().S(big.c_str(), 4097));
  EXPECT_EQ(strlen(bufferclip), (size_t)CLIPBOARD_BYTES - 1);
  EXPECT_EQ(Clip().size(), (size_t)CLIPBOARD_BYTES - 1);
}

TEST_F(Clipboard, TimeAndSettings) {
  EXPECT_EQ(script_setanimdt(Args().F(2.5f)), 0);
  EXPECT_FLOAT_EQ(script_getanimdt(Args()), 2.5f);
  EXPECT_EQ(script_toggle_restart(Args().I(0)), 0);
  EXPECT_EQ(RESTART_ENABLE, 0);
  EXPECT_EQ(script_freedata_rt(Args().I(3)), 0);
  EXPECT_EQ(script_freedata_rt(Args().I(-1)), 0);
  // Outside a running function no char array is found: the buffer goes again.
  strcpy(bufferclip, "again");
  EXPECT_EQ(script_setclip(Args().S("var")), 0);
  EXPECT_EQ(Clip(), "again");
}

TEST_F(Clipboard, ThePlayScript) {
  const auto build = [] {
    Reset();
    Blank();
  };
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/media/clipboard.qes"), build, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> got = play::EmittedTexts(run);
  const std::vector<std::string> want = {"0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0"};
  ASSERT_EQ(got.size(), want.size() + 3);
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k], want[k]) << k;
  EXPECT_NEAR(std::stod(got[11].substr(got[11][0] == '~' ? 1 : 0)), 2.5, 1e-6);
  EXPECT_EQ(got[12], "0");
  EXPECT_EQ(got[13], "0");
  EXPECT_EQ(Clip(), "ab");  // the char array, read within its size, again after the unknown name
  EXPECT_EQ(RESTART_ENABLE, 0);
}

}  // namespace
