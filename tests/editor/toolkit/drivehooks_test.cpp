// Drive files reaching the script dialogs drawn in the view: the control tree
// lists the dialogs with their items' states and places, the menu bars and the
// toolbar; the place the tree gives is where the toolkit takes a press; field
// and row lines set a text control's text and scroll a list to its row; lines
// for missing windows and controls, and lines a control does not take, are
// reported.
#include <string.h>

#include <string>

#include "platform/kit/drive.h"
#include "toolkit_fixture.h"

namespace toolkit_test {
namespace {

class DriveHooks : public ToolkitTest {
 protected:
  bwDialog* d = nullptr;
  void SetUp() override {
    ToolkitTest::SetUp();
    d = new bwDialog("Controls", 100, 50, 400, 300);
    windowing_dialogs[2] = d;
    ASSERT_EQ(DialogAddStaticText(d, "Hello", 10, 10, 100, 20), 0);
    ASSERT_EQ(DialogAddButton(d, 5, "Ok", 10, 40, 60, 20), 1);
    ASSERT_EQ(DialogAddEdit(d, 7, "abc", 0, 10, 70, 100, 20), 2);
    ASSERT_EQ(DialogAddCheck(d, 6, "Check", 10, 100, 100, 20), 3);
    ASSERT_EQ(DialogAddSlider(d, 8, 10, 0, 100, 200, 10, 100, 20), 4);
    ASSERT_EQ(DialogAddListBox(d, 11, 0, 200, 40, 150, 48), 5);  // three rows of 16 shown
    for (const char* line : {"zero", "one", "two", "three", "four", "five"})
      ListBoxAppend(static_cast<bwListBox*>(DialogElement(d, 5)), line);
  }
  void TearDown() override {
    SCRIPT_BOX_SLOT = -1;
    kit::ClearDrive();
    ToolkitTest::TearDown();
  }
  static std::string Tree() {
    static char out[65536];
    return std::string(out, (size_t)kit::ControlTree(out, sizeof out));
  }
  // The rectangle of a tree line that starts with `head`.
  static bool Rect(const std::string& tree, const std::string& head, int* r) {
    const size_t at = tree.find(head);
    if (at == std::string::npos) return false;
    const size_t quote = tree.find('"', tree.find('"', at) + 1);
    return sscanf(tree.c_str() + quote + 1, "%d %d %d %d", r, r + 1, r + 2, r + 3) == 4;
  }
};

// The title bar is the font's height (16) at scale 1: the body and the items
// start below it.
TEST_F(DriveHooks, TheTreeListsTheDialogsItemsWithTheirPlacesAndStates) {
  const std::string tree = Tree();
  EXPECT_NE(tree.find("window script2 \"Controls\" 100 50 400 316 key\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("  statictext item0 \"Hello\" 110 76 100 20 id -1\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("  button item1 \"Ok\" 110 106 60 20 id 5\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("  textctrl item2 \"abc\" 110 136 100 20 id 7\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("  checkbox item3 \"Check\" 110 166 100 20 id 6 checked 0\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("  slider item4 \"\" 300 76 100 20 id 8 value 10 min 0 max 100\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("  listbox item5 \"\" 300 106 150 48 id 11 rows 6 selected -1 first 0\n"), std::string::npos)
      << tree;
  // A message box is marked; menu bars and the toolbar follow the dialogs.
  SCRIPT_BOX_SLOT = 2;
  bwMenu* bar = new bwMenu;
  bar->kind = 1;
  bar->Append(101, "File", true);
  windowing_menubars[0] = bar;
  PROCESS_WINDOWING();
  const std::string drawn = Tree();
  EXPECT_NE(drawn.find("window script2 \"Controls\" 100 "), std::string::npos) << drawn;
  EXPECT_NE(drawn.find(" scriptbox key\n"), std::string::npos) << drawn;
  int r[4];
  ASSERT_TRUE(Rect(drawn, "  entry 0 \"File\"", r)) << drawn;
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 0);
  EXPECT_GT(r[2], 8);
  EXPECT_NE(drawn.find("menubar 0\n"), std::string::npos) << drawn;
}

// A user pressing at the middle of the place the tree gives presses the
// control: the button reports its id, the check box (its square) toggles.
TEST_F(DriveHooks, TheTreesPlacesAreWhereTheToolkitTakesAPress) {
  int r[4];
  int ran = 0;
  ASSERT_TRUE(Rect(Tree(), "  button item1", r));
  Press(r[0] + r[2] / 2, r[1] + r[3] / 2);
  EXPECT_EQ(DrawScriptDialog(d, true), 5);
  Release();
  ran += DrawScriptDialog(d, true) == 5;
  EXPECT_EQ(ran, 0);
  ASSERT_TRUE(Rect(Tree(), "  checkbox item3", r));
  Press(r[0] + r[3] / 2, r[1] + r[3] / 2);
  EXPECT_EQ(DrawScriptDialog(d, true), 6);
  EXPECT_EQ(DialogElement(d, 3)->value, 1);
}

// Field replaces the text with the caret at its end and focuses the control;
// row scrolls the list so that the row shows; lines the dialog cannot take
// are reported and change nothing.
TEST_F(DriveHooks, FieldAndRowLinesSetTheControlAndBadLinesAreReported) {
  kit::LoadDriveText(
      "frame 1 field script2 item2 hello\n"
      "frame 1 row script2 item5 5\n"
      "frame 2 row script2 item3 0\n"
      "frame 2 field script2 item3 no\n"
      "frame 2 press script2 item9\n"
      "frame 2 press script02 item1\n"
      "frame 2 press script7 item1\n"
      "frame 2 row script2 item5 6\n"
      "frame 2 press scriptbox ok\n",
      "test");
  kit::DriveBeforePump(1, nullptr);
  bwTextCtrl* t = static_cast<bwTextCtrl*>(DialogElement(d, 2));
  EXPECT_STREQ(t->buffer, "hello");
  EXPECT_EQ(t->cursor, 5);
  EXPECT_EQ(GI.focused_text, t);
  bwListBox* l = static_cast<bwListBox*>(DialogElement(d, 5));
  EXPECT_EQ(l->first_row, 3);  // the last three rows shown
  testing::internal::CaptureStderr();
  kit::DriveBeforePump(2, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  size_t refused = 0, noControl = 0, noWindow = 0;
  for (size_t at = 0; (at = err.find("the control does not take it", at)) != std::string::npos; at++) refused++;
  for (size_t at = 0; (at = err.find("no such control", at)) != std::string::npos; at++) noControl++;
  for (size_t at = 0; (at = err.find("no such window", at)) != std::string::npos; at++) noWindow++;
  EXPECT_EQ(refused, 3u) << err;    // a row and a text on a check box, a row past the list
  EXPECT_EQ(noControl, 1u) << err;  // item9
  EXPECT_EQ(noWindow, 3u) << err;   // script02, an empty slot, no message box open
  EXPECT_EQ(DialogElement(d, 3)->value, 0);
  EXPECT_EQ(l->first_row, 3);
}

}  // namespace
}  // namespace toolkit_test
