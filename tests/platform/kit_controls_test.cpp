// Controls: text fields edited through real SDL events and the kit's key
// translation (typing, caret moves, selection, Ctrl+X, C, V, A), progress,
// check boxes, tables, menus and toolbar items.
#include <string.h>

#include <string>

#include "kit_fixture.h"
#include "platform/kit/controls.h"
#include "platform/kit/keys.h"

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

}  // namespace
