// Shader editor frames through the recording back end: colour classes, the word
// hint, the message view, zoom and wheel, mouse selection, the keys, block indent
// and the find field.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "../../render/interface_fixture.h"
#include "editor/text/editinput.h"
#include "editor/text/editshd.h"
#include "editor/toolkit/fonte.h"

extern std::string TestClipboard;

namespace {

std::vector<EditQuad> Seen;
void Watch(const EditQuad& q) { Seen.push_back(q); }
int Compiled = 0;
void Compile() { ++Compiled; }

const float W = 800, H = 600;

// Glyphs 6 pixels wide and 16 high: rows of 8 pixels and cells of 4.125 at zoom 1;
// the gutter is 27 wide and the text starts at x = 35.
unsigned char* Strip(int* width) {
  *width = 223 * 7;
  unsigned char* rgba = (unsigned char*)calloc((size_t)*width * 16 * 4, 1);
  for (int g = 0; g < 223; ++g)
    for (int x = 1; x < 7; ++x)
      for (int y = 0; y < 16; ++y) rgba[((long)y * *width + g * 7 + x) * 4 + 3] = 255;
  return rgba;
}

const float ROW = 8, CELL = 4.125f, X0 = 35;

class ShaderFrameTest : public InterfaceTest {
 protected:
  Fonte font;
  std::unique_ptr<EditShd> ed{new EditShd};
  void SetUp() override {
    MakeWithVideo();
    ClearEditInput();
    font.SetAPI(api);
    int w;
    unsigned char* strip = Strip(&w);
    ASSERT_EQ(font.MemLoad(strip, w, 16, nullptr, 1011), 1);
    font.SetEspace(1);
    font.SetEspacement(5);
    ed->Init(&font);
    ed->setFunc(Compile);
    EditQuadObserver = Watch;
    Compiled = 0;
    xMouse = yMouse = 590;  // inside, below the rows
  }
  void TearDown() override {
    EditQuadObserver = nullptr;
    ClearEditInput();
    font.Free();
    Drop();
  }
  unsigned char Frame() {
    Seen.clear();
    return ed->draw(0, 0, W, H, 0, 1);
  }
  void Press(int key) {
    TabKeys[key] = 1;
    Frame();
  }
  void Command(char key) {
    TabKeys[338] = 1;
    TabKeys[(unsigned char)key] = 1;
    Frame();
    TabKeys[338] = 0;
  }
  void Type(const char* s) {
    for (; *s; ++s) {
      KeyDown = 1;
      LastKeyDown = (unsigned char)*s;
      Frame();
    }
  }
  // Colour classes of the glyphs drawn on row 0 right of the gutter, in order.
  std::string Classes() const {
    static const float colours[10][3] = {{1, 1, 1},    {0, 0.75f, 0.75f}, {1, 1, 0.6f},       {0, 0.5f, 1},
                                         {1, 0.5f, 1}, {1, 0.5f, 0},      {1, 0.25f, 0.25f}, {-1, -1, -1},
                                         {-1, -1, -1}, {0.5f, 0.5f, 0.5f}};
    std::string out;
    for (const EditQuad& q : Seen) {
      if (q.texture == 1023 || q.y != 0 || q.x < 30) continue;
      char cls = '?';
      for (int k = 0; k < 10; ++k)
        if (q.r == colours[k][0] && q.g == colours[k][1] && q.b == colours[k][2]) cls = (char)('0' + k);
      out += cls;
    }
    return out;
  }
  int Count(float r, float g, float b) const {
    int n = 0;
    for (const EditQuad& q : Seen)
      if (q.r == r && q.g == g && q.b == b) ++n;
    return n;
  }
  std::string Lines(int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += "line " + std::to_string(i) + "\n";
    return t;
  }
};

TEST_F(ShaderFrameTest, ColourClassesOfDrawnCharacters) {
  struct Case {
    const char* line;
    const char* classes;  // one digit for each drawn (non-blank) character
  };
  const Case cases[] = {
      {"tex2", "0000"},               // a digit after letters is no number
      {"x = 2.5", "05151"},           // both digits of 2.5 are numbers
      {"a.xyz", "05444"},             // member letters after '.'
      {"float4 v;", "66666605"},      // type word, punctuation
      {"[PASS0]", "5555555"},         // section word and brackets
      {"sample(1)", "222222515"},     // built-in word
      {"\"a#b\" c", "229999"},        // '#' opens a comment even inside quotes
      {"\"//\" x", "22220"},          // two slashes inside quotes do not
      {"x // y", "0999"},             // a comment to the end of the row
      {"$ab$ if", "555566"},          // text between '$' marks, control word
      {"return x", "6666660"},
  };
  for (const Case& c : cases) {
    ed->setText(c.line);
    ed->blinkTimer = 30;  // caret hidden
    Frame();
    EXPECT_EQ(Classes(), c.classes) << c.line;
  }
  // The message view draws everything in class 3, with no gutter, caret or numbers.
  ed->setFixed();
  ed->setText("float4 x; // y");
  ed->blinkTimer = 0;
  Frame();
  EXPECT_EQ(ed->marginWidth, 0);
  EXPECT_EQ(Count(0, 0.5f, 1), 11);
  EXPECT_EQ(Count(0, 1, 0), 0);
  EXPECT_EQ(Count(1, 1, 1) , 1);  // the horizontal track only
}

// The gutter's digits sit in fixed cells as wide as the widest digit (6 here) and
// end at the same place on every row, from the first frame on, whether or not
// the script editor has measured the shared font yet.
TEST_F(ShaderFrameTest, LineNumbersInFixedCellsOnTheFirstFrame) {
  ASSERT_EQ(font.cellWidth, -1);
  ed->setText(Lines(12).c_str());
  Frame();
  EXPECT_EQ(font.cellWidth, 6);
  const float g = ROW / 16;  // glyph scale: rows as high as the 16-pixel glyphs
  std::vector<std::vector<float>> rows(12);
  for (const EditQuad& q : Seen)
    if (q.r == 0 && q.g == 1 && q.b == 0 && q.y >= 0 && q.y < 12 * ROW) rows[(int)(q.y / ROW)].push_back(q.x);
  for (int r = 0; r < 12; ++r) {
    SCOPED_TRACE(r);
    ASSERT_EQ(rows[r].size(), r < 10 ? 1u : 2u);
    if (rows[r].size() == 2) { EXPECT_FLOAT_EQ(rows[r][1] - rows[r][0], 7 * g); }
    EXPECT_FLOAT_EQ(rows[r].back(), rows[0].back());
  }
}

TEST_F(ShaderFrameTest, WordHintAfterTheLineEnd) {
  struct Case {
    const char* line;
    int hinted;
  };
  const Case cases[] = {{"x = samp", 2}, {"x = sample", 0}, {"x = samp // c", 0}, {"zzz", 0}};
  for (const Case& c : cases) {
    ed->setText(c.line);
    ed->cursorOffset = (int)strlen(c.line);
    ed->formatText();
    Frame();
    EXPECT_EQ(Count(0.1f, 0.3f, 0.3f), c.hinted) << c.line;
  }
  // Not at the line's end: no hint.
  ed->setText("x = samp");
  ed->cursorOffset = 2;
  ed->formatText();
  Frame();
  EXPECT_EQ(Count(0.1f, 0.3f, 0.3f), 0);
}

TEST_F(ShaderFrameTest, ZoomAndWheel) {
  ed->setText(Lines(200).c_str());
  Frame();
  ed->firstLine = 0;
  xMouse = yMouse = 300;
  struct Case {
    int control, wheel;
    float zoom;
    int first;
  };
  // Control+wheel zooms within 1.0 .. 2.0; the bare wheel scrolls one line a step.
  const Case cases[] = {{1, -1, 1.0f, 0}, {0, 1, 1.0f, 1}, {0, 1, 1.0f, 2}, {0, -1, 1.0f, 1}, {1, 1, 1.05f, 1}};
  for (const Case& c : cases) {
    TabKeys[332] = c.control;
    WHEEL_VALUE = c.wheel;
    Frame();
    EXPECT_FLOAT_EQ(ed->zoom, c.zoom);
    EXPECT_EQ(ed->firstLine, c.first);
    EXPECT_EQ(WHEEL_VALUE, 0);
  }
  for (int k = 0; k < 40; ++k) {
    WHEEL_VALUE = 1;
    Frame();
  }
  EXPECT_FLOAT_EQ(ed->zoom, 2.0f);
  TabKeys[332] = 0;
  ed->firstLine = 0;
  WHEEL_VALUE = -1;
  Frame();
  EXPECT_EQ(ed->firstLine, 0);  // never above the first line
}

TEST_F(ShaderFrameTest, SelectionHighlightEitherWay) {
  ed->setText("line zero\nline one\nline two\nthree\nfour\n");
  for (bool reversed : {false, true}) {
    ed->selStartLine = reversed ? 4 : 2, ed->selStartColumn = reversed ? 1 : 5;
    ed->selEndLine = reversed ? 2 : 4, ed->selEndColumn = reversed ? 5 : 1;
    EXPECT_EQ(Frame(), 1);
    // Line 2 from column 5 (3 characters), all of line 3 (5), column 0 of line 4.
    EXPECT_EQ(Count(1, 0, 1), 3 + 5 + 1);
  }
  // Backspace deletes exactly that range and leaves the caret at line 2 column 5.
  Press(127);
  EXPECT_STREQ(ed->text, "line zero\nline one\nline our\n");
  EXPECT_EQ(ed->cursorLine, 2);
  EXPECT_EQ(ed->cursorColumn, 5);
  EXPECT_EQ(ed->selStartLine, -1);
}

TEST_F(ShaderFrameTest, ClickAndDrag) {
  ed->setText("abcdef\nghijkl\nmnopqr\n");
  // A click on 'd' of line 0 puts the caret before it.
  xMouse = (int)(X0 + 3 * CELL + 1), yMouse = (int)(ROW / 2);
  Bouton[0] = 1;
  Frame();
  Bouton[0] = 0;
  Frame();
  EXPECT_EQ(ed->cursorLine, 0);
  EXPECT_EQ(ed->cursorColumn, 3);
  EXPECT_EQ(ed->cursorOffset, 3);
  EXPECT_EQ(ed->selStartLine, -1);
  // A drag from line 1 column 1 to line 2 column 4 selects and leaves the caret.
  xMouse = (int)(X0 + 1 * CELL + 1), yMouse = (int)(ROW + ROW / 2);
  Bouton[0] = 1;
  Frame();
  xMouse = (int)(X0 + 4 * CELL + 1), yMouse = (int)(2 * ROW + ROW / 2);
  Frame();
  Bouton[0] = 0;
  Frame();
  EXPECT_EQ(ed->cursorOffset, 3);
  EXPECT_EQ(ed->selStartLine, 1);
  EXPECT_EQ(ed->selStartColumn, 1);
  EXPECT_EQ(ed->selEndLine, 2);
  EXPECT_EQ(ed->selEndColumn, 4);
  // Beyond the line's end the hit is the line's length.
  xMouse = (int)(X0 + 20 * CELL), yMouse = (int)(ROW / 2);
  Bouton[0] = 1;
  Frame();
  Bouton[0] = 0;
  Frame();
  EXPECT_EQ(ed->cursorColumn, 6);
}

TEST_F(ShaderFrameTest, TypingInsertAndOverwrite) {
  ed->setText("xyz");
  Type("abc");
  EXPECT_STREQ(ed->text, "abcxyz");
  EXPECT_EQ(ed->cursorOffset, 3);
  Press(295);  // Insert: overwrite mode
  EXPECT_EQ(ed->insertMode, 0);
  Type("abc");
  EXPECT_STREQ(ed->text, "abccyz");
  EXPECT_EQ(ed->cursorOffset, 3);
  // Function keys typed as characters are dropped.
  KeyDown = 1;
  LastKeyDown = 266;
  Frame();
  EXPECT_STREQ(ed->text, "abccyz");
  // F7 compiles; Command+Z undoes.
  Press(266);
  EXPECT_EQ(Compiled, 1);
  Command('z');
  EXPECT_STREQ(ed->text, "xyz");
}

TEST_F(ShaderFrameTest, SelectAllCopyAndCut) {
  ed->setText("ab\ncd\n");
  Command('a');
  Command('c');
  EXPECT_EQ(TestClipboard, "ab\r\ncd");
  Command('X');
  EXPECT_STREQ(ed->text, "\n");
  Command('v');
  EXPECT_STREQ(ed->text, "ab\ncd\n");
}

TEST_F(ShaderFrameTest, BlockIndentAndOutdent) {
  struct Case {
    const char* text;
    int endLine, endColumn;
    const char* indented;
  };
  const Case cases[] = {
      {"a\nb\nc\nd\n", 2, 1, "\ta\n\tb\n\tc\nd\n"},
      {"a\nb\nc\nd\n", 3, 0, "\ta\n\tb\n\tc\nd\n"},  // an end at column 0 leaves its line
  };
  for (const Case& c : cases) {
    ed->setText(c.text);
    ed->selStartLine = 0, ed->selStartColumn = 0, ed->selEndLine = c.endLine, ed->selEndColumn = c.endColumn;
    Press(9);
    EXPECT_STREQ(ed->text, c.indented);
    TabKeys[329] = 1;
    ed->selStartLine = 0, ed->selStartColumn = 0, ed->selEndLine = c.endLine, ed->selEndColumn = c.endColumn;
    Press(9);
    TabKeys[329] = 0;
    EXPECT_STREQ(ed->text, c.text);
  }
  // Outdent leaves lines without a leading tab.
  ed->setText("\ta\nb\n\tc\n");
  ed->selStartLine = 0, ed->selStartColumn = 0, ed->selEndLine = 2, ed->selEndColumn = 2;
  TabKeys[329] = 1;
  Press(9);
  TabKeys[329] = 0;
  EXPECT_STREQ(ed->text, "a\nb\nc\n");
  // Without a selection Tab types a tab.
  ed->setText("x");
  ed->clearUndo();
  Press(9);
  EXPECT_STREQ(ed->text, "\tx");
}

TEST_F(ShaderFrameTest, ArrowsScrollTheCaretIntoView) {
  ed->setText(Lines(200).c_str());
  Frame();
  const int V = ed->visibleLines;
  ASSERT_EQ(V, (int)((H - 20) / ROW));
  ed->cursorOffset = (int)(ed->lineStart[V - 1] - ed->text) + 3;
  ed->formatText();
  Press(257);  // Down from the last shown row
  EXPECT_EQ(ed->cursorLine, V);
  EXPECT_EQ(ed->cursorColumn, 3);
  EXPECT_EQ(ed->firstLine, 1);
  EXPECT_EQ(timelapse[257], -15);  // repeats after 15 frames
  Press(256);
  Press(256);  // Up on the first shown row
  EXPECT_EQ(ed->cursorLine, V - 2);
  ed->cursorOffset = (int)(ed->lineStart[1] - ed->text);
  ed->formatText();
  timelapse[256] = 0;
  Press(256);
  EXPECT_EQ(ed->firstLine, 0);
  EXPECT_EQ(ed->cursorLine, 0);
  Press(258);  // Left at the start does nothing
  EXPECT_EQ(ed->cursorOffset, 0);
  Press(299);  // End
  EXPECT_EQ(ed->cursorColumn, 6);
}

TEST_F(ShaderFrameTest, FindFieldSearchesOnAndWraps) {
  ed->setText("vec4 col;\ncol = x;\ny = col;\n");
  ed->cursorOffset = 6;  // inside the first "col"
  ed->formatText();
  Command('f');
  EXPECT_EQ(ed->findMode, 1);
  EXPECT_STREQ(ed->findText, "col");
  // The first occurrence from caret - 3 on: the word itself, selected.
  EXPECT_EQ(ed->selStartLine, 0);
  EXPECT_EQ(ed->selStartColumn, 5);
  EXPECT_EQ(ed->selEndColumn, 8);
  EXPECT_EQ(ed->cursorOffset, 8);
  Frame();
  EXPECT_EQ(ed->selStartLine, 0);  // stays on it
  struct Step {
    int line, column;
  };
  const Step steps[] = {{1, 0}, {2, 4}, {0, 5}};  // Return moves on, then wraps
  for (const Step& s : steps) {
    Press(13);
    timelapse[13] = 0;
    EXPECT_EQ(ed->selStartLine, s.line);
    EXPECT_EQ(ed->selStartColumn, s.column);
  }
  Press(27);
  EXPECT_EQ(ed->findMode, 0);
}

TEST_F(ShaderFrameTest, FixedEditorTakesNoKeys) {
  ed->setFixed();
  ed->setText("abc\ndef\n");
  Type("x");
  Press(9);
  Press(13);
  Command('f');
  Command('a');
  EXPECT_STREQ(ed->text, "abc\ndef\n");
  EXPECT_EQ(ed->findMode, 0);
  EXPECT_EQ(ed->selStartLine, -1);
  TabKeys[257] = 1;
  KeyDown = 1;
  Frame();
  EXPECT_EQ(KeyDown, 0);
  EXPECT_EQ(ed->cursorOffset, 0);
}

}  // namespace
