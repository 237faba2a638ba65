// Where the kit's own pieces lie (title bars, menus, strip items, table rows,
// the tooltip bubble): shared by hit-testing and the compositor so that what is
// drawn is what is clicked. Private to the kit.
#pragma once

#include <vector>

#include "platform/kit/controls.h"

namespace kit {

enum {
  TITLE_BAR_HEIGHT = 20,
  CLOSE_BOX_SIZE = 12,
  MENU_ITEM_HEIGHT = 20,
  MENU_SEPARATOR_HEIGHT = 8,
  TABLE_ROW_HEIGHT = 18,
  TEXT_SIZE = 12,        // pixel size of the interface font
  TEXT_LINE_HEIGHT = 16,  // lines of a text view
  SCROLLER_WIDTH = 10,    // the vertical scrollers of tables, browser columns, text views
  THUMB_LEAST = 16,       // the shortest thumb
  WHEEL_STEP = 40,        // points scrolled by a wheel step
  PATH_SEPARATOR_WIDTH = 14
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

// The advance of one Latin-1 character (a tab as a space).
double CharWidth(unsigned char c);

// A vertical scroller: the thumb in its track for content points of which
// visible show, scrolled by scroll; false (no scroller) when all of it shows.
// The scroll that puts the thumb's top at y.
bool ThumbRect(const Rect& track, double content, double visible, double scroll, Rect* thumb);
double ScrollForThumbTop(const Rect& track, double content, double visible, double top);

// A browser in the view at r: a column, a row of a column and a column's
// scroller track (its right edge).
Rect BrowserColumnRect(const Browser& browser, const Rect& r, int column);
Rect BrowserRowRect(const Browser& browser, const Rect& r, int column, int row);
Rect BrowserScrollerRect(const Browser& browser, const Rect& r, int column);

// A table in the view at r: a row (under the header) and the scroller track.
Rect TableRowRect(const TableView& table, const Rect& r, int row);
Rect TableScrollerRect(const TableView& table, const Rect& r);

// A text view in the view at r: where its text lies (inside its margin, left
// of the scroller), its lines wrapped at spaces to that width (bytes of each
// shown line without its break), the offset nearest to a point, and the scroll
// that keeps the caret's line in view.
struct TextLine {
  int start = 0, end = 0;
};
Rect TextViewTextRect(const Rect& r);
void TextViewLines(const TextView& view, double width, std::vector<TextLine>* lines);
int TextViewLineOf(const std::vector<TextLine>& lines, int offset);
int TextViewOffsetAt(const TextView& view, const Rect& r, double x, double y);
void TextViewScrollToCaret(TextView* view, const Rect& r);
// The same wrapping for n bytes of any text, and the offset nearest to a point
// of its lines shown from the top of in, moved up by scroll.
void WrapLines(const char* latin1, int n, double width, std::vector<TextLine>* lines);
int WrappedOffsetAt(const char* latin1, const std::vector<TextLine>& lines, const Rect& in, double scroll, double x,
                    double y);

// A field with room for two lines or more shows its text wrapped from the top
// (a message does not lose its start); where its lines lie in its frame r, and
// how far they are moved up so that the caret's line shows.
bool FieldWraps(const TextField& field);
Rect FieldTextRect(const Rect& r);
double WrappedFieldScroll(const TextField& field, const std::vector<TextLine>& lines, double height);

// A path control in the view at r: segment i's name ("/" for the root) and
// rectangle (moved left so that the last segment shows).
void PathSegmentName(const PathControl& path, int index, char* out, int size);
Rect PathSegmentRect(const PathControl& path, const Rect& r, int index);

// A file name's UTF-8 bytes as Latin-1: a sequence outside Latin-1 (or no
// sequence at all) shows as "?".
void NameToLatin1(const char* utf8, char* out, int size);
// A text cut to a width, ending in "..." when cut.
void CutToWidth(const char* latin1, double width, char* out, int size);

inline bool Inside(const Rect& r, double x, double y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

}  // namespace kit
