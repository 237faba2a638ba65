// Script editor text model and editing: loading and reading back texts, the
// line table, insertion and deletion, undo, saved positions, the clipboard
// bridge and its filter, cut, copy and the three pastes, capacities.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "../../render/interface_fixture.h"
#include "editor/text/edit.h"
#include "editor/text/edittextfns.h"
#include "editor/text/variant.h"
#include "foundation/globals.h"
#include "temp_dir.h"

extern std::string TestClipboard;

namespace {

struct EditorTest : ::testing::Test {
  std::unique_ptr<Edit> ed{new Edit};
  void TearDown() override { SetEditVariant(EDIT_VARIANT_EDITOR); }
  std::string Text() const { return ed->text; }
  // Places the cursor at an offset, as the keys do before an edit.
  void At(int offset) {
    ed->cursorOffset = offset;
    ed->formatText();
  }
  void Select(int l0, int c0, int l1, int c1) {
    ed->selStartLine = l0, ed->selStartColumn = c0, ed->selEndLine = l1, ed->selEndColumn = c1;
  }
  void Type(const char* s) {
    for (; *s; ++s) {
      if (*s == ' ' || ed->undoOffsets[0].Count() == 0) ed->backupundo();
      ed->InsertCar(*s, 1);
    }
  }
};

TEST_F(EditorTest, SetTextKeepsNewlinesOnly) {
  struct Case {
    const char* in;
    const char* text;
    int lines;
    const char* name;
  };
  const Case cases[] = {
      {"", "", 1, "..."},
      {"a\r\nbc\r\n", "a\nbc\n", 3, "..."},
      {"#name My title\nx", "#name My title\nx", 2, "My title"},
      {"#name first\n#name second", "#name first\n#name second", 2, "second"},
      {"#name \nx", "#name \nx", 2, "..."},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Edit> e(new Edit);
    e->setText(c.in);
    EXPECT_EQ(std::string(e->text), c.text);
    EXPECT_EQ(e->textLength, (int)strlen(c.text));
    EXPECT_EQ(e->lineCount, c.lines);
    EXPECT_EQ(e->cursorLine, 0);
    EXPECT_EQ(e->cursorColumn, 0);
    EXPECT_STREQ(NAME_OF_THE_SCRIPT, c.name) << c.in;
  }
}

TEST_F(EditorTest, GlimpseReadsNoScriptName) {
  SetEditVariant(EDIT_VARIANT_GLIMPSE);
  ed->setText("#name My title\n");
  EXPECT_STREQ(NAME_OF_THE_SCRIPT, "...");
}

TEST_F(EditorTest, LinesAndUndoStepsOfSetText) {
  ed->setText("one\ntwo\nthree");
  EXPECT_STREQ(ed->getLine(1), "two");
  EXPECT_STREQ(ed->getLine(3), "");
  EXPECT_STREQ(ed->getLine(-1), "");
  EXPECT_EQ(ed->undoOffsets[0].Count(), 1);
  ed->setText("other");  // the slot has a step: none is added
  EXPECT_EQ(ed->undoOffsets[0].Count(), 1);
  ed->undo();
  EXPECT_EQ(Text(), "one\ntwo\nthree");  // the first text is the oldest state
  ed->clearUndo();
  EXPECT_EQ(ed->undoTexts[0].Count(), 0);
}

TEST_F(EditorTest, InsertAndDeleteEdges) {
  struct Case {
    const char* name;
    const char* start;
    int cursor;
    int select[4];
    int mode;  // 1 backspace, 0 forward delete
    const char* text;
    int cursorAfter;
  };
  const Case cases[] = {
      {"backspace at the start", "abc", 0, {-1, -1, -1, -1}, 1, "abc", 0},
      {"delete at the end", "abc", 3, {-1, -1, -1, -1}, 0, "abc", 3},
      {"backspace in the middle", "abc", 2, {-1, -1, -1, -1}, 1, "ac", 1},
      {"selection by backspace", "ab\ncd", 5, {1, 1, 0, 1}, 1, "ad", 1},
      {"selection by delete", "ab\ncd", 0, {0, 1, 1, 1}, 0, "ad", 1},
  };
  for (const Case& c : cases) {
    ed->setText(c.start);
    At(c.cursor);
    Select(c.select[0], c.select[1], c.select[2], c.select[3]);
    ed->DeleteCar(c.mode);
    EXPECT_EQ(Text(), c.text) << c.name;
    EXPECT_EQ(ed->cursorOffset, c.cursorAfter) << c.name;
    EXPECT_EQ(ed->selStartLine, -1) << c.name;
  }
  // Overwrite replaces in place and appends at the end of the text.
  ed->setText("ab");
  At(0);
  ed->InsertCar('x', 0);
  EXPECT_EQ(Text(), "xb");
  At(2);
  ed->InsertCar('y', 0);
  EXPECT_EQ(Text(), "xby");
  ed->InsertCar('\n', 2);
  EXPECT_EQ(ed->lineCount, 2);
}

TEST_F(EditorTest, UndoStepsAtSpaces) {
  Type("ab cd");
  EXPECT_EQ(Text(), "ab cd");
  ed->undo();
  ed->formatText();
  EXPECT_EQ(Text(), "ab");  // before the space
  ed->undo();
  EXPECT_EQ(Text(), "");  // before the first letter: the oldest step, kept
  EXPECT_EQ(ed->undoOffsets[0].Count(), 1);
  ed->undo();
  EXPECT_EQ(Text(), "");
  // Steps belong to their slot.
  ed->slot = 2;
  ed->undo();
  EXPECT_EQ(ed->undoOffsets[2].Count(), 0);
}

TEST_F(EditorTest, PositionRing) {
  ed->setText("0123456789");
  for (int k = 0; k < 5; ++k) {
    At(k);
    ed->savePosition();  // entries: 4 3 2 1 0
  }
  At(9);
  ed->loadPosition(1);  // stores 9, restores entry 1 (offset 4)
  EXPECT_EQ(ed->cursorOffset, 4);
  ed->loadPosition(1);  // entry 3 (offset 2)
  EXPECT_EQ(ed->cursorOffset, 2);
  ed->loadPosition(-1);  // forward: entry 3 again
  EXPECT_EQ(ed->cursorOffset, 2);
  for (int k = 0; k < 5; ++k) ed->loadPosition(0);
  EXPECT_EQ(ed->positionIndex, 0);
  EXPECT_EQ(ed->cursorOffset, 9);  // entry 0, the position stored by the first step back
}

TEST_F(EditorTest, ClipboardFilterByVariant) {
  struct Case {
    int variant;
    std::string in, out;
  };
  const Case cases[] = {
      {EDIT_VARIANT_EDITOR, "a\r\nb", "a\nb"},
      {EDIT_VARIANT_EDITOR, "x`y~z\t", "xyz\t"},
      {EDIT_VARIANT_EDITOR, "\xC8\xFA\x1A", "\xC8\xFA"},      // Latin-1 passes as it is, 26 dropped
      {EDIT_VARIANT_EDITOR, "\xC1\xE9", "\xC1\xE9"},
      {EDIT_VARIANT_GLIMPSE, "\xC8\xFA\x1A", "\xC8\xFA"},     // letters pass, 26 dropped
      {EDIT_VARIANT_GLIMPSE, "\xC0\xE9\xD7\xA0", "\xC0\xE9"},  // the sign 215 and 160 dropped
      {EDIT_VARIANT_GLIMPSE, "a\r\n`", "a\n"},
  };
  for (const Case& c : cases) {
    SetEditVariant(c.variant);
    TestClipboard = c.in;
    char out[64];
    EXPECT_EQ(GetClip(out, sizeof out), (int)c.out.size());
    EXPECT_EQ(std::string(out), c.out) << c.variant << " " << c.in;
  }
  TestClipboard = std::string(100, 'q');
  char small[10];
  EXPECT_EQ(GetClip(small, sizeof small), 9);  // cut at the destination's size
  SetClip("a\nb", 3);
  EXPECT_EQ(TestClipboard, "a\r\nb");
  std::string lines(1048576, '\n');
  SetClip(lines.c_str(), (int)lines.size());
  EXPECT_EQ(TestClipboard.size(), 1048574u);  // whole CR LF pairs within the buffer
}

TEST_F(EditorTest, CutCopyPaste) {
  ed->setText("hello world");
  Select(0, 0, 0, 5);
  ed->Copy();
  EXPECT_EQ(TestClipboard, "hello");
  EXPECT_EQ(ed->copied, 1);
  Select(-1, -1, -1, -1);
  TestClipboard = "";
  ed->Copy();  // no selection: the previous copy again
  EXPECT_EQ(TestClipboard, "hello");
  Select(0, 5, 0, 11);
  ed->Cut();
  EXPECT_EQ(Text(), "hello");
  EXPECT_EQ(TestClipboard, " world");
  TestClipboard = "a\r\nb";
  At(0);
  ed->Paste();
  EXPECT_EQ(Text(), "a\nbhello");
  EXPECT_EQ(ed->cursorOffset, 3);
  ed->undo();
  EXPECT_EQ(Text(), "hello");
  TestClipboard = "";
  ed->Paste();  // empty clipboard: only the undo step
  EXPECT_EQ(Text(), "hello");
  ed->Paste("XY");
  EXPECT_EQ(ed->clipLength, 2);
}

TEST_F(EditorTest, PasteIntoTheFindBarMovesItsCaret) {
  ed->setText("text");
  ed->findMode = 1;
  strcpy(ed->findText, "ad");
  ed->findCursor = 1;
  TestClipboard = "bc";
  ed->Paste();
  EXPECT_STREQ(ed->findText, "abcd");
  EXPECT_EQ(ed->findCursor, 3);
  EXPECT_EQ(Text(), "text");
  std::string big(2000, 'z');
  ed->Paste(big.c_str());
  EXPECT_EQ(strlen(ed->findText), (size_t)EDIT_FIND_SIZE - 1);
}

TEST_F(EditorTest, ListPaste) {
  const char* script = "int g;\nvoid OPEN()\n{\n  if (a) { b(); }\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n";
  struct Case {
    const char* name;
    const char* parts[6];
    const char* section;
    const char* expect;
  };
  const Case cases[] = {
      {"snippet text 0 with a name", {"x();\n", 0, 0, 0, 0, 0}, "S", "\n#section S\nx();\n#end\nint g;"},
      {"snippet text 1 before OPEN's own closing brace", {0, "o();\n", 0, 0, 0, 0}, nullptr,
       "{\n  if (a) { b(); }\no();\n}\nvoid LOOP()"},
      {"snippet text 3 into CLOSE", {0, 0, 0, "c();\n", 0, 0}, nullptr, "void CLOSE()\n{\nc();\n}"},
      {"snippet text 4 after OPEN", {0, 0, 0, 0, "void f()\n{\n}\n", 0}, "S",
       "}\n\n#section S FUNCS\n\nvoid f()\n{\n}\n#end\nvoid LOOP()"},
      {"snippet text 5 before the void of OPEN", {0, 0, 0, 0, 0, "int h;\n"}, "S", "int g;\n#section S\nint h;\n#end\n\nvoid OPEN()"},
  };
  for (const Case& c : cases) {
    ed->setText(script);
    At(0);
    ed->Paste(c.parts, c.section);
    EXPECT_NE(Text().find(c.expect), std::string::npos) << c.name << "\n" << Text();
  }
  // No marker, no "void" before OPEN(): nothing is read before the text.
  const char* only5[6] = {0, 0, 0, 0, 0, "z"};
  ed->setText("OPEN() {}");
  ed->Paste(only5, "S");
  EXPECT_EQ(Text(), "OPEN() {}");
}

TEST_F(EditorTest, CapacitiesCutLongInput) {
  std::string big(EDIT_TEXT_SIZE + 100, 'a');
  ed->setText(big.c_str());
  EXPECT_EQ(ed->textLength, EDIT_TEXT_SIZE - 1);
  At(0);
  ed->InsertCar('b', 1);  // full: refused
  EXPECT_EQ(ed->textLength, EDIT_TEXT_SIZE - 1);
  EXPECT_EQ(ed->text[0], 'a');

  struct Case {
    int variant, lines;
  };
  for (const Case& c : {Case{EDIT_VARIANT_EDITOR, 131071}, Case{EDIT_VARIANT_GLIMPSE, 65535}}) {
    SetEditVariant(c.variant);
    std::string many(200000, '\n');
    ed->setText(many.c_str());
    EXPECT_EQ(ed->lineCount, c.lines);
    At(ed->textLength);
    ed->InsertCar('\n', 1);
    EXPECT_EQ(ed->lineCount, c.lines);
    TestClipboard = "\n\n";
    ed->Paste();
    EXPECT_EQ(ed->lineCount, c.lines);
  }
  // A line longer than the shared buffer is cut there.
  std::string longLine(5000, 'x');
  ed->setText(longLine.c_str());
  EXPECT_EQ(strlen(ed->getLine(0)), (size_t)EDIT_LINE_SIZE - 1);
}

struct EditorFontTest : InterfaceTest {
  void SetUp() override { MakeWithVideo(); }
};

TEST_F(EditorFontTest, InitLoadsTheFontFromTheUserFolder) {
  TempDir dir;
  char saved[VELMORA_PATH_SIZE];
  strcpy(saved, ExecutablePath);
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
  std::unique_ptr<Edit> ed(new Edit);
  ed->editorFont.SetAPI(api);
  EXPECT_EQ(ed->Init("ignored", nullptr), 0);  // no Edit/consola.ttf yet: reported
  EXPECT_EQ(ed->editorFont.lastPage, -1);
  mkdir(dir.File("Edit").c_str(), 0700);
  WriteBytes(dir.File("Edit/consola.ttf"), ReadBytes(std::string(VELMORA_RESOURCES) + "/Edit/consola.ttf"));
  EXPECT_EQ(ed->Init("ignored", nullptr), 1);
  EXPECT_EQ(ed->editorFont.textureBase, 1011);
  EXPECT_FLOAT_EQ(ed->editorFont.espace, 1);
  EXPECT_FLOAT_EQ(ed->editorFont.espacement, 5);
  EXPECT_EQ(ed->marginWidth, (int)ed->editorFont.LenString("9999i"));
  EXPECT_EQ(ed->Reload(), 1);  // the same file as Init
  ed->Free();
  unlink(dir.File("Edit/consola.ttf").c_str());
  rmdir(dir.File("Edit").c_str());
  strcpy(ExecutablePath, saved);
}

}  // namespace
