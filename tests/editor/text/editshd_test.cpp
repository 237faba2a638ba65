// Shader editor text model: line rule, insertion and overwrite, selection
// deletion, undo snapshots, clipboard, capacities.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>

#include "editor/text/edit.h"
#include "editor/text/editshd.h"

extern std::string TestClipboard;

namespace {

struct ShaderTextTest : ::testing::Test {
  std::unique_ptr<EditShd> ed{new EditShd};
  std::string Text() const { return ed->text; }
};

TEST_F(ShaderTextTest, LinesOfATextEndingOrNotInANewline) {
  struct Case {
    const char* in;
    const char* text;
    int lines;
  };
  const Case cases[] = {{"", "", 0}, {"a", "a", 1}, {"a\n", "a\n", 1}, {"a\r\nb\r\n", "a\nb\n", 2}, {"\n\n", "\n\n", 2},
                        {"a\n\nb", "a\n\nb", 3}};
  for (const Case& c : cases) {
    ed->setText(c.in);
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(ed->lineCount, c.lines) << c.in;
    EXPECT_EQ(ed->getText(), ed->text);
    EXPECT_STREQ(ed->loadedText, c.text);
  }
  ed->setText("ab\ncd");
  EXPECT_STREQ(ed->getLine(1), "cd");
  EXPECT_STREQ(ed->getLine(2), "");
  EXPECT_EQ(ed->lineStart[2], ed->text + 4);  // the end mark: the last character
}

TEST_F(ShaderTextTest, InsertAndOverwrite) {
  ed->setText("xyz");
  for (char c : {'a', 'b', 'c'}) ed->InsertCar(c, 1);
  EXPECT_EQ(Text(), "abcxyz");
  EXPECT_EQ(ed->cursorOffset, 3);
  ed->cursorOffset = 0;
  for (char c : {'a', 'b', 'c'}) ed->InsertCar(c, 0);
  EXPECT_EQ(Text(), "cbcxyz");
  EXPECT_EQ(ed->cursorOffset, 0);
  ed->cursorOffset = 6;
  ed->InsertCar('!', 0);  // overwrite at the end appends, the text stays terminated
  EXPECT_EQ(Text(), "cbcxyz!");
  ed->InsertCar('q', 2);
  EXPECT_EQ(Text(), "cbcxyz\n!");
}

TEST_F(ShaderTextTest, SelectionDeletionEitherWay) {
  const char* text = "line0\nline1\nline2 abc\nline3\nline4\n";
  for (bool reversed : {false, true}) {
    ed->setText(text);
    int a[2] = {2, 5}, b[2] = {4, 1};
    if (reversed) std::swap(a, b);
    ed->selStartLine = a[0], ed->selStartColumn = a[1], ed->selEndLine = b[0], ed->selEndColumn = b[1];
    ASSERT_EQ(ed->selection(), 1);
    EXPECT_EQ(ed->selStartOffset, 17);
    EXPECT_EQ(ed->selEndOffset, 29);
    ed->DeleteCar(1);
    EXPECT_EQ(Text(), "line0\nline1\nline2ine4\n");
    EXPECT_EQ(ed->cursorLine, 2);
    EXPECT_EQ(ed->cursorColumn, 5);
  }
  ed->setText("ab");
  ed->cursorOffset = 0;
  ed->DeleteCar(1);  // nothing before the caret
  ed->cursorOffset = 2;
  ed->DeleteCar(0);  // nothing at the end
  EXPECT_EQ(Text(), "ab");
}

TEST_F(ShaderTextTest, UndoStopsAtTheOldestSnapshot) {
  ed->setText("");
  auto type = [&](const char* s) {
    for (; *s; ++s) {
      if (*s == ' ') ed->backupundo();
      ed->InsertCar(*s, 1);
    }
  };
  type("one two three");
  ed->undo();
  EXPECT_EQ(Text(), "one two");
  ed->undo();
  EXPECT_EQ(Text(), "one");
  ed->undo();
  EXPECT_EQ(Text(), "");
  ed->undo();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(ed->undoTexts.Count(), 1);
}

TEST_F(ShaderTextTest, Clipboard) {
  ed->setText("hello world");
  ed->selStartLine = 0, ed->selStartColumn = 0, ed->selEndLine = 0, ed->selEndColumn = 5;
  ed->Copy();
  EXPECT_EQ(TestClipboard, "hello");
  ed->selStartLine = ed->selEndLine = -1;
  TestClipboard = "";
  ed->Copy();
  EXPECT_EQ(TestClipboard, "hello");
  TestClipboard = "A\r\nB";
  ed->cursorOffset = 0;
  ed->Paste();
  EXPECT_EQ(Text(), "A\nBhello world");
  ed->findMode = 1;
  TestClipboard = "fx";
  ed->Paste();
  EXPECT_STREQ(ed->findText, "fx");
  EXPECT_EQ(ed->findCursor, 2);
}

TEST_F(ShaderTextTest, CapacitiesCutLongInput) {
  std::string big(EDITSHD_TEXT_SIZE + 10, 'a');
  ed->setText(big.c_str());
  EXPECT_EQ(ed->textLength, EDITSHD_TEXT_SIZE - 1);
  ed->cursorOffset = 0;
  ed->InsertCar('b', 1);
  EXPECT_EQ(ed->textLength, EDITSHD_TEXT_SIZE - 1);
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "x\n";
  ed->setText(lines.c_str());
  EXPECT_EQ(ed->lineCount, EDITSHD_MAX_LINES - 1);
  ed->cursorOffset = 0;
  ed->InsertCar('\n', 2);
  EXPECT_EQ(ed->lineCount, EDITSHD_MAX_LINES - 1);
  EXPECT_EQ(ed_str_return_ptr_left_char("float4 col=tex2D(s", '('), 11);
  EXPECT_EQ(ed_str_return_ptr_left_char("f(", '('), 0);
}

// Lines of a text by the line rule: one a line start, a final newline opening none.
int LinesOf(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); ++i) n += i == 0 || s[i - 1] == '\n';
  return n;
}

// A paste goes in at the caret cut to what the buffer and the line table hold:
// the longest part of the clip whose lines all stay in the table, so every
// pasted character is on a line the editor shows.
TEST_F(ShaderTextTest, PasteIsCutToTheLinesAndBytesThatFit) {
  std::string fullTable;
  for (int i = 0; i < EDITSHD_MAX_LINES - 2; ++i) fullTable += "x\n";
  fullTable += "x";  // the most lines setText keeps
  std::string pairs;
  for (int i = 0; i < 20000; ++i) pairs += "y\n";
  const struct {
    const char* name;
    std::string text, clip;
    int caret;
    size_t kept;  // characters of the clip that go in
  } rows[] = {
      {"fits whole", "ab", "1\n2\n3", 1, 5},
      {"newlines into an empty text", "", std::string(20000, '\n'), 0, EDITSHD_MAX_LINES - 1},
      {"lines after a final newline", "a\n", pairs, 2, 2 * (EDITSHD_MAX_LINES - 2)},
      {"into a full table: up to its first newline", fullTable, "zz\nzz", 1, 2},
      {"bytes: what the buffer holds", std::string(EDITSHD_TEXT_SIZE - 5, 'a'), "0123456789", 0, 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ed->setText(row.text.c_str());
    ASSERT_EQ(Text(), row.text);
    ed->selStartLine = ed->selEndLine = -1;
    ed->cursorOffset = row.caret;
    TestClipboard = row.clip;
    ed->Paste();
    const std::string want = row.text.substr(0, row.caret) + row.clip.substr(0, row.kept) + row.text.substr(row.caret);
    EXPECT_EQ(ed->textLength, (int)want.size());
    EXPECT_TRUE(Text() == want);
    EXPECT_EQ(ed->cursorOffset, row.caret + (int)row.kept);
    EXPECT_EQ(ed->lineCount, LinesOf(want));
    EXPECT_LE(ed->lineCount, EDITSHD_MAX_LINES - 1);
    if (row.kept < row.clip.size() && want.size() < EDITSHD_TEXT_SIZE - 1) {
      // One more character would have opened a line past the table.
      const std::string more =
          row.text.substr(0, row.caret) + row.clip.substr(0, row.kept + 1) + row.text.substr(row.caret);
      EXPECT_GT(LinesOf(more), EDITSHD_MAX_LINES - 1);
    }
    ed->undo();
    EXPECT_TRUE(Text() == row.text);
  }
}

}  // namespace

namespace {

TEST(ShaderLanguage, ClassesTableAndHint) {
  EXPECT_EQ(DefvarsRowCount(), 317);
  struct Case {
    const char* line;
    const char* at;
    int skip, cls;
  };
  const Case cases[] = {
      {"tex2 = 1;", "tex2", 3, 0},   {"x = 2.5;", "2.5", 0, 1},      {"x = 2.5;", "2.5", 2, 1},
      {"c.xyz = 1;", "xyz", 1, 4},   {"float4 c;", "float4", 0, 6},  {"[PASS0]", "PASS0", 0, 5},
      {"[PASS0]", "[", 0, 5},        {"[PASS0]", "]", 0, 5},         {"y = sample(t);", "sample", 2, 2},
      {"if (a) discard;", "discard", 0, 6}, {"\"s\"", "\"", 0, 2},   {"v = w;", "w", 0, 0},
  };
  for (const Case& c : cases) {
    const char* p = strstr(c.line, c.at);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(defshd(c.line, (int)(p - c.line) + c.skip), c.cls) << c.line << " at " << c.at << "+" << c.skip;
  }
  EXPECT_EQ(ColorPredef("Stencil"), 1);
  EXPECT_EQ(ColorPredef(""), -1);
  std::unique_ptr<EditShd> ed(new EditShd);
  ed->setText("a\nb = samp");
  EXPECT_STREQ(ed->hint(1), "le");
  EXPECT_STREQ(ed->ReturnVars("le"), "lerp_sat");
  ed->setText("b = sample");
  EXPECT_EQ(ed->hint(0), nullptr);
}

}  // namespace
