// The immediate-mode interface: layout texts, the list's scroll bar and rows,
// the slider's and check box's clicks and colours, one click for one of two
// buttons, lines from files and folders within their table, typing and the
// Delete key on an editable line, the blink counter; the refusals of items and
// lines outside their tables and the clicks that would divide by zero; the
// family's play script in the three executors.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/toolkit/fonte.h"  // Required for: font, EditQuadObserver
#include "media_fixture.h"
#include "render/api.h"  // Required for: C3DAPIBASE::textures
#include "foundation/scriptfiles.h"  // Required for: ScriptFilesOpen()
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scriptapi/media/immediate.h"

namespace {

using media::Args;

class Immediate : public media::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    Clear();
    snprintf(folder_, sizeof folder_, "%s", str_directory_qel);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s/scriptapi/media/", VELMORA_FIXTURES);
    // The scripts' files are read under the path check's roots: the fixture folder is the scene's.
    ASSERT_TRUE(ScriptFilesOpen(str_directory_qel, ""));
    memset(TabKeys, 0, sizeof TabKeys);
    KeyDown = 0;
  }
  void TearDown() override {
    Clear();
    ScriptFilesClose();
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", folder_);
    memset(TabKeys, 0, sizeof TabKeys);
    KeyDown = 0;
    MediaTest::TearDown();
  }
  static void Clear() {
    for (ImmediateItem& it : items) {
      ImmediateFree(&it);
      it = ImmediateItem{};
    }
    CLIGNO = 0;
  }
  static int Op(int n, int value, int op, const char* s = "") {
    return script_interface(Args().I(n).I(value).I(op).S(s));
  }
  void Draw() {
    quads_.clear();
    EXPECT_EQ(Op(0, 0, IMM_DRAW), -1);
  }
  void Click(int x, int y) {
    xMouse = x, yMouse = y;
    Bouton[0] = 1;
  }
  // The quads drawn at (x, y) of size w x h.
  std::vector<EditQuad> At(float x, float y, float w, float h) const {
    std::vector<EditQuad> found;
    for (const EditQuad& q : quads_)
      if (q.x == x && q.y == y && q.w == w && q.h == h) found.push_back(q);
    return found;
  }
  media::DrawnQuads drawn_;
  std::vector<EditQuad>& quads_ = drawn_.quads;
  char folder_[1024] = {};
};

TEST_F(Immediate, LayoutTexts) {
  const struct {
    const char* text;
    int x, y, w, h, r, g, b;
  } cases[] = {{"10:20", 10, 20, 128, 16, 180, 180, 180},      {"1:2:30:40", 1, 2, 30, 40, 180, 180, 180},
               {"1:2:3:4:5:6:7", 1, 2, 3, 4, 5, 6, 7},         {"1:2:3", 0, 0, 128, 16, 180, 180, 180},
               {"1:2:3:4:5:6", 0, 0, 128, 16, 180, 180, 180}, {"", 0, 0, 128, 16, 180, 180, 180},
               {"a:b", 0, 0, 128, 16, 180, 180, 180}};
  for (const auto& c : cases) {
    items[5].x = items[5].y = 99;
    EXPECT_EQ(Op(5, IMM_CHECK, IMM_SET, c.text), -1);
    const ImmediateItem& it = items[5];
    EXPECT_EQ(std::vector<int>({it.x, it.y, it.w, it.h, it.r, it.g, it.b}),
              std::vector<int>({c.x, c.y, c.w, c.h, c.r, c.g, c.b}))
        << c.text;
    EXPECT_STREQ(it.label, "Basic");
    EXPECT_EQ(it.kind, IMM_CHECK);
  }
}

// Numbers past an int or the view are bounded, so that the DRAW's sums stay within an int.
TEST_F(Immediate, LayoutNumbersAreBounded) {
  const struct {
    const char* text;
    int x, y, w, h;
  } cases[] = {{"2147483647:2147483647:9:9", 65536, 65536, 9, 9},
               {"-2147483648:5:2147483647:2147483647", -65536, 5, 65536, 65536},
               {"99999999999999999999:1", 65536, 1, 128, 16},
               {"65536:-65536:65535:-65535", 65536, -65536, 65535, -65535}};
  for (const auto& c : cases)
    for (int kind = IMM_LIST; kind <= IMM_BUTTON; ++kind) {
      EXPECT_EQ(Op(1, kind, IMM_SET, c.text), -1);
      const ImmediateItem& it = items[1];
      EXPECT_EQ(std::vector<int>({it.x, it.y, it.w, it.h}), std::vector<int>({c.x, c.y, c.w, c.h})) << c.text;
      Op(1, IMMEDIATE_LINES, IMM_LENGTH);
      Op(1, 0, IMM_FILL, "first");
      Op(1, IMMEDIATE_LINES - 1, IMM_FILL, "last");
      Op(1, 3, IMM_SETSLIDER);
      Click(c.x + 3, c.y + 3);
      Draw();
      EXPECT_FALSE(quads_.empty()) << c.text;
    }
}

TEST_F(Immediate, TheListShowsAScrollBarOnlyWhenItsRowsAreFewer) {
  Op(0, IMM_LIST, IMM_SET, "10:20:100:16");
  for (int i = 0; i <= 9; ++i) Op(0, i, IMM_FILL, ("line" + std::to_string(i)).c_str());
  const struct {
    int rows;
    size_t bars;
    bool ninth;
  } cases[] = {{5, 1, false}, {9, 0, false}, {10, 0, true}};
  for (const auto& c : cases) {
    Op(0, c.rows, IMM_LENGTH);
    Draw();
    EXPECT_EQ(At(115, 20, 16, 16.0f * (float)c.rows).size(), c.bars) << c.rows;
    EXPECT_EQ(At(10, 20 + 9 * 16, 100, 16).size(), c.ninth ? 1u : 0u) << c.rows;
  }
}

// Every row's box is drawn with the item's texture, also after the text of an
// editable row above it, which the font draws with its page.
TEST_F(Immediate, EveryListRowIsDrawnWithTheItemsTexture) {
  const Fonte saved = font, savedz = fontz;
  font.SetAPI(ToolkitApi());
  font.bitmapHeight = 16;
  for (FonteGlyph& g : font.glyphs) g.width = 8, g.texture = 2013;
  fontz = font;  // the selected row's
  static std::vector<std::pair<EditQuad, int>>* bound = nullptr;
  std::vector<std::pair<EditQuad, int>> quads;
  bound = &quads;
  EditQuadObserver = [](const EditQuad& q) { bound->push_back({q, ToolkitApi()->textures[0]}); };
  Op(0, IMM_LIST, IMM_SET, "10:20:100:16");
  Op(0, 1023, IMM_TEXTURE);
  for (int i = 0; i < 3; ++i) Op(0, i, IMM_FILL, "ab");
  Op(0, 1, IMM_EDIT);    // drawn as it is typed, without a box
  Op(0, 4, IMM_LENGTH);  // three lines and an empty row
  EXPECT_EQ(Op(0, 0, IMM_DRAW), -1);
  EditQuadObserver = nullptr;
  bound = nullptr;
  font = saved, fontz = savedz;
  int boxes = 0, glyphs = 0;
  for (const auto& q : quads) {
    const bool box = q.first.x == 10 && q.first.w == 100 && q.first.h == 16;
    boxes += box, glyphs += q.first.texture == 2013;
    if (box) EXPECT_EQ(q.second, 1023) << "the row at " << q.first.y;
  }
  EXPECT_EQ(boxes, 3);
  EXPECT_EQ(glyphs, 6);
}

TEST_F(Immediate, TheScrollBarTakesAPressAndOneRowIgnoresIt) {
  Op(0, IMM_LIST, IMM_SET, "10:20:100:16");
  for (int i = 0; i <= 9; ++i) Op(0, i, IMM_FILL, "x");
  Op(0, 5, IMM_LENGTH);
  Click(120, 20 + 2 + 32);  // 32 of the 64 pixels the thumb travels
  Draw();
  EXPECT_EQ(Op(0, 0, IMM_POSITION), 32 * 9 / 64);
  EXPECT_EQ(Bouton[0], 0);
  Op(0, 1, IMM_LENGTH);  // R h - h = 0
  Click(120, 25);
  Draw();
  EXPECT_EQ(Op(0, 0, IMM_POSITION), 32 * 9 / 64);
}

TEST_F(Immediate, SliderAndCheckBox) {
  Op(0, IMM_SLIDER, IMM_SET, "10:20:100:20");
  Click(10 + 41, 25);
  Draw();
  EXPECT_EQ(Op(0, 0, IMM_GETSLIDER), 50);
  Draw();  // the knob of the new value
  EXPECT_EQ(At(10 + 1 + 80 * 0.01f * 50, 22, 16, 16).size(), 1u);  // the knob
  // A knob as wide as the track: the click is ignored.
  Op(1, IMM_SLIDER, IMM_SET, "10:60:20:20");
  Op(1, 7, IMM_SETSLIDER);
  Click(10, 65);
  Draw();
  EXPECT_EQ(Op(1, 0, IMM_GETSLIDER), 7);
  Op(2, IMM_CHECK, IMM_SET, "10:120:40:16:200:100:50");
  Op(2, 1023, IMM_TEXTURE);
  Draw();
  std::vector<EditQuad> box = At(10, 120, 16, 16);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_FLOAT_EQ(box[0].r, 200 / 255.0f);
  EXPECT_FLOAT_EQ(box[0].g, 100 / 255.0f);
  EXPECT_EQ(box[0].texture, 1023);
  Click(18, 128);
  Draw();
  EXPECT_EQ(Op(2, 0, IMM_GETCHECK), 1);
  Draw();
  std::vector<EditQuad> inner = At(12, 122, 12, 12);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_FLOAT_EQ(inner[0].r, 1 - 200 / 255.0f);
  EXPECT_FLOAT_EQ(inner[0].b, 1 - 50 / 255.0f);
  Click(10, 120);  // the outer square's corner is outside the inner one
  Draw();
  EXPECT_EQ(Op(2, 0, IMM_GETCHECK), 1);
}

TEST_F(Immediate, OneClickPressesTheLowerNumberedOfTwoButtons) {
  Op(3, IMM_BUTTON, IMM_SET, "10:20:100:20");
  Op(7, IMM_BUTTON, IMM_SET, "50:30:100:20");
  Click(60, 35);
  Draw();
  EXPECT_EQ(Op(3, 0, IMM_GETSTATE), 1);
  EXPECT_EQ(Op(7, 0, IMM_GETSTATE), 0);
  Draw();
  EXPECT_EQ(Op(3, 0, IMM_GETSTATE), 0);  // only in the pass of the click
}

// A press released within one input read (BoutonQuick) presses a button once, the button left up.
TEST_F(Immediate, AQuickClickPressesOnce) {
  Op(3, IMM_BUTTON, IMM_SET, "10:20:100:20");
  xMouse = 60, yMouse = 30;
  BoutonQuick = 1;
  Draw();
  EXPECT_EQ(Op(3, 0, IMM_GETSTATE), 1);
  EXPECT_EQ(BoutonQuick, 0);
  EXPECT_EQ(Bouton[0], 0);
  Draw();
  EXPECT_EQ(Op(3, 0, IMM_GETSTATE), 0);
}

TEST_F(Immediate, LinesFromFilesAndFolders) {
  EXPECT_EQ(Op(0, 0, IMM_FILLTEXT, "three.txt"), 3);
  const char* want[3] = {"one\n", "two\n", "three\n"};
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(items[0].lines[i], want[i]);
  EXPECT_EQ(Op(0, 10, IMM_FILLTEXT, "missing.txt"), 10);
  EXPECT_EQ(Op(0, 10, IMM_FILLTEXT, "../media/three.txt"), 10);
  EXPECT_EQ(Op(0, 4094, IMM_FILLTEXT, "three.txt"), 4096);  // stops at line 4,095
  Op(1, 0, IMM_FILLDIR);
  std::vector<std::string> dirs, files;
  for (int i = 0; items[1].lines && i < IMMEDIATE_LINES && items[1].lines[i]; ++i) dirs.push_back(items[1].lines[i]);
  EXPECT_NE(std::find(dirs.begin(), dirs.end(), "[files]"), dirs.end());
  EXPECT_NE(std::find(dirs.begin(), dirs.end(), "[.]"), dirs.end());
  Op(2, 0, IMM_FILLFILES, "a.PNG");
  for (int i = 0; items[2].lines && i < IMMEDIATE_LINES && items[2].lines[i]; ++i) files.push_back(items[2].lines[i]);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"broken.png", "tools.png"}));
  Op(2, 4095, IMM_FILLFILES, "a.png");
  EXPECT_EQ(items[2].lines[4095] != nullptr, true);
}

TEST_F(Immediate, TypingAndDeletingOnTheSelectedLine) {
  Op(0, IMM_LIST, IMM_SET, "10:20:200:16");
  Op(0, 3, IMM_LENGTH);
  Op(0, 0, IMM_FILL, "xyz");
  Op(0, 0, IMM_EDIT);
  items[0].state = 2;
  KeyDown = 1;
  LastKeyDown = 'a';
  Draw();
  EXPECT_STREQ(items[0].lines[0], "xyaz");
  EXPECT_EQ(Op(0, 0, IMM_GETSTATE), 3);
  EXPECT_EQ(KeyDown, 0);
  TabKeys[296] = 1;
  Draw();
  EXPECT_STREQ(items[0].lines[0], "xyz");
  EXPECT_EQ(Op(0, 0, IMM_GETSTATE), 2);
  EXPECT_EQ(TabKeys[296], 0);
  const struct {
    int key;
    int selected, cursor;
  } keys[] = {{259, 0, 3}, {259, 0, 3}, {258, 0, 2}, {257, 1, 0}, {256, 0, 0}, {13, 1, 0}};
  for (const auto& k : keys) {
    TabKeys[k.key] = 1;
    Draw();
    EXPECT_EQ(items[0].selected, k.selected) << k.key;
    EXPECT_EQ(items[0].state, k.cursor) << k.key;
  }
  KeyDown = 1;
  LastKeyDown = '#';  // not a key the lines take
  items[0].selected = 0;
  Draw();
  EXPECT_STREQ(items[0].lines[0], "xyz");
}

TEST_F(Immediate, TheBlinkCounterAndTheRefusals) {
  for (int k = 1; k <= 12; ++k) {
    Op(0, 0, IMM_GETINT);
    EXPECT_EQ(CLIGNO, k % 10);
  }
  const struct {
    int n, value, op;
    const char* message;
  } cases[] = {{512, 0, IMM_SET, "Overbounds (interface in ) 512 of [0..512]"},
               {-1, 0, IMM_GETINT, "Overbounds (interface in ) -1 of [0..512]"},
               {0, 4096, IMM_FILL, "Overbounds (interface in ) 4096 of [0..4096]"},
               {0, -1, IMM_GETTEXT, "Overbounds (interface in ) -1 of [0..4096]"},
               {0, 5000, IMM_FILLTEXT, "Overbounds (interface in ) 5000 of [0..4096]"},
               {0, 4097, IMM_LENGTH, "Overbounds (interface in ) 4097 of [0..4097]"}};
  for (const auto& c : cases) {
    ClearError();
    EXPECT_EQ(Op(c.n, c.value, c.op, "10:10"), -1);
    EXPECT_EQ(Error(), c.message);
  }
  EXPECT_EQ(items[0].kind, 0);
  EXPECT_EQ(items[0].lines, nullptr);
  // A line that does not exist: silent, the text left.
  ClearError();
  Args a;
  a.I(0).I(3).I(IMM_GETTEXT).S("kept");
  EXPECT_EQ(script_interface(a), -1);
  EXPECT_EQ(a.Text(3), "kept");
  EXPECT_EQ(Op(0, 3, IMM_SETTEXT, "new"), -1);
  EXPECT_EQ(Error(), "");
  Op(0, 3, IMM_FILL, std::string(2000, 'q').c_str());
  EXPECT_EQ(strlen(items[0].lines[3]), (size_t)IMMEDIATE_LINE - 1);
  Args b;
  b.I(0).I(3).I(IMM_GETTEXT).S("", 5);
  script_interface(b);
  EXPECT_EQ(b.Text(3), "qqqq");
  EXPECT_EQ(Op(0, 0, IMM_FREE), -1);
  EXPECT_EQ(items[0].kind, -1);
  EXPECT_EQ(items[0].lines, nullptr);
}

TEST_F(Immediate, ThePlayScript) {
  const auto build = [] {
    Reset();
    Clear();
    xMouse = 18, yMouse = 28;
    Bouton[0] = 1;
  };
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/media/immediate.qes"), build, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> want = {"-1", "-1", "-1", "-1", "30", "-1", "-1", "-1", "7",  "-1", "-1",
                                         "-1", "-1", "4",  "-1", "one\n", "-1", "-1", "-1", "-1", "-1",
                                         "-1", "0",  "0",  "0",  "-1", "1",  "-1", "-1", "1",  "0",  "0",
                                         "-1", "-1", "-1"};
  EXPECT_EQ(play::EmittedTexts(run), want);
  EXPECT_EQ(run.phases.back().error, "Overbounds (interface in CLOSE) 512 of [0..512]");
}

}  // namespace
