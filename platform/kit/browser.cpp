// The column browser's and the path control's records: columns from the
// delegate, the selection, clicks and double clicks.
#include <string.h>  // Required for: strlen(), memcpy()

#include <algorithm>

#include "platform/kit/controls.h"

namespace kit {

Browser::Browser() {
  kind = KIND_BROWSER;
  for (int& s : selected) s = -1;
}

void Browser::ReloadColumn(int column) {
  if (column < 0) column = 0;
  if (column > columnCount) column = columnCount;
  if (column > BROWSER_COLUMNS - 1) column = BROWSER_COLUMNS - 1;
  for (int c = column; c < BROWSER_COLUMNS; c++) {
    selected[c] = -1;
    scrollY[c] = 0;
  }
  if (selectedColumn >= column) {
    selectedColumn = column - 1;
    selectedRows.clear();
    if (selectedColumn >= 0 && selected[selectedColumn] >= 0) selectedRows.push_back(selected[selectedColumn]);
  }
  columnCount = column + 1;
  ScrollToColumn(column);  // fewer columns scroll back into the view
  if (column == 0) reloads++;
}

void* Browser::ParentOfColumn(int column) const {
  if (column < 0 || column >= columnCount || !delegate.rootItem) return nullptr;
  void* item = delegate.rootItem(context);
  for (int c = 0; c < column && item; c++) item = ItemAt(c, selected[c]);
  return item;
}

int Browser::RowCount(int column) const {
  void* parent = ParentOfColumn(column);
  if (!parent || !delegate.childCount) return 0;
  const int n = delegate.childCount(context, parent);
  return n > 0 ? n : 0;
}

void* Browser::ItemAt(int column, int row) const {
  if (row < 0 || !delegate.child) return nullptr;
  void* parent = ParentOfColumn(column);
  if (!parent || !delegate.childCount || row >= delegate.childCount(context, parent)) return nullptr;
  return delegate.child(context, parent, row);
}

bool Browser::ClickRow(int column, int row, bool extend, bool range) {
  if (column < 0 || column >= columnCount || row < 0 || row >= RowCount(column)) return false;
  clickedColumn = column;
  clickedRow = row;
  const bool several = multipleSelection && (extend || range) && column == selectedColumn;
  if (several) {
    if (range && selected[column] >= 0) {
      const int a = std::min(selected[column], row), b = std::max(selected[column], row);
      for (int r = a; r <= b; r++)
        if (std::find(selectedRows.begin(), selectedRows.end(), r) == selectedRows.end()) selectedRows.push_back(r);
    } else {
      auto at = std::find(selectedRows.begin(), selectedRows.end(), row);
      if (at != selectedRows.end())
        selectedRows.erase(at);
      else
        selectedRows.push_back(row);
    }
    std::sort(selectedRows.begin(), selectedRows.end());
  } else {
    selectedRows.assign(1, row);
  }
  selectedColumn = column;
  selected[column] = row;
  // The columns past it go; a folder selected alone lists in the next one.
  for (int c = column + 1; c < BROWSER_COLUMNS; c++) {
    selected[c] = -1;
    scrollY[c] = 0;
  }
  columnCount = column + 1;
  void* item = ItemAt(column, row);
  if (selectedRows.size() == 1 && item && delegate.isLeaf && !delegate.isLeaf(context, item) &&
      column + 1 < BROWSER_COLUMNS)
    columnCount = column + 2;
  ScrollToColumn(columnCount - 1);
  ScrollToRow(column, row);
  SendAction();
  return true;
}

bool Browser::DoubleClickRow(int column, int row) {
  if (!ClickRow(column, row)) return false;
  clickedColumn = column;
  clickedRow = row;
  if (doubleAction && enabled) doubleAction(target, this);
  return true;
}

namespace {
double Clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

int Browser::VisibleColumns() const {
  const double least = minColumnWidth > 0 ? minColumnWidth : (double)BROWSER_COLUMN_WIDTH;
  const int n = (int)(frame.w / least);
  return n < 1 ? 1 : n > (int)BROWSER_COLUMNS ? (int)BROWSER_COLUMNS : n;
}

double Browser::ColumnWidth() const {
  const double w = frame.w / VisibleColumns();
  return w > 1 ? w : 1;
}

double Browser::MaxScrollX() const {
  const double m = columnCount * ColumnWidth() - frame.w;
  return m > 0 ? m : 0;
}

double Browser::MaxScrollY(int column) const {
  const double m = (double)RowCount(column) * BROWSER_ROW_HEIGHT - frame.h;
  return m > 0 ? m : 0;
}

void Browser::ScrollToColumn(int column) {
  if (column < 0) column = 0;
  const double w = ColumnWidth();
  if (column * w < scrollX) scrollX = column * w;
  if ((column + 1) * w > scrollX + frame.w) scrollX = (column + 1) * w - frame.w;
  scrollX = Clamp(scrollX, 0, MaxScrollX());
}

void Browser::ScrollToRow(int column, int row) {
  if (column < 0 || column >= BROWSER_COLUMNS || row < 0) return;
  double& s = scrollY[column];
  const double top = (double)row * BROWSER_ROW_HEIGHT;
  if (top < s) s = top;
  if (top + BROWSER_ROW_HEIGHT > s + frame.h) s = top + BROWSER_ROW_HEIGHT - frame.h;
  s = Clamp(s, 0, MaxScrollY(column));
}

void Browser::ScrollColumnBy(int column, double points) {
  if (column < 0 || column >= BROWSER_COLUMNS) return;
  scrollY[column] = Clamp(scrollY[column] + points, 0, MaxScrollY(column));
}

int PathControl::ComponentCount() const {
  int n = url[0] == '/' ? 1 : 0;
  for (const char* p = url; *p;) {
    while (*p == '/') p++;
    if (!*p) break;
    n++;
    while (*p && *p != '/') p++;
  }
  return n;
}

bool PathControl::ComponentPath(int index, char* out, int size) const {
  if (index < 0 || index >= ComponentCount() || !out || size <= 0) return false;
  const char* p = url;
  int seen = 0;
  if (*p == '/') {
    if (index == 0) {
      CopyText(out, size, "/");
      return true;
    }
    seen = 1;
  }
  while (*p) {
    while (*p == '/') p++;
    if (!*p) break;
    while (*p && *p != '/') p++;
    if (seen++ == index) {
      const int n = (int)(p - url);
      if (n >= size) return false;
      memcpy(out, url, (size_t)n);
      out[n] = 0;
      return true;
    }
  }
  return false;
}

bool PathControl::DoubleClickComponent(int index) {
  if (!ComponentPath(index, clickedPath, sizeof clickedPath)) return false;
  if (doubleAction && enabled) doubleAction(target, this);
  return true;
}

}  // namespace kit
