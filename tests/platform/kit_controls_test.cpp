// Controls: text fields edited through real SDL events and the kit's key
// translation (typing, caret moves, selection, Ctrl+X, C, V, A), progress,
// check boxes, tables, menus and toolbar items; the column browser's columns,
// selection and scrolling, the path control's segments, the text view's
// editing keys and line wrapping, file names shown as Latin-1.
#include <string.h>

#include <string>

#include "kit_fixture.h"
#include "kit_tree.h"
#include "platform/kit/controls.h"
#include "platform/kit/keys.h"
#include "platform/kit/layout.h"

namespace {

class KitControls : public KitTest {
 protected:
  kit::DialogWindow window;
  kit::TextField field, second;
  kit::Label label;
  int actions = 0;

  void SetUp() override {
    KitTest::SetUp();
    window.content = {100, 100, 300, 120};
    field.frame = {10, 60, 200, 22};
    second.frame = {10, 30, 200, 22};
    label.frame = {10, 90, 200, 20};
    window.AddView(&label);
    window.AddView(&field);
    window.AddView(&second);
    field.target = this;
    field.action = [](void* p, kit::Control*) { static_cast<KitControls*>(p)->actions++; };
    kit::OrderFront(&window);
  }
  void Key(int key) { kit::DriverKey(key, kit::MainWindow()); }
  // Keys of one pass, released before the next, as a drive file does.
  void Pass() {
    Pump();
    kit::ReleaseDriverKeys(kit::MainWindow());
    Pump();
  }
  std::string Selected() const {
    return std::string(field.value + field.SelectionStart(), (size_t)(field.SelectionEnd() - field.SelectionStart()));
  }
};

TEST_F(KitControls, TypingEditsTheFocusedFieldAndNeverReachesTheView) {
  EXPECT_EQ(window.focus, &field);  // the first editable field, not the label
  kit::DriverText("h\xC3\xA9llo", kit::MainWindow());  // "héllo"
  Pass();
  EXPECT_STREQ(field.value, "h\xE9llo");
  Key(SDLK_LEFT);
  Key(SDLK_LEFT);
  Pass();
  EXPECT_EQ(field.caret, 3);
  Key(SDLK_BACKSPACE);
  Pass();
  EXPECT_STREQ(field.value, "h\xE9lo");
  Key(SDLK_DELETE);
  Pass();
  EXPECT_STREQ(field.value, "h\xE9o");
  Key(SDLK_HOME);
  Pass();
  kit::DriverText("X", kit::MainWindow());
  Pass();
  EXPECT_STREQ(field.value, "Xh\xE9o");
  // Shift extends: select the two letters after the caret.
  Key(SDLK_LSHIFT);
  Key(SDLK_RIGHT);
  Key(SDLK_RIGHT);
  Pass();
  EXPECT_EQ(Selected(), "h\xE9");
  kit::DriverText("ab", kit::MainWindow());  // typing replaces the selection
  Pass();
  EXPECT_STREQ(field.value, "Xabo");
  Key(SDLK_RETURN);  // ends editing: the action
  Pass();
  EXPECT_EQ(actions, 1);
  Key(SDLK_TAB);  // the next field
  Pass();
  EXPECT_EQ(window.focus, &second);
  for (const kit::Event& e : ViewEvents())  // releases may pass, presses never
    EXPECT_NE(e.type, kit::EVENT_KEY_DOWN) << e.characters[0];
}

TEST_F(KitControls, CommandChordsCutCopyPasteAndSelectAll) {
  field.SetString("alpha beta");
  SDL_SetClipboardText("");
  // Ctrl+A then Ctrl+C: the whole text on the clipboard.
  Key(SDLK_LCTRL);
  Key('a');
  Pass();
  EXPECT_EQ(Selected(), "alpha beta");
  Key(SDLK_LCTRL);
  Key('c');
  Pass();
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "alpha beta");
  SDL_free(clip);
  // Select "beta" and cut it.
  field.caret = 10;
  field.anchor = 6;
  Key(SDLK_LCTRL);
  Key('x');
  Pass();
  EXPECT_STREQ(field.value, "alpha ");
  clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "beta");
  SDL_free(clip);
  // Paste: UTF-8 from the clipboard becomes Latin-1, characters above 255
  // dropped, line breaks spaces.
  SDL_SetClipboardText("\xC3\xA9t\xC3\xA9\xC5\x81\nx");
  Key(SDLK_LCTRL);
  Key('v');
  Pass();
  EXPECT_STREQ(field.value, "alpha \xE9t\xE9 x");
  // Ctrl+Shift+C is no copy: it goes on to the view.
  ViewEvents().clear();
  field.SelectAll();
  SDL_SetClipboardText("kept");
  Key(SDLK_LCTRL);
  Key(SDLK_LSHIFT);
  Key('c');
  Pass();
  clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "kept");
  SDL_free(clip);
  bool viewSawC = false;
  for (const kit::Event& e : ViewEvents())
    if (e.type == kit::EVENT_KEY_DOWN && e.characterCount && e.characters[0] == 'C') viewSawC = true;
  EXPECT_TRUE(viewSawC);
}

TEST_F(KitControls, ChordsWithoutAFocusedFieldGoToTheView) {
  kit::OrderOut(&window);
  Key(SDLK_LCTRL);
  Key('c');
  Pass();
  bool viewSawC = false;
  for (const kit::Event& e : ViewEvents())
    if (e.type == kit::EVENT_KEY_DOWN && e.characterCount && e.characters[0] == 'c') viewSawC = true;
  EXPECT_TRUE(viewSawC);
  EXPECT_FALSE(kit::SendStandardAction(kit::ACTION_COPY));
}

TEST_F(KitControls, EditingKeepsWithinTheBufferAndRespectsEditable) {
  kit::TextField f;
  std::string big(5000, 'a');
  f.SetString(big.c_str());
  EXPECT_EQ(strlen(f.value), sizeof f.value - 1);
  EXPECT_EQ(f.caret, (int)sizeof f.value - 1);
  EXPECT_TRUE(f.InsertText("bbb"));  // full: nothing fits, nothing overruns
  EXPECT_EQ(strlen(f.value), sizeof f.value - 1);
  f.SetString("abc");
  f.caret = 99;  // a stale caret past the end
  f.anchor = 1;
  EXPECT_TRUE(f.InsertText("Z"));
  EXPECT_STREQ(f.value, "abcZ");
  kit::Label l;
  l.SetString("fixed");
  EXPECT_FALSE(l.InsertText("x"));
  EXPECT_FALSE(l.Perform(kit::ACTION_PASTE));
  EXPECT_FALSE(l.Perform(kit::ACTION_CUT));
  EXPECT_STREQ(l.value, "fixed");
  kit::TextField empty;
  EXPECT_FALSE(empty.Perform(kit::ACTION_COPY));  // nothing selected
}

TEST_F(KitControls, ProgressCheckBoxAndTableRows) {
  const struct {
    double min, max, value, fraction;
  } rows[] = {{0, 100, 50, 0.5}, {0, 100, 0, 0}, {0, 100, 150, 1}, {0, 100, -5, 0}, {10, 20, 15, 0.5}, {5, 5, 5, 0}};
  for (const auto& row : rows) {
    kit::ProgressIndicator p;
    p.minValue = row.min;
    p.maxValue = row.max;
    p.value = row.value;
    EXPECT_DOUBLE_EQ(p.Fraction(), row.fraction) << row.value;
  }
  kit::CheckBox check;
  check.PerformClick();
  EXPECT_EQ(check.state, 1);
  check.PerformClick();
  EXPECT_EQ(check.state, 0);
  check.enabled = false;
  check.PerformClick();
  EXPECT_EQ(check.state, 0);

  kit::TableView table;
  EXPECT_EQ(table.NumberOfRows(), 0);
  table.rowCount = [](void*, const kit::TableView*) { return 3; };
  int changes = 0;
  table.target = &changes;
  table.action = [](void* p, kit::Control*) { ++*static_cast<int*>(p); };
  EXPECT_TRUE(table.SelectRow(2));
  EXPECT_FALSE(table.SelectRow(3));
  EXPECT_FALSE(table.SelectRow(-2));
  EXPECT_TRUE(table.SelectRow(-1));
  EXPECT_EQ(table.selectedRow, -1);
  EXPECT_EQ(changes, 2);
}

TEST_F(KitControls, MenusGreyItemsWithoutActionAndToolbarItemsRun) {
  int picked = 0;
  kit::Menu menu;
  kit::ActionFunction count = [](void* p, kit::Control*) { ++*static_cast<int*>(p); };
  ASSERT_NE(menu.AddItem("Open", count, &picked), nullptr);
  menu.AddSeparator();
  menu.AddItem("Greyed", nullptr, nullptr);
  EXPECT_TRUE(menu.items[0].Enabled());
  EXPECT_FALSE(menu.items[1].Enabled());
  EXPECT_FALSE(menu.items[2].Enabled());
  EXPECT_TRUE(kit::PickMenuItem(&menu, 0));
  EXPECT_FALSE(kit::PickMenuItem(&menu, 1));
  EXPECT_FALSE(kit::PickMenuItem(&menu, 2));
  EXPECT_FALSE(kit::PickMenuItem(&menu, 3));
  EXPECT_TRUE(kit::DriverPickMenuItem(&menu, "Open"));
  EXPECT_FALSE(kit::DriverPickMenuItem(&menu, "Greyed"));
  EXPECT_EQ(picked, 2);
  EXPECT_EQ(menu.ItemWithTitle("Greyed"), &menu.items[2]);
  for (int i = menu.count; i < kit::MENU_ITEMS; i++) menu.AddItem("more", nullptr, nullptr);
  EXPECT_EQ(menu.AddItem("one too many", nullptr, nullptr), nullptr);

  kit::Toolbar bar;
  bar.AddItem("run", "Run", count, &picked);
  bar.AddItem("off", "Off", count, &picked)->enabled = false;
  kit::SetToolbar(&bar);
  EXPECT_TRUE(kit::PickToolbarItem(0));
  EXPECT_FALSE(kit::PickToolbarItem(1));
  EXPECT_FALSE(kit::PickToolbarItem(2));
  EXPECT_EQ(picked, 3);
}

// ---- Column browser ----

class KitBrowser : public KitTest {
 protected:
  TreeNode root;
  kit::Browser browser;
  int clicks = 0, doubles = 0;
  void SetUp() override {
    KitTest::SetUp();
    SampleTree(&root);
    browser.frame = {0, 0, 300, 200};
    browser.minColumnWidth = 150;
    browser.target = this;
    browser.action = [](void* p, kit::Control*) { static_cast<KitBrowser*>(p)->clicks++; };
    browser.doubleAction = [](void* p, kit::Control*) { static_cast<KitBrowser*>(p)->doubles++; };
    ServeTree(&browser, &root);
  }
  std::string NameAt(int column, int row) const {
    void* item = browser.ItemAt(column, row);
    return item ? AsNode(item)->name : "";
  }
};

TEST_F(KitBrowser, AFolderClickedAloneOpensTheNextColumnAFileDoesNot) {
  EXPECT_EQ(browser.columnCount, 1);
  EXPECT_EQ(browser.RowCount(0), 23);
  EXPECT_EQ(NameAt(0, 2), "b.qel");
  ASSERT_TRUE(browser.ClickRow(0, 0));  // sub
  EXPECT_EQ(browser.columnCount, 2);
  EXPECT_EQ(NameAt(1, 0), "deep");
  ASSERT_TRUE(browser.ClickRow(1, 0));  // sub/deep
  EXPECT_EQ(browser.columnCount, 3);
  EXPECT_EQ(NameAt(2, 0), "d.qel");
  // Back in column 0 on a file: the deeper columns go.
  ASSERT_TRUE(browser.ClickRow(0, 1));
  EXPECT_EQ(browser.columnCount, 1);
  EXPECT_EQ(browser.selected[1], -1);
  EXPECT_EQ(browser.ItemAt(1, 0), nullptr);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(doubles, 0);  // a click only selects
  for (const auto& bad : {std::make_pair(0, 23), std::make_pair(0, -1), std::make_pair(1, 0), std::make_pair(-1, 0)})
    EXPECT_FALSE(browser.ClickRow(bad.first, bad.second)) << bad.first << " " << bad.second;
  EXPECT_FALSE(browser.DoubleClickRow(0, 99));
  EXPECT_EQ(clicks, 3);
  EXPECT_TRUE(browser.DoubleClickRow(0, 2));
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(browser.clickedColumn, 0);
  EXPECT_EQ(browser.clickedRow, 2);
}

TEST_F(KitBrowser, ExtendAndRangeSelectOnlyWhereSeveralAreAllowed) {
  const struct {
    bool multiple;
    std::vector<std::pair<int, int>> clicks;  // row, 0 plain / 1 extend / 2 range
    std::vector<int> rows;
    int columns;
  } cases[] = {
      {true, {{1, 0}, {3, 1}}, {1, 3}, 1},
      {true, {{1, 0}, {3, 1}, {1, 1}}, {3}, 1},
      {true, {{1, 0}, {4, 2}}, {1, 2, 3, 4}, 1},
      {true, {{4, 0}, {2, 2}}, {2, 3, 4}, 1},
      {true, {{2, 0}, {0, 1}}, {0, 2}, 1},  // a folder among several opens nothing
      {false, {{1, 0}, {3, 1}}, {3}, 1},
      {false, {{1, 0}, {0, 2}}, {0}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rows));
    browser.multipleSelection = c.multiple;
    browser.ReloadColumn(0);
    for (const auto& click : c.clicks) ASSERT_TRUE(browser.ClickRow(0, click.first, click.second == 1, click.second == 2));
    EXPECT_EQ(browser.selectedRows, c.rows);
    EXPECT_EQ(browser.selectedColumn, 0);
    EXPECT_EQ(browser.columnCount, c.columns);
  }
}

TEST_F(KitBrowser, ColumnsScrollToTheDeepestAndRowsIntoView) {
  EXPECT_EQ(browser.VisibleColumns(), 2);
  EXPECT_DOUBLE_EQ(browser.ColumnWidth(), 150);
  browser.ClickRow(0, 0);
  browser.ClickRow(1, 0);  // three columns in a view of two
  EXPECT_DOUBLE_EQ(browser.scrollX, 150);
  browser.ClickRow(0, 0);
  EXPECT_DOUBLE_EQ(browser.scrollX, 0);
  browser.ClickRow(1, 0);
  browser.ReloadColumn(0);  // a new root: back to the first column
  EXPECT_DOUBLE_EQ(browser.scrollX, 0);
  // 23 rows of 20 in 200 points: at most 260 down; a row below comes into view.
  EXPECT_DOUBLE_EQ(browser.MaxScrollY(0), 23 * 20 - 200);
  browser.ClickRow(0, 15);
  EXPECT_DOUBLE_EQ(browser.scrollY[0], 16 * 20 - 200);
  browser.ScrollColumnBy(0, 1000);
  EXPECT_DOUBLE_EQ(browser.scrollY[0], 260);
  browser.ScrollColumnBy(0, -5000);
  EXPECT_DOUBLE_EQ(browser.scrollY[0], 0);
  browser.minColumnWidth = 400;  // wider than the frame: one column
  EXPECT_EQ(browser.VisibleColumns(), 1);
  EXPECT_DOUBLE_EQ(browser.ColumnWidth(), 300);
}

TEST_F(KitBrowser, PathSegmentsAndTheirFolders) {
  const struct {
    const char* url;
    std::vector<std::string> folders;
  } cases[] = {
      {"/", {"/"}},
      {"/home/ann/scenes", {"/", "/home", "/home/ann", "/home/ann/scenes"}},
      {"/a//b/", {"/", "/a", "/a//b"}},
      {"rel/x", {"rel", "rel/x"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    kit::PathControl path;
    kit::CopyText(path.url, sizeof path.url, c.url);
    ASSERT_EQ(path.ComponentCount(), (int)c.folders.size());
    char out[64];
    for (int i = 0; i < (int)c.folders.size(); i++) {
      ASSERT_TRUE(path.ComponentPath(i, out, sizeof out));
      EXPECT_EQ(out, c.folders[(size_t)i]);
    }
    EXPECT_FALSE(path.ComponentPath((int)c.folders.size(), out, sizeof out));
    EXPECT_FALSE(path.ComponentPath(-1, out, sizeof out));
  }
  kit::PathControl path;
  kit::CopyText(path.url, sizeof path.url, "/home/ann");
  int hits = 0;
  path.target = &hits;
  path.doubleAction = [](void* p, kit::Control*) { ++*static_cast<int*>(p); };
  EXPECT_TRUE(path.DoubleClickComponent(1));
  EXPECT_STREQ(path.clickedPath, "/home");
  EXPECT_FALSE(path.DoubleClickComponent(3));
  EXPECT_EQ(hits, 1);
  char small[4];
  EXPECT_FALSE(path.ComponentPath(2, small, sizeof small));  // "/home/ann" does not fit
}

TEST(KitNames, FileNameBytesShowAsLatin1WithAQuestionMarkOutsideIt) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"scene.qel", "scene.qel"},   {"caf\xC3\xA9.png", "caf\xE9.png"}, {"\xE2\x82\xAC.png", "?.png"},
      {"a\xF0\x9F\x98\x80z", "a?z"}, {"\xFF\xFE", "??"},                {"end\xC3", "end?"},
      {"\xC1\x81", "?"},              {"\xE0\x81\x81x", "?x"},           {"", ""},
  };
  for (const auto& c : cases) {
    char out[64];
    kit::NameToLatin1(c.in, out, sizeof out);
    EXPECT_STREQ(out, c.out) << c.in;
  }
  char tiny[3];
  kit::NameToLatin1("abcdef", tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "ab");
}

TEST(KitNames, ALongNameIsCutWithDotsToItsWidth) {
  char out[256];
  kit::CutToWidth("short", 500, out, sizeof out);
  EXPECT_STREQ(out, "short");
  const char* name = "a_rather_long_file_name_for_one_column.qel";
  for (double width : {120.0, 60.0, 30.0}) {
    kit::CutToWidth(name, width, out, sizeof out);
    const size_t n = strlen(out);
    ASSERT_GE(n, 3u);
    EXPECT_STREQ(out + n - 3, "...");
    EXPECT_LE(kit::TextWidth(out), width);
    EXPECT_EQ(strncmp(out, name, n - 3), 0);
  }
}

// ---- Text view ----

kit::Event Typed(unsigned c, unsigned flags = 0) {
  kit::Event e;
  e.type = kit::EVENT_KEY_DOWN;
  e.characters[0] = (unsigned short)c;
  e.characterCount = 1;
  e.modifierFlags = flags;
  return e;
}

TEST(KitTextView, KeysEditMoveAndExtendOverLines) {
  const unsigned kShift = kit::MOD_SHIFT;
  const struct {
    const char* text;
    int caret, anchor;
    unsigned key, flags;
    const char* after;
    int caretAfter, anchorAfter;
  } cases[] = {
      {"ab", 1, 1, 'x', 0, "axb", 2, 2},
      {"ab", 2, 2, 13, 0, "ab\n", 3, 3},           // Return breaks the line
      {"ab", 0, 0, 9, 0, "\tab", 1, 1},            // Tab inserts a tab
      {"ab", 1, 1, 127, 0, "b", 0, 0},             // Backspace
      {"ab", 0, 0, 127, 0, "ab", 0, 0},            // nothing before
      {"ab", 1, 1, kit::CHAR_DELETE, 0, "a", 1, 1},
      {"abcd", 1, 3, 'x', 0, "axd", 2, 2},         // typing replaces the selection
      {"abcd", 1, 3, 127, 0, "ad", 1, 1},
      {"one\ntwo", 6, 6, kit::CHAR_UP, 0, "one\ntwo", 2, 2},
      {"one\nt", 2, 2, kit::CHAR_DOWN, 0, "one\nt", 5, 5},  // as far as the line reaches
      {"one\ntwo", 1, 1, kit::CHAR_UP, 0, "one\ntwo", 0, 0},
      {"one\ntwo", 5, 5, kit::CHAR_DOWN, 0, "one\ntwo", 7, 7},
      {"one\ntwo", 5, 5, kit::CHAR_HOME, 0, "one\ntwo", 4, 4},
      {"one\ntwo", 1, 1, kit::CHAR_END, 0, "one\ntwo", 3, 3},
      {"one\ntwo", 1, 1, kit::CHAR_END, kShift, "one\ntwo", 3, 1},
      {"abc", 1, 1, kit::CHAR_RIGHT, kShift, "abc", 2, 1},
      {"abc", 0, 3, kit::CHAR_LEFT, 0, "abc", 0, 0},  // a selection collapses to its start
      {"abc", 3, 3, kit::CHAR_RIGHT, 0, "abc", 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " key " + std::to_string(c.key));
    kit::TextView v;
    v.SetString(c.text);
    v.caret = c.caret;
    v.anchor = c.anchor;
    EXPECT_TRUE(v.KeyDown(Typed(c.key, c.flags)));
    EXPECT_EQ(v.text, c.after);
    EXPECT_EQ(v.caret, c.caretAfter);
    EXPECT_EQ(v.anchor, c.anchorAfter);
  }
}

TEST(KitTextView, LimitEditableChordsAndAStaleCaretAreKept) {
  kit::TextView v;
  v.limit = 4;
  v.SetString("abcdef");
  EXPECT_EQ(v.text, "abcd");
  v.caret = v.anchor = 4;
  v.KeyDown(Typed('x'));
  EXPECT_EQ(v.text, "abcd");
  v.caret = v.anchor = 99;  // out of range: typing goes to the end, nothing overruns
  v.limit = 10;
  v.KeyDown(Typed('z'));
  EXPECT_EQ(v.text, "abcdz");
  EXPECT_FALSE(v.KeyDown(Typed('c', kit::MOD_COMMAND)));  // chords are the responder chain's
  v.editable = false;
  EXPECT_FALSE(v.KeyDown(Typed('q')));
  EXPECT_FALSE(v.InsertText("q"));
  EXPECT_FALSE(v.Perform(kit::ACTION_PASTE));
  EXPECT_TRUE(v.Perform(kit::ACTION_SELECT_ALL));
  EXPECT_EQ(v.SelectionEnd() - v.SelectionStart(), 5);
  EXPECT_EQ(v.text, "abcdz");
}

TEST_F(KitControls, TextViewCutCopyAndPasteKeepLineBreaks) {
  kit::TextView v;
  v.SetString("one\ntwo");
  v.caret = 7;
  v.anchor = 2;
  ASSERT_TRUE(v.Perform(kit::ACTION_COPY));
  ASSERT_TRUE(v.Perform(kit::ACTION_CUT));
  EXPECT_EQ(v.text, "on");
  v.caret = v.anchor = 0;
  ASSERT_TRUE(v.Perform(kit::ACTION_PASTE));
  EXPECT_EQ(v.text, "e\ntwoon");
  EXPECT_EQ(v.caret, 5);
  v.caret = v.anchor = 1;
  EXPECT_FALSE(v.Perform(kit::ACTION_COPY));  // nothing selected
  v.anchor = 2;
  v.caret = 500;  // left past the text: the copy takes what is there
  ASSERT_TRUE(v.Perform(kit::ACTION_COPY));
  ASSERT_TRUE(v.Perform(kit::ACTION_CUT));
  EXPECT_EQ(v.text, "e\n");
}

TEST(KitTextView, LinesWrapAtSpacesWithinTheWidthAndBreakAtLineBreaks) {
  kit::TextView v;
  v.SetString("the quick brown fox jumps over the lazy dog\n\nend");
  const double width = 90;
  std::vector<kit::TextLine> lines;
  kit::TextViewLines(v, width, &lines);
  ASSERT_GE(lines.size(), 5u);
  std::string joined;
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string line = v.text.substr((size_t)lines[i].start, (size_t)(lines[i].end - lines[i].start));
    EXPECT_LE(kit::TextWidth(line.c_str()), width) << line;
    if (i + 1 < lines.size() && lines[i + 1].start == lines[i].end) {
      EXPECT_EQ(line.back(), ' ') << "wrapped after a space: " << line;  // words are not cut
    }
    joined += line;
    if (i + 1 < lines.size() && lines[i + 1].start == lines[i].end + 1) joined += '\n';
  }
  EXPECT_EQ(joined, v.text);  // every byte once, in order
  EXPECT_EQ(lines[lines.size() - 2].start, lines[lines.size() - 2].end);  // the empty line
  // A word longer than the width is cut where it must be.
  v.SetString("abcdefghijklmnopqrstuvwxyz");
  kit::TextViewLines(v, 40, &lines);
  EXPECT_GT(lines.size(), 1u);
  EXPECT_EQ(lines.back().end, 26);
}

}  // namespace
