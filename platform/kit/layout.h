// Where the kit's own pieces lie (title bars, menus, strip items, table rows,
// the tooltip bubble): shared by hit-testing and the compositor so that what is
// drawn is what is clicked. Private to the kit.
#pragma once

#include "platform/kit/controls.h"

namespace kit {

enum {
  TITLE_BAR_HEIGHT = 20,
  CLOSE_BOX_SIZE = 12,
  MENU_ITEM_HEIGHT = 20,
  MENU_SEPARATOR_HEIGHT = 8,
  TABLE_ROW_HEIGHT = 18,
  TEXT_SIZE = 12  // pixel size of the interface font
};

// Width of a Latin-1 text in points: the interface font's advances (7 points a
// character when no font can be read).
double TextWidth(const char* latin1);
// The width of the first n bytes of a text.
double TextWidthN(const char* latin1, int n);
// How far a one-line field's text is moved left so that its caret stays in a
// field of this inner width (kept in the field, moved as little as needed).
double FieldScroll(const TextField* field, double width);

// An open menu and where it lies in the view (top-left corner).
struct OpenMenuPlace {
  Menu* menu = nullptr;
  double x = 0, top = 0;
  int highlighted = -1;
};
int OpenMenuCount();
const OpenMenuPlace* OpenMenuAt(int index);
// Rectangle of a whole open menu and of its item i, in the view.
Rect MenuRect(const OpenMenuPlace& place);
Rect MenuItemRect(const OpenMenuPlace& place, int item);
// Title rectangles of the menu strip's items and the toolbar's items, in the view.
Rect StripItemRect(int item);
Rect ToolbarItemRect(int item);
// A window's frame with its title bar, in the view, and its close box.
Rect WindowFrameInView(const DialogWindow* window);
Rect CloseBoxRect(const DialogWindow* window);

inline bool Inside(const Rect& r, double x, double y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

}  // namespace kit
