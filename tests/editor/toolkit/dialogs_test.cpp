// Dialogs drawn in the view: check boxes, sliders, keyboard selection, drag and
// double click on the title band, text focus, list boxes, gauges, capacities and
// the frame that makes only the topmost dialog active.
#include "toolkit_fixture.h"

using namespace toolkit_test;

namespace {

class DialogTest : public ToolkitTest {
 protected:
  bwDialog* d = nullptr;
  // Content origin of the dialog at (100, 100): below a 16-pixel title bar.
  const int X = 100, Y = 116;
  void SetUp() override {
    ToolkitTest::SetUp();
    d = new bwDialog("Title", 100, 100, 300, 200);
    windowing_dialogs[0] = d;
  }
  int Draw(bool active = true) {
    if (active)
      GI.SetActive();
    else
      GI.SetIdle();
    return GI.DrawDialog(d);
  }
};

}  // namespace

TEST_F(DialogTest, CheckBoxTakesPressesOnItsSquareOnly) {
  const int c = DialogAddCheck(d, 31, "Check me", 10, 10, 150, 20);
  DialogItem* e = DialogElement(d, c);
  Press(X + 60, Y + 20);  // on the label
  EXPECT_EQ(Draw(), -1);
  EXPECT_EQ(e->value, 0);
  Press(X + 15, Y + 20);  // inside the 20 x 20 square at its left
  EXPECT_EQ(Draw(), 31);
  EXPECT_EQ(e->value, 1);
  EXPECT_EQ(Bouton[0], 0);
  EXPECT_EQ(Count(1, 0, 0, 0.5f), 1);  // the checked mark
  // An idle dialog takes no press.
  Press(X + 15, Y + 20);
  EXPECT_EQ(Draw(false), -1);
  EXPECT_EQ(e->value, 1);
}

TEST_F(DialogTest, SliderReportsOnHoverAndSetsByPress) {
  const int s = DialogAddSlider(d, 41, 5, 0, 9, 10, 40, 100, 20);
  DialogItem* e = DialogElement(d, s);
  xMouse = X + 50, yMouse = Y + 50;
  EXPECT_EQ(Draw(), 41);
  EXPECT_EQ(e->value, 5);
  Press(X + 10 + 35, Y + 50);
  EXPECT_EQ(Draw(), 41);
  EXPECT_EQ(e->value, 3);  // 0 + 35 x 10 / 100
  Press(X + 10 + 102, Y + 50);
  Draw();
  EXPECT_EQ(e->value, 9);
  Press(X + 7, Y + 50);
  Draw();
  EXPECT_EQ(e->value, 0);
  // Bounds the wrong way round: the value stays at the first bound.
  DialogItem* odd = DialogElement(d, DialogAddSlider(d, 42, 5, 5, 4, 10, 80, 100, 20));
  Press(X + 60, Y + 90);
  EXPECT_EQ(Draw(), 42);
  EXPECT_EQ(odd->value, 5);
}

TEST_F(DialogTest, LaterElementWinsAndSelectionByKeys) {
  DialogAddSlider(d, 1, 0, 0, 9, 10, 40, 100, 20);
  DialogAddSlider(d, 2, 0, 0, 9, 10, 40, 100, 20);
  xMouse = X + 50, yMouse = Y + 50;
  EXPECT_EQ(Draw(), 2);

  const int b = DialogAddButton(d, 77, "OK", 10, 100, 80, 30);
  xMouse = yMouse = -50;
  TabKeys[256] = 1;  // Up with nothing selected selects the first element
  Draw();
  EXPECT_EQ(d->selected, 0);
  EXPECT_EQ(TabKeys[256], 0);
  TabKeys[257] = 1;
  Draw();  // the cooldown of the last key holds this one
  EXPECT_EQ(d->selected, 0);
  for (int i = 0; i < 30; ++i) Draw();
  for (int i = 0; i < 5; ++i) {
    TabKeys[257] = 1;
    for (int k = 0; k < 26; ++k) Draw();
  }
  EXPECT_EQ(d->selected, b);  // stays on the last
  // The selected button takes a press anywhere on the screen.
  Press(790, 590);
  EXPECT_EQ(Draw(), 77);
  EXPECT_EQ(Bouton[0], 0);
}

TEST_F(DialogTest, DragIsClampedAndDoubleClickCentres) {
  GI.menubar_shown = 1;
  Press(150, 110);  // inside the title band
  Draw();
  EXPECT_EQ(GI.dialog_drag, 1);
  xMouse = -400, yMouse = -400;
  Draw();
  EXPECT_EQ(d->pos.x, 0);
  EXPECT_EQ(d->pos.y, 24);
  xMouse = 2000, yMouse = 2000;
  Draw();
  EXPECT_EQ(d->pos.x, 800 - 300 - 1);
  EXPECT_EQ(d->pos.y, 600 - 200 - 25);
  Release();
  Draw();
  EXPECT_EQ(GI.dialog_drag, 0);
  GI.menubar_shown = 0;
  // Press, release, press again on the band.
  d->pos = {20, 30};
  GI.double_click_count = 0;
  Press(40, 40);
  Draw();
  Release();
  Draw();
  Draw();
  Press(40, 40);
  GI.dialog_drag = 0;
  Draw();
  EXPECT_EQ(d->pos.x, (800 - 300) / 2);
  EXPECT_EQ(d->pos.y, (600 - 200) / 2);
  EXPECT_EQ(d->design_pos.x, d->pos.x);
}

TEST_F(DialogTest, FocusedTextReportsUntilAPressOutside) {
  const int t = DialogAddEdit(d, 51, "hi", 0, 10, 10, 200, 20);
  bwTextCtrl* tc = (bwTextCtrl*)DialogElement(d, t);
  Press(X + 50, Y + 20);
  EXPECT_EQ(Draw(), 51);
  EXPECT_EQ(GI.focused_text, tc);
  EXPECT_EQ(Bouton[0], 0);
  EXPECT_EQ(Draw(), 51);
  TabKeys[13] = 1;  // Return does not end the focus
  EXPECT_EQ(Draw(), 51);
  EXPECT_EQ(GI.focused_text, tc);
  KeyDown = 1, LastKeyDown = 'x';
  Draw();
  EXPECT_STREQ(tc->buffer, "hix");
  Press(X + 250, Y + 150);
  EXPECT_EQ(Draw(), 51);
  EXPECT_EQ(GI.focused_text, nullptr);
  Release();
  EXPECT_EQ(Draw(), -1);
}

TEST_F(DialogTest, ListBoxChangesSelectionOnDoubleClickOnly) {
  const int l = DialogAddListBox(d, 61, 0, 10, 10, 200, 100);
  bwListBox* lb = (bwListBox*)DialogElement(d, l);
  for (int i = 0; i < 3; ++i) ListBoxAppend(lb, "row");
  Press(X + 60, Y + 10 + 16 + 8);  // row 1
  EXPECT_EQ(Draw(), -1);
  EXPECT_EQ(lb->selection, -1);
  Release();
  Draw();
  Press(X + 60, Y + 10 + 16 + 8);
  EXPECT_EQ(Draw(), 61);
  EXPECT_EQ(lb->selection, 1);
  // More entries than the bar has pixels: no division by zero.
  for (int i = 3; i < LISTBOX_MAX_ENTRIES; ++i) ASSERT_GE(ListBoxAppend(lb, "r"), 0);
  EXPECT_EQ(ListBoxAppend(lb, "one too many"), -1);
  Press(X + 10 + 195, Y + 10 + 50);
  Draw();
  EXPECT_GT(lb->first_row, 0);
  EXPECT_LE(lb->first_row, LISTBOX_MAX_ENTRIES - 6);
  // Multi-selection toggles a row's flag on a single press.
  const int m = DialogAddListBox(d, 62, 1, 220, 10, 70, 100);
  bwListBox* mb = (bwListBox*)DialogElement(d, m);
  ListBoxAppend(mb, "a");
  ListBoxAppend(mb, "b");
  GI.double_click_count = 0;
  Press(X + 220 + 30, Y + 10 + 8);
  Draw();
  EXPECT_EQ(mb->entry_selected[0], 1);
  EXPECT_EQ(mb->selection, -1);
}

TEST_F(DialogTest, GaugeAndCapacity) {
  DialogAddGauge(d, 71, 0, 10, 10, 100, 20);
  Draw();
  bool full = false;
  for (const EditQuad& q : seen) full |= q.g == 1 && q.a == 0.5f && q.w == 94;
  EXPECT_TRUE(full);
  for (int i = d->item_list->child_count; i < DIALOG_MAX_ITEMS; ++i)
    ASSERT_GE(DialogAddStaticText(d, "t", 0, 0, 10, 10), 0);
  EXPECT_EQ(DialogAddButton(d, 1, "no room", 0, 0, 10, 10), -1);
  EXPECT_EQ(DialogAddEdit(d, 1, "no room", 1, 0, 0, 10, 10), -1);
  EXPECT_EQ(DialogAddBitmap(d, 0, 0, 10, 10, 1800), -1);
  EXPECT_EQ(d->item_list->child_count, DIALOG_MAX_ITEMS);
  bwDialog empty("e", 0, 0, 10, 10);
  delete empty.item_list;
  empty.item_list = nullptr;
  GI.SetActive();
  EXPECT_EQ(GI.DrawDialog(&empty), -1);
}

TEST_F(DialogTest, OnlyTheTopmostDialogIsActive) {
  DialogAddButton(d, 81, "Under", 10, 10, 100, 30);
  bwDialog* top = new bwDialog("Top", 500, 100, 200, 100);
  windowing_dialogs[5] = top;
  DialogAddButton(top, 82, "Over", 10, 10, 100, 30);
  Press(X + 20, Y + 20);
  PROCESS_WINDOWING(0);
  EXPECT_EQ(Bouton[0], 1);  // the lower dialog is idle
  Press(520, 136);
  PROCESS_WINDOWING(0);
  EXPECT_EQ(Bouton[0], 0);
  EXPECT_EQ(isThereDialog(), 1);
  ReleaseDialog(5);
  ReleaseDialog(0);
  d = nullptr;
  EXPECT_EQ(isThereDialog(), 0);
}
