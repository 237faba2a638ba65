// Message boxes, memory and paths: the box's measure (twice as tall past half
// the view, at least 100 wide) and layout scaled for the desktop and centred,
// its own "Ok" closing it whatever box is newer, a freed slot forgotten;
// byte arithmetic and copies within both arrays; the parts of paths; the file
// test by the script files' rule; the family's play script in the three executors.
#include <string>
#include <vector>

#include "editor/text/variant.h"  // Required for: EDIT_HOOKS
#include "media_fixture.h"
#include "platform/duzod/startup.h"  // Required for: DesktopScale
#include "scene/savestate.h"         // Required for: str_directory_qel
#include "scriptapi/media/memory.h"
#include "scriptapi/media/messagebox.h"
#include "scriptapi/media/windowing.h"

namespace {

using media::Args;
using media::ResourceFonts;

class MessageBoxes : public media::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    hooks_ = EDIT_HOOKS;
    EDIT_HOOKS.GetDirectoryFonts = ResourceFonts;
    ASSERT_EQ(script_initwindowing(Args().I(1023).F(1.0f).S("tahoma.ttf")), 0);
    scale_ = GI.text_scale;
    GI.text_scale = 1.0f;
    DesktopScale = 1.0f;
    snprintf(folder_, sizeof folder_, "%s", str_directory_qel);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s/scriptapi/media/", VELMORA_FIXTURES);
    MessageBoxReset();
  }
  void TearDown() override {
    GI.text_scale = scale_;
    EDIT_HOOKS = hooks_;
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", folder_);
    MessageBoxReset();
    MediaTest::TearDown();
  }
  // A message exactly width pixels wide in the interface font: one letter
  // repeated, then spaces.
  static std::string Wide(int width) {
    const int space = (int)GI.main_font.LenString(" ");
    for (char c = 'a'; c <= 'z'; ++c) {
      const int w = (int)GI.main_font.LenString(std::string(1, c).c_str());
      for (int n = 1; w > 0 && n * w <= width; ++n)
        if (space > 0 && (width - n * w) % space == 0) {
          const std::string text = std::string((size_t)n, c) + std::string((size_t)((width - n * w) / space), ' ');
          if ((int)GI.main_font.LenString(text.c_str()) == width) return text;
        }
    }
    return "";
  }
  EditHooks hooks_;
  float scale_ = 1;
  char folder_[1024] = {};
};

TEST_F(MessageBoxes, TheMeasure) {
  const int H = GI.main_font.bitmapHeight;
  ASSERT_GT(H, 0);
  const struct {
    int width;  // of the message in pixels
    int w, h;
  } cases[] = {{200, 180, H}, {355, 319, H}, {358, 322, 2 * H}, {20, 100, H}};
  for (const auto& c : cases) {
    const std::string text = Wide(c.width);
    ASSERT_FALSE(text.empty()) << c.width;
    int w = 0, h = 0;
    MessageBoxMeasure(text.c_str(), &w, &h);
    EXPECT_EQ(w, c.w) << c.width;
    EXPECT_EQ(h, c.h) << c.width;
  }
  int w = 0, h = 0;
  MessageBoxMeasure("", &w, &h);
  EXPECT_EQ(w, 100);  // an empty message still gets an "Ok" that can be pressed
  const std::string huge(9000, 'm');
  MessageBoxMeasure(huge.c_str(), &w, &h);
  int cut_w = 0;
  MessageBoxMeasure(huge.substr(0, 4095).c_str(), &cut_w, &h);
  EXPECT_EQ(w, cut_w);
}

TEST_F(MessageBoxes, TheHandlerClosesOnlyATrackedBox) {
  const int a = script_newdialog(Args().S("A").I(0).I(0).I(100).I(100));
  EVENT_ID = MESSAGEBOX_OK;
  EVENT_SLOT = a;
  EXPECT_EQ(script_newmessagebox_handling(Args()), 0);  // a dialog, not a box
  EXPECT_NE(windowing_dialogs[a], nullptr);
  EVENT_SLOT = -1;
  EXPECT_EQ(script_newmessagebox_handling(Args()), 0);
  EXPECT_EQ(script_messagebox_status(Args()), 0);
}

// While a scene module runs, the box is a native window whose wait loop reads
// it: its Ok closes it for that loop (freed once it has ended) instead of
// deleting it under the loop.
TEST_F(MessageBoxes, AModulesBoxIsLeftToItsWindowsWait) {
  std::vector<std::string> seen;
  const auto build = [] {
    Reset();
    MessageBoxReset();
  };
  const auto frame = [&seen](Program*) {
    const int box = DLG_MESSAGEBOX;
    if (box < 0) return;
    bwDialog* d = windowing_dialogs[box];
    int module = 0;
    SCENEMODULE = &module;
    EVENT_ID = MESSAGEBOX_OK;
    EVENT_SLOT = box;
    const int closed = script_newmessagebox_handling(Args());
    SCENEMODULE = nullptr;
    EVENT_SLOT = -1;
    seen.push_back(std::to_string(closed) + (windowing_dialogs[box] == d ? " kept" : " gone") +
                   (d && windowing_dialogs[box] == d && d->close_requested && killDialogVar == d ? " marked" : "") +
                   " open " + std::to_string(script_messagebox_status(Args())));
    if (killDialogVar == d) {  // as the window's loop does once it has ended
      ReleaseDialog(box);
      killDialogVar = nullptr;
    }
  };
  std::string differences;
  const play::Run run = play::RunAllModes(play::Script("box = newMessageBox(\"Note\", \"Saved.\");", "", "", "int box;\r\n"),
                                          build, 1, &differences, frame);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_FALSE(seen.empty());
  for (const std::string& s : seen) EXPECT_EQ(s, "1 kept marked open 0");
}

// Offsets and counts outside either array: refused, the destination unchanged.
TEST_F(MessageBoxes, CopiesOutsideTheArraysChangeNothing) {
  const struct {
    const char* call;
    const char* message;
  } cases[] = {{"memoryCopyOffset(\"a\", -1, \"b\", 0, 2)", "Overbounds (memoryCopyOffset in OPEN) -1 of [0..4]"},
               {"memoryCopyOffset(\"a\", 0, \"b\", 1, 8)", "Overbounds (memoryCopyOffset in OPEN) 8 of [0..4]"},
               {"memoryCopyOffset(\"a\", 0, \"b\", 0, -2)", "Overbounds (memoryCopyOffset in OPEN) -2 of [0..4]"},
               {"memoryCopy(\"a\", \"b\", 5)", "Overbounds (memoryCopy in OPEN) 5 of [0..4]"},
               {"memoryCopy(\"b\", \"a\", 5)", "Overbounds (memoryCopy in OPEN) 5 of [0..4]"},
               {"memoryAdd(\"a\", \"c\", 3)", "Overbounds (memoryAdd in OPEN) 3 of [0..2]"},
               {"memorySet(\"a\", 7, 5)", "Overbounds (memorySet in OPEN) 5 of [0..4]"},
               {"memoryZero(\"a\", -1)", "Overbounds (memoryZero in OPEN) -1 of [0..4]"}};
  for (const auto& c : cases) {
    const std::string open = std::string("a[0] = 65;\r\na[1] = 0;\r\nb[0] = 66;\r\nb[1] = 66;\r\nc[0] = 67;\r\n"
                                         "emit(") + c.call + ");\r\nemits(a);";
    std::string differences;
    const play::Run run = play::RunAllModes(play::Script(open, "", "", "char a[4];\r\nchar b[4];\r\nchar c[2];\r\n"),
                                            [] { Reset(); }, 1, &differences);
    EXPECT_EQ(differences, "");
    ASSERT_TRUE(run.compiled) << run.messages;
    const std::vector<std::string> got = play::EmittedTexts(run);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], "-1") << c.call;
    if (got.size() > 1) EXPECT_EQ(got[1], "A") << c.call;
    EXPECT_EQ(run.phases.front().error, c.message);
  }
}

TEST_F(MessageBoxes, PathsSplitAtTheirLastSlash) {
  const struct {
    const char* path;
    int capacity;
    const char* dir;
    const char* file;
  } cases[] = {{"a\\b\\c.txt", 64, "c.txt", "a/b"}, {"a/b/c.txt", 64, "c.txt", "a/b"},
               {"name", 64, "ame", ""},            {"/name", 64, "name", ""},
               {"", 64, "", ""},                   {"x/", 64, "", "x"},
               {"a\\b\\c.txt", 3, "c.", "a/"}};
  for (const auto& c : cases) {
    Args d, f;
    d.S(c.path).S("old", c.capacity);
    f.S(c.path).S("old", c.capacity);
    EXPECT_EQ(script_pathdir(d), 0);
    EXPECT_EQ(script_pathfile(f), 0);
    EXPECT_EQ(d.Text(1), c.dir) << c.path;
    EXPECT_EQ(f.Text(1), c.file) << c.path;
  }
}

TEST_F(MessageBoxes, FilesAreTestedByTheScriptFilesRule) {
  const struct {
    const char* name;
    int is;
  } cases[] = {{"tools.png", 1}, {"files/one.txt", 1}, {"files", 0},         {"nosuch", 0},
               {"../media/tools.png", 0}, {"/etc/hostname", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(script_isafile(Args().S(c.name)), c.is) << c.name;
}

// Two boxes: the first one's "Ok", pressed in its own draw, closes it and
// leaves the newer one tracked; freeing that one forgets it.
TEST_F(MessageBoxes, TwoBoxes) {
  int frames = 0;
  const auto build = [&frames] {
    Reset();
    MessageBoxReset();
    frames = 0;
  };
  const auto frame = [&frames](Program*) {
    if (++frames == 1) media::PressItem(0, 1);  // the first box's "Ok"
  };
  const std::string open = "first = newMessageBox(\"One\", \"First\");\r\nsecond = newMessageBox(\"Two\", \"Second\");";
  const std::string loop =
      "emit(drawSingleDialog(first, 1));\r\nemit(MessageBoxActive());\r\nemit(getDialogX(first));\r\n"
      "emit(getDialogW(second));";
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::Script(open, loop, "emit(freeDialog(second));\r\nemit(MessageBoxActive());",
                                     "int first;\r\nint second;\r\n"),
                        build, 2, &differences, frame);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> got = play::EmittedTexts(run);
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[0], "0");
  EXPECT_EQ(got[1], "1");
  EXPECT_NE(got[2], "-1");
  EXPECT_NE(got[3], "-1");
  EXPECT_EQ(got[4], "0");
  EXPECT_EQ(got[5], "1");   // the newer box is still open
  EXPECT_EQ(got[6], "-1");  // the first is gone
  EXPECT_NE(got[7], "-1");
  EXPECT_EQ(got[8], "0");
  EXPECT_EQ(got[9], "0");  // the freed box is forgotten
}

TEST_F(MessageBoxes, ThePlayScript) {
  int frames = 0;
  const auto build = [&frames] {
    Reset();
    MessageBoxReset();
    DesktopScale = 1.0f;
    frames = 0;
  };
  const auto frame = [&frames](Program*) {
    if (++frames == 1) media::PressItem(0, 1);  // the first box's "Ok"
  };
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/media/messagebox.qes"), build, 2, &differences, frame);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> want = {
      "0", "0", "1", "0", "120", "0", "\xff", "0", "", "0", "F", "0", "\xfe", "0", "0", "\xff\xff\xff", "0", "",
      "0", "xy", "0", "xxy", "-1", "0", "c.txt", "0", "a/b", "0", "ame", "0", "", "0", "a/b", "1", "0", "0",
      "0", "1", "0", "0", "-1"};
  EXPECT_EQ(play::EmittedTexts(run), want);
  EXPECT_EQ(run.phases.back().error, "Overbounds (memoryCopyOffset in CLOSE) 5 of [0..4]");
}

}  // namespace
