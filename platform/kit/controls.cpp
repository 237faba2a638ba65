// Control records of windows: texts, actions, progress, tables, menus, toolbars.
#include "platform/kit/controls.h"
#include "platform/kit/layout.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), memmove(), strlen(), strcmp()

#include <algorithm>

namespace kit {

void CopyText(char* out, int size, const char* text) {
  if (size <= 0) return;
  int n = 0;
  for (; text && text[n] && n < size - 1; ++n) out[n] = text[n];
  out[n] = 0;
}

bool Control::SendAction() {
  if (!action || !enabled) return false;
  action(target, this);
  return true;
}

void TextField::SetString(const char* text) {
  CopyText(value, sizeof value, text);
  caret = anchor = (int)strlen(value);
}

bool TextField::InsertText(const char* text) {
  if (!editable) return false;
  const int length = (int)strlen(value);
  int start = SelectionStart(), end = SelectionEnd();
  if (start < 0 || end > length || start > end) start = end = length;  // a stale selection
  const int room = (int)sizeof value - 1 - (length - (end - start));
  int n = text ? (int)strlen(text) : 0;
  if (n > room) n = room;
  memmove(value + start + n, value + end, (size_t)(length - end + 1));
  if (n) memcpy(value + start, text, (size_t)n);
  caret = anchor = start + n;
  return true;
}

void TextField::SelectAll() {
  anchor = 0;
  caret = (int)strlen(value);
}

void Button::PerformClick() {
  if (!enabled) return;
  if (buttonType == BUTTON_TYPE_SWITCH) state = state ? 0 : 1;
  SendAction();
}

double ProgressIndicator::Fraction() const {
  const double range = maxValue - minValue;
  if (!(range > 0)) return 0;
  const double f = (value - minValue) / range;
  return f < 0 ? 0 : f > 1 ? 1 : f;
}

void ProgressIndicator::Reset() {
  indeterminate = false;
  minValue = 0;
  maxValue = 100;
  value = 0;
}

int TableView::NumberOfRows() const {
  if (!rowCount) return 0;
  const int n = rowCount(dataSource, this);
  return n > 0 ? n : 0;
}

bool TableView::SelectRow(int row) {
  if (row < -1 || row >= NumberOfRows()) return false;
  selectedRow = row;
  selectedRows.clear();
  if (row >= 0) selectedRows.push_back(row);
  SendAction();
  return true;
}

bool TableView::ExtendSelection(int row, bool range) {
  if (!multipleSelection) return SelectRow(row);
  if (row < 0 || row >= NumberOfRows()) return false;
  if (range && selectedRow >= 0) {
    const int a = selectedRow < row ? selectedRow : row, b = selectedRow < row ? row : selectedRow;
    for (int r = a; r <= b; r++)
      if (!IsRowSelected(r)) selectedRows.push_back(r);
  } else if (IsRowSelected(row)) {
    selectedRows.erase(std::find(selectedRows.begin(), selectedRows.end(), row));
  } else {
    selectedRows.push_back(row);
  }
  std::sort(selectedRows.begin(), selectedRows.end());
  selectedRow = row;
  SendAction();
  return true;
}

bool TableView::SelectAll() {
  if (!multipleSelection) return false;
  selectedRows.clear();
  for (int r = 0, n = NumberOfRows(); r < n; r++) selectedRows.push_back(r);
  SendAction();
  return true;
}

double TableView::RowsHeight() const {
  const double h = frame.h - (headerView ? TABLE_ROW_HEIGHT : 0);
  return h > 0 ? h : 0;
}

double TableView::MaxScroll() const {
  const double m = (double)NumberOfRows() * TABLE_ROW_HEIGHT - RowsHeight();
  return m > 0 ? m : 0;
}

void TableView::ScrollToRow(int row) {
  if (row < 0) return;
  const double top = (double)row * TABLE_ROW_HEIGHT;
  if (top < scroll) scroll = top;
  if (top + TABLE_ROW_HEIGHT > scroll + RowsHeight()) scroll = top + TABLE_ROW_HEIGHT - RowsHeight();
  ScrollBy(0);
}

void TableView::ScrollBy(double points) {
  scroll += points;
  const double m = MaxScroll();
  if (scroll > m) scroll = m;
  if (scroll < 0) scroll = 0;
}

void TableView::ReloadData() {
  reloads++;
  const int n = NumberOfRows();
  std::vector<int> kept;
  for (int r : selectedRows)
    if (r >= 0 && r < n) kept.push_back(r);
  selectedRows = kept;
  if (selectedRow >= n) selectedRow = -1;
}

bool TableView::IsRowSelected(int row) const {
  return std::find(selectedRows.begin(), selectedRows.end(), row) != selectedRows.end();
}

bool DialogWindow::AddView(Control* control) {
  if (!control || viewCount >= WINDOW_CONTROLS) return false;
  views[viewCount++] = control;
  return true;
}

void DialogWindow::RemoveAllViews() {
  viewCount = 0;
  focus = nullptr;
}

MenuItem* Menu::AddItem(const char* itemTitle, ActionFunction itemAction, void* itemTarget, int itemTag) {
  if (count >= MENU_ITEMS) return nullptr;
  MenuItem& item = items[count++];
  item = MenuItem();
  CopyText(item.title, sizeof item.title, itemTitle);
  item.action = itemAction;
  item.target = itemTarget;
  item.tag = itemTag;
  return &item;
}

MenuItem* Menu::AddSeparator() {
  MenuItem* item = AddItem("", nullptr, nullptr);
  if (item) item->separator = true;
  return item;
}

MenuItem* Menu::ItemWithTitle(const char* itemTitle) {
  for (int i = 0; itemTitle && i < count; i++)
    if (!items[i].separator && !strcmp(items[i].title, itemTitle)) return &items[i];
  return nullptr;
}

ToolbarItem* Toolbar::AddItem(const char* identifier, const char* itemLabel, ActionFunction itemAction,
                              void* itemTarget) {
  if (count >= TOOLBAR_ITEMS) return nullptr;
  ToolbarItem& item = items[count++];
  item = ToolbarItem();
  CopyText(item.identifier, sizeof item.identifier, identifier);
  CopyText(item.label, sizeof item.label, itemLabel);
  item.action = itemAction;
  item.target = itemTarget;
  return &item;
}

bool ToolbarItem::SetPicture(const unsigned char* rgba, int pictureWidth, int pictureHeight) {
  ClearPicture();
  if (!rgba || pictureWidth < 1 || pictureHeight < 1 || pictureWidth > TOOLBAR_PICTURE_SIZE ||
      pictureHeight > TOOLBAR_PICTURE_SIZE)
    return false;
  memcpy(pixels, rgba, (size_t)pictureWidth * (size_t)pictureHeight * 4);
  width = pictureWidth;
  height = pictureHeight;
  return true;
}

ImageView::~ImageView() { free(pixels); }

bool ImageView::SetImage(const unsigned char* rgba, int w, int h) {
  if (!rgba || w <= 0 || h <= 0 || (long long)w * h > (1LL << 26)) return false;
  const size_t n = (size_t)w * (size_t)h * 4;
  unsigned char* copy = (unsigned char*)malloc(n);
  if (!copy) return false;
  memcpy(copy, rgba, n);
  free(pixels);
  pixels = copy;
  width = w, height = h;
  return true;
}

}  // namespace kit
