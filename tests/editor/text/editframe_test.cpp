// Script editor frames through the recording back end: stripes, margin numbers,
// section bands, message rows, zoom, double click, key repeat, the find bar,
// Tab over a selection, compiling and the frame's result.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "../../render/interface_fixture.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "foundation/globals.h"

namespace {

std::vector<EditQuad> Seen;
void Watch(const EditQuad& q) { Seen.push_back(q); }

std::vector<std::string> Infos;
void Info(const char* m) { Infos.push_back(m); }
int Compiled = 0;
void Compile() { ++Compiled; }

const float W = 800, H = 600;

// A strip of 223 runs 6 pixels wide and 16 high: glyph height 16, so rows of 8
// pixels at zoom 1.
unsigned char* Strip(int* width) {
  *width = 223 * 7;
  unsigned char* rgba = (unsigned char*)calloc((size_t)*width * 16 * 4, 1);
  for (int g = 0; g < 223; ++g)
    for (int x = 1; x < 7; ++x)
      for (int y = 0; y < 16; ++y) rgba[((long)y * *width + g * 7 + x) * 4 + 3] = 255;
  return rgba;
}

class FrameTest : public InterfaceTest {
 protected:
  std::unique_ptr<Edit> ed{new Edit};
  void SetUp() override {
    MakeWithVideo();
    ClearEditInput();
    ed->editorFont.SetAPI(api);
    int w;
    unsigned char* strip = Strip(&w);
    ASSERT_EQ(ed->editorFont.MemLoad(strip, w, 16, nullptr, 1011), 1);
    ed->editorFont.SetEspace(1);
    ed->editorFont.SetEspacement(5);
    ed->ConvertInner();
    ed->Seer();
    EditHooks hooks = {};
    hooks.POK_INFO = Info;
    InstallEditHooks(&hooks);
    EditQuadObserver = Watch;
    Infos.clear();
    Compiled = 0;
    xMouse = yMouse = 300;
  }
  void TearDown() override {
    EditQuadObserver = nullptr;
    InstallEditHooks(nullptr);
    ClearEditInput();
    ANIM = 0;
    ed->editorFont.Free();
    SetEditVariant(EDIT_VARIANT_EDITOR);
    Drop();
  }
  unsigned char Frame(float alpha = 1) {
    Seen.clear();
    return ed->draw(W, H, 1, alpha);
  }
  float Row() const { return ed->editorFont.bitmapHeight * 0.5f * ed->zoom; }
  int Count(float r, float g, float b, float a, int texture = -1) const {
    int n = 0;
    for (const EditQuad& q : Seen)
      if (q.r == r && q.g == g && q.b == b && (a < 0 || q.a == a) && (texture < 0 || q.texture == texture)) ++n;
    return n;
  }
  std::string Lines(int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += "line " + std::to_string(i) + "\n";
    return t;
  }
};

TEST_F(FrameTest, StripesOnEvenLines) {
  ed->setText(Lines(100).c_str());
  for (int first : {0, 1}) {
    ed->firstLine = first;
    Frame(0.5f);
    std::vector<float> ys;
    for (const EditQuad& q : Seen)
      if (q.r == 0 && q.g == 0 && q.b == 0 && q.a == 0.05f * 0.5f) ys.push_back(q.y);
    ASSERT_FALSE(ys.empty());
    for (float y : ys) EXPECT_EQ(((int)(y / Row() + 0.5f) + first) % 2, 0) << "first line " << first << " y " << y;
    EXPECT_EQ((int)ys.size(), ed->visibleLines / 2 + 1);
  }
}

TEST_F(FrameTest, MarginNumbersAndBackground) {
  ed->setText(Lines(5).c_str());
  Frame();
  // Line numbers 0 to 5 (the last line is empty) in green, one glyph each; the
  // background and margin.
  EXPECT_EQ(Count(0, 1, 0, -1, 1011), 6);
  EXPECT_EQ(Count(0, 0, 0, 0.7f, 1023), 1);
  EXPECT_EQ(Count(1, 1, 1, 0.3f, 1023), 2);  // margin and the horizontal track
  // A short text has no vertical bar: one track only.
  ed->setText(Lines(200).c_str());
  Frame();
  EXPECT_EQ(Count(1, 1, 1, 0.3f, 1023), 3);
}

TEST_F(FrameTest, SectionBandsByDepth) {
  ed->setText("#section A\nx\n#section B\ny\n#end\nz\n#end\nw\n#end\n");
  Frame();
  struct Band {
    int row;
    float g, a;
  };
  const Band bands[] = {{0, 0.8f, 0.3f},  {1, 0.8f, 0.15f}, {2, 0.6f, 0.3f}, {3, 0.6f, 0.15f},
                        {4, 0.6f, 0.15f}, {5, 0.8f, 0.15f}, {6, 0.8f, 0.15f}};
  for (const Band& b : bands) {
    int n = 0;
    for (const EditQuad& q : Seen)
      if (q.texture == 1023 && q.r == 1 && q.g == b.g && q.b == 0 && q.a == b.a && q.y == b.row * Row()) ++n;
    EXPECT_EQ(n, 1) << "row " << b.row;
  }
  // Rows 7 and 8 are outside every section ("#end" without a section changes nothing).
  int outside = 0;
  for (const EditQuad& q : Seen)
    if (q.texture == 1023 && q.r == 1 && q.b == 0 && (q.g == 0.8f || q.g == 0.6f) && q.y >= 7 * Row()) ++outside;
  EXPECT_EQ(outside, 0);
}

TEST_F(FrameTest, MessageRows) {
  ed->setText(Lines(10).c_str());
  ScriptMessage* top = ed->messages.InsertLast();
  strcpy(top->text, "missing LOOP");
  top->number = 0;
  ScriptMessage* at2 = ed->messages.InsertLast();
  strcpy(at2->text, "bad");
  at2->number = 2;
  at2->exact = 1;
  Frame();
  std::vector<float> bands;
  for (const EditQuad& q : Seen)
    if (q.texture == 1023 && q.r == 1 && q.g == 0 && q.b == 0 && q.a == 0.3f) bands.push_back(q.y);
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(bands[0], 0);            // above line 0, full width
  EXPECT_EQ(bands[1], 4 * Row());    // under line 2: rows top, 0, 1, 2, message
  EXPECT_EQ(ed->extraRows, 4);       // two inserted rows plus the two message rows again
  EXPECT_EQ(Count(1, 0, 0, -1, 1011), 10);  // "ERROR" twice
  // Scrolled down, the line-0 message takes no row.
  ed->firstLine = 1;
  Frame();
  int tops = 0;
  for (const EditQuad& q : Seen)
    if (q.texture == 1023 && q.r == 1 && q.g == 0 && q.b == 0 && q.a == 0.3f) ++tops;
  EXPECT_EQ(tops, 1);
}

TEST_F(FrameTest, ZoomHeldByTheVariantsControlKey) {
  for (int variant : {EDIT_VARIANT_EDITOR, EDIT_VARIANT_GLIMPSE}) {
    SetEditVariant(variant);
    ed->zoom = 1;
    ed->setText("x");
    TabKeys[KeyLeftControl()] = 1;
    for (int k = 0; k < 30; ++k) {
      WHEEL_VALUE = 1;
      Frame();
      EXPECT_EQ(WHEEL_VALUE, 0);
    }
    EXPECT_FLOAT_EQ(ed->zoom, 2.0f) << variant;
    for (int k = 0; k < 30; ++k) WHEEL_VALUE = -1, Frame();
    EXPECT_FLOAT_EQ(ed->zoom, 1.0f) << variant;
    TabKeys[KeyLeftControl()] = 0;
    WHEEL_VALUE = 1;
    Frame();
    EXPECT_FLOAT_EQ(ed->zoom, 1.0f);
    EXPECT_EQ(KeyLeftControl(), variant == EDIT_VARIANT_EDITOR ? 332 : 132);
  }
}

TEST_F(FrameTest, DoubleClickWithin15Frames) {
  ed->setText("hello world\nsecond");
  Frame();
  // Over the "w" of line 0.
  xMouse = (int)ed->hitX[0][7] + 1;
  yMouse = (int)(Row() / 2);
  Bouton[0] = 1;
  Frame();
  Bouton[0] = 0;
  Frame();  // release: the cursor goes to the click
  EXPECT_EQ(ed->cursorColumn, 7);
  for (int k = 0; k < 5; ++k) Frame();
  Bouton[0] = 1;
  Frame();
  EXPECT_STREQ(ed->pickedWord, "world");
  EXPECT_EQ(ed->selStartColumn, 6);
  EXPECT_EQ(ed->selEndColumn, 11);
  Bouton[0] = 0;
  Frame();
  // After more than 15 frames a second press is a single click.
  strcpy(ed->pickedWord, "");
  for (int k = 0; k < 20; ++k) Frame();
  Bouton[0] = 1;
  Frame();
  EXPECT_STREQ(ed->pickedWord, "");
  Bouton[0] = 0;
}

TEST_F(FrameTest, KeyRepeatAfter14ThenEvery4Frames) {
  ed->setText(std::string(100, 'x').c_str());
  TabKeys[259] = 1;  // Right pressed and held
  std::vector<int> moves;
  int last = ed->cursorOffset;
  for (int frame = 0; frame <= 30; ++frame) {
    Frame();
    if (ed->cursorOffset != last) moves.push_back(frame);
    last = ed->cursorOffset;
  }
  EXPECT_EQ(moves, (std::vector<int>{0, 14, 18, 22, 26, 30}));
  // Page Down: 16 lines, again after 14 frames, then every frame.
  ClearEditInput();
  ed->setText(Lines(1000).c_str());
  ed->cursorOffset = 0;
  ed->formatText();
  TabKeys[301] = 1;
  std::vector<int> lines;
  for (int frame = 0; frame <= 16; ++frame) Frame(), lines.push_back(ed->cursorLine);
  EXPECT_EQ(lines[0], 16);
  EXPECT_EQ(lines[13], 16);
  EXPECT_EQ(lines[14], 32);
  EXPECT_EQ(lines[15], 48);
  EXPECT_EQ(lines[16], 64);
}

TEST_F(FrameTest, FindCountsRegardlessOfCaseAndWraps) {
  ed->setText("xx ab yy\nzz AB\n");
  ed->findMode = 1;
  strcpy(ed->findText, "ab");
  Frame();
  EXPECT_EQ(ed->findCount, 2u);
  EXPECT_EQ(ed->cursorOffset, 5);  // after the first match, which is selected
  EXPECT_EQ(ed->selStartColumn, 3);
  TabKeys[13] = 1;  // Return: on to the next match
  Frame();
  Frame();
  EXPECT_EQ(ed->cursorOffset, 14);
  EXPECT_EQ(ed->cursorLine, 1);
  TabKeys[13] = 1;
  timelapse[13] = 0;
  Frame();
  Frame();
  EXPECT_EQ(ed->cursorOffset, 5);  // wrapped to the first
  // glimpse shows no count.
  SetEditVariant(EDIT_VARIANT_GLIMPSE);
  strcpy(ed->findText, "yy");
  ed->findCount = 0;
  Frame();
  EXPECT_EQ(ed->findCount, 0u);
}

TEST_F(FrameTest, TabAndShiftTabOverLines3To5) {
  ed->setText(Lines(8).c_str());
  ed->selStartLine = 3, ed->selStartColumn = 2;
  ed->selEndLine = 6, ed->selEndColumn = 0;
  TabKeys[9] = 1;
  Frame();
  for (int l = 0; l < 8; ++l) EXPECT_EQ(ed->getLine(l)[0] == '\t', l >= 3 && l <= 5) << l;
  ed->selStartLine = 3, ed->selStartColumn = 2;
  ed->selEndLine = 6, ed->selEndColumn = 0;
  TabKeys[9] = 1;
  TabKeys[KeyLeftShift()] = 1;
  Frame();
  TabKeys[KeyLeftShift()] = 0;
  EXPECT_EQ(std::string(ed->text), Lines(8));
}

TEST_F(FrameTest, CompileKeysAndResult) {
  ed->setText("x");
  ed->setFunc(Compile);
  ANIM = 1;
  TabKeys[266] = 1;  // F7 while playing
  ed->rebuildFunctions = 0;
  Frame();
  EXPECT_EQ(Compiled, 0);
  ASSERT_EQ(Infos.size(), 1u);
  EXPECT_EQ(Infos[0], "You can not compile the script while playing animation.");
  EXPECT_EQ(ed->rebuildFunctions, 1);
  ANIM = 0;
  TabKeys[267] = 1;  // F8
  Frame();
  EXPECT_EQ(Compiled, 1);
  EXPECT_EQ(SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG, 1);
  SetEditVariant(EDIT_VARIANT_GLIMPSE);  // no compile keys in glimpse
  TabKeys[266] = 1;
  Frame();
  EXPECT_EQ(Compiled, 1);
  // Over the file bar without a press that began inside: 0.
  api->SetQuadDecals(0, 20);
  xMouse = 100, yMouse = 5;
  EXPECT_EQ(Frame(), 0);
  yMouse = 24;
  EXPECT_EQ(Frame(), 1);  // on the text row
  api->SetQuadDecals(0, 0);
}

// The Latin-1 letters with accents (all of 192 to 255 but the signs 215 and 247).
std::string AccentedLetters() {
  std::string s;
  for (int c = 192; c <= 255; ++c)
    if (c != 215 && c != 247) s += (char)c;
  return s;
}

// Typed accented letters go into the text as they come, and each is drawn with
// its own glyph: a strip whose glyphs of 192 to 255 have widths 2 to 65 tells
// them apart.
TEST_F(FrameTest, AccentedLettersTypedAndDrawnAsThemselves) {
  const std::string letters = AccentedLetters();
  ed->setText("");
  for (char c : letters) {
    KeyDown = 1;
    LastKeyDown = (unsigned char)c;
    Frame();
  }
  EXPECT_EQ(std::string(ed->text), letters);

  int w = 0;
  for (int c = 33; c <= 255; ++c) w += (c >= 192 ? c - 190 : 1) + 1;
  unsigned char* strip = (unsigned char*)calloc((size_t)w * 16 * 4, 1);
  for (int c = 33, x = 1; c <= 255; x += (c >= 192 ? c - 190 : 1) + 1, ++c)
    for (int dx = 0; dx < (c >= 192 ? c - 190 : 1); ++dx)
      for (int y = 0; y < 16; ++y) strip[((long)y * w + x + dx) * 4 + 3] = 255;
  ed->editorFont.Free();
  ASSERT_EQ(ed->editorFont.MemLoad(strip, w, 16, nullptr, 1011), 1);
  // Eight letters a line, so that every one lies inside the view.
  std::string text;
  for (size_t i = 0; i < letters.size(); ++i) text += std::string(i && i % 8 == 0 ? "\n" : "") + letters[i];
  ed->setText(text.c_str());
  Frame();
  std::string drawn;
  for (const EditQuad& q : Seen) {
    if (q.texture < 1011 || q.texture > 1011 + ed->editorFont.lastPage) continue;
    const int width = (int)(q.w * ed->editorFont.bitmapHeight / q.h + 0.5f);
    if (width >= 2) drawn += (char)(width + 190);
  }
  EXPECT_EQ(drawn, letters);
}

TEST_F(FrameTest, TypingUndoAndFlash) {
  ed->setText("");
  ed->clearUndo();
  for (const char* c = "ab c"; *c; ++c) {
    KeyDown = 1;
    LastKeyDown = *c;
    Frame();
  }
  EXPECT_STREQ(ed->text, "ab c");
  TabKeys[KeyLeftCommand()] = 1;
  TabKeys['z'] = 1;
  Frame();
  TabKeys[KeyLeftCommand()] = 0;
  EXPECT_STREQ(ed->text, "ab");
  ed->flashAlpha = 1;
  Frame();
  EXPECT_EQ(Count(0.3f, 0.3f, 0.3f, 1.0f, 1023), 1);
  EXPECT_NEAR(ed->flashAlpha, 0.9f, 1e-6);
}

}  // namespace

namespace {

TEST_F(FrameTest, SectionListButtonJumpAndLetters) {
  ed->setText("x\n");
  Frame();
  const float B = (float)(api->height / 60);
  xMouse = (int)(W - B / 2), yMouse = (int)(H - B / 2);
  Frame();
  EXPECT_EQ(Count(1, 1, 1, 0.3f, 1023), 2);  // no entries: no button, only margin and track
  // "[OPEN]" first, then 40 sections of three lines; section 15 is "Zeta".
  std::string t;
  for (int k = 0; k < 40; ++k) t += "#section " + (k == 15 ? std::string("Zeta") : "Sec" + std::to_string(k)) + "\nbody\n#end\n";
  t += "void OPEN()\n{\n}\n";
  ed->setText(t.c_str());
  ed->cursorOffset = (int)(ed->lineStart[31] - ed->text);  // inside section 10 (entry 11)
  ed->formatText();
  Bouton[0] = 1;
  Frame();
  Bouton[0] = 0;
  ASSERT_EQ(ed->sectionListOpen, 1);
  EXPECT_EQ(ed->sectionListFirst, 10);  // the section holding the cursor in the second row
  KeyDown = 1;
  LastKeyDown = 'z';
  Frame();
  EXPECT_EQ(ed->sectionListFirst, 15);  // "Zeta" (entry 16) in the second row
  EXPECT_EQ(std::string(ed->text), t);  // the letter was not typed
  TabKeys[301] = 1;  // Page Down: to the end (41 entries, 22 rows)
  Frame();
  EXPECT_EQ(ed->sectionListFirst, 19);
  TabKeys[300] = 1;  // Page Up: to the start; the cursor stays
  const int cursor = ed->cursorOffset;
  Frame();
  EXPECT_EQ(ed->sectionListFirst, 0);
  EXPECT_EQ(ed->cursorOffset, cursor);
  for (int k = 0; k < 20; ++k) Frame();  // no double click
  // A click on row 2 (entry 2, section 1 on line 3) jumps there and closes the list.
  const float rowH = 25;
  const float top = H - B - 22 * rowH;
  xMouse = (int)(W - B - 8);
  yMouse = (int)(top + 2 * rowH + 2);
  Bouton[0] = 1;
  Frame();
  Bouton[0] = 0;
  EXPECT_EQ(ed->sectionListOpen, 0);
  EXPECT_EQ(ed->cursorLine, 3);
  EXPECT_EQ(ed->firstLine, 3);
}

}  // namespace
