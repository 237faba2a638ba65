// Windows and their controls as plain records: what the dialog mirror and the
// interface file set on each (frame, texts, states, values, actions), text
// editing, menus and toolbar items. Drawing is the compositor's (window.h).
#pragma once

#include <string>
#include <vector>

namespace kit {

struct Event;

// A frame in window coordinates, origin at the bottom left.
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};

// What a control is, for drawing, hit-testing and the test driver.
enum ControlKind {
  KIND_CONTROL,
  KIND_LABEL,
  KIND_TEXT_FIELD,
  KIND_BUTTON,
  KIND_CHECK_BOX,
  KIND_SLIDER,
  KIND_PROGRESS,
  KIND_BOX,
  KIND_IMAGE,
  KIND_TABLE,
  KIND_SCROLL,
  KIND_BROWSER,
  KIND_PATH,
  KIND_RADIO,
  KIND_TEXT_VIEW
};

struct Control;
// An action: the target (a controller) and the control that sent it.
typedef void (*ActionFunction)(void* target, Control* sender);

// Common part of every control: its frame, tag and whether it sends its action
// to the controller; its kind, outlet name, state and action.
struct Control {
  Rect frame;
  int tag = 0;
  bool targetSet = false;
  int kind = KIND_CONTROL;
  char outlet[64] = {};
  bool enabled = true;
  bool hidden = false;
  void* target = nullptr;
  ActionFunction action = nullptr;
  // Runs the action; false when the control has none or is disabled.
  bool SendAction();
};

// Standard editing actions of the responder chain.
enum StandardAction { ACTION_CUT, ACTION_COPY, ACTION_PASTE, ACTION_SELECT_ALL };

// Text is Latin-1. A field keeps a caret and an anchor (byte offsets): the
// selection lies between them.
struct TextField : Control {
  char value[4096] = {};
  bool bezeled = true;
  bool drawsBackground = true;
  bool selectable = true;
  bool editable = true;
  int caret = 0, anchor = 0;
  mutable double scroll = 0;  // points the one-line text is moved left by
  TextField() { kind = KIND_TEXT_FIELD; }
  int SelectionStart() const { return caret < anchor ? caret : anchor; }
  int SelectionEnd() const { return caret < anchor ? anchor : caret; }
  // Replaces the text (cut to fit); the caret goes to its end.
  void SetString(const char* text);
  // Replaces the selection with text as far as it fits; false when not editable.
  bool InsertText(const char* text);
  void SelectAll();
  // Cut, copy, paste (the system clipboard as Latin-1) and select all; false
  // when the field cannot do it (nothing selected to copy, not editable).
  bool Perform(StandardAction action);
  // A key-down typed into the field: characters insert, Backspace and Delete
  // remove, arrows, Home and End move the caret (Shift extends the selection),
  // Return and Enter send the action. False when the field did not use it.
  bool KeyDown(const Event& event);
};

// A text that cannot be edited, without bezel or background.
struct Label : TextField {
  Label() {
    kind = KIND_LABEL;
    bezeled = drawsBackground = editable = selectable = false;
  }
};

enum { BUTTON_TYPE_PUSH = 0, BUTTON_TYPE_SWITCH = 3 };

struct Button : Control {
  char title[4096] = {};
  int buttonType = BUTTON_TYPE_PUSH;
  int bezelStyle = 0;
  int state = 0;  // 0 off, 1 on
  Button() { kind = KIND_BUTTON; }
  // A click: a check box turns its state over; then the action runs.
  void PerformClick();
};

// A round button whose state its controller sets: a click only runs the action.
struct RadioButton : Button {
  RadioButton() { kind = KIND_RADIO; }
};

// A button of the switch type: a click toggles its state.
struct CheckBox : Button {
  CheckBox() {
    kind = KIND_CHECK_BOX;
    buttonType = BUTTON_TYPE_SWITCH;
  }
};

struct Slider : Control {
  double minValue = 0, maxValue = 1, value = 0;
  Slider() { kind = KIND_SLIDER; }
};

// A determinate progress bar: value between minValue and maxValue.
struct ProgressIndicator : Control {
  double minValue = 0, maxValue = 100, value = 0;
  bool indeterminate = false;
  ProgressIndicator() { kind = KIND_PROGRESS; }
  // The filled fraction, 0 to 1 (0 for an empty range).
  double Fraction() const;
  // Determinate, from 0 to 100, empty.
  void Reset();
};

struct Box : Control {
  char title[4096] = {};
  Box() { kind = KIND_BOX; }
};

// An RGBA picture shown stretched (scaling 1) or as it is.
struct ImageView : Control {
  int width = 0, height = 0;
  unsigned char* pixels = nullptr;  // owned
  int imageScaling = 0;
  ImageView() { kind = KIND_IMAGE; }
  ~ImageView();
  ImageView(const ImageView&) = delete;
  ImageView& operator=(const ImageView&) = delete;
  // Replaces the picture with a copy; false when it cannot be held.
  bool SetImage(const unsigned char* rgba, int width, int height);
};

struct TableView;
// Rows of a table come from its data source.
typedef int (*RowCountFunction)(void* source, const TableView* table);
typedef const char* (*RowTextFunction)(void* source, const TableView* table, int row);

struct TableView : Control {
  bool headerView = true;
  bool columnSelection = true;
  int columns = 0;
  bool columnEditable = true;
  bool multipleSelection = false;
  int reloads = 0;  // times the rows were asked for again
  void* dataSource = nullptr;
  RowCountFunction rowCount = nullptr;
  RowTextFunction rowText = nullptr;
  int selectedRow = -1;  // -1 none; the row clicked last
  // Rows selected, ascending (several only with multipleSelection).
  std::vector<int> selectedRows;
  double scroll = 0;  // points the rows are moved up by
  TableView() { kind = KIND_TABLE; }
  // The height the rows have below the header; the most they scroll by; a
  // scroll that keeps a row in view; a scroll by points, kept in range.
  double RowsHeight() const;
  double MaxScroll() const;
  void ScrollToRow(int row);
  void ScrollBy(double points);
  int NumberOfRows() const;
  // Selects a row alone (-1 none) and runs the action; false when out of range.
  bool SelectRow(int row);
  // With multipleSelection: adds a row to the selection or takes it out
  // (extend), or selects the rows from the last clicked one to it (range);
  // then the action runs. Without, as SelectRow. False when out of range.
  bool ExtendSelection(int row, bool range);
  // Every row, with multipleSelection; false without.
  bool SelectAll();
  // The rows are asked for again; a selection past the new last row goes.
  void ReloadData();
  bool IsRowSelected(int row) const;
};

struct ScrollView : Control {
  bool verticalScroller = false;
  bool autohidesScrollers = true;
  TableView table;
  ScrollView() { kind = KIND_SCROLL; }
};

// A column browser's items are the delegate's pointers. Column 0 lists the
// children of the root; column c + 1 those of the row selected in column c,
// when that row is no leaf.
struct BrowserDelegate {
  void* (*rootItem)(void* context) = nullptr;
  int (*childCount)(void* context, void* item) = nullptr;
  void* (*child)(void* context, void* item, int index) = nullptr;
  bool (*isLeaf)(void* context, void* item) = nullptr;
  const char* (*name)(void* context, void* item) = nullptr;  // the text shown (bytes)
  const char* (*path)(void* context, void* item) = nullptr;  // the full path
  // The 16 x 16 RGBA picture of a row, top row first; null: none.
  const unsigned char* (*icon)(void* context, void* item) = nullptr;
};

// Rows are 20 points high: the icon at x + 4, the name from x + 22. Columns are
// BROWSER_COLUMN_WIDTH wide when the browser sets no minimum.
enum { BROWSER_COLUMNS = 128, BROWSER_ROW_HEIGHT = 20, BROWSER_ICON_SIZE = 16, BROWSER_COLUMN_WIDTH = 150 };

struct Browser : Control {
  double minColumnWidth = 0;
  bool multipleSelection = false;
  char cellClass[64] = {};
  bool delegateSet = false;
  int reloads = 0;
  BrowserDelegate delegate;
  void* context = nullptr;
  // Sent by a double click (the control's action is the single click's).
  ActionFunction doubleAction = nullptr;
  unsigned textColor = 0x808080;  // 0xRRGGBB of the names
  int columnCount = 0;            // columns shown: 1 + the selected folders
  int selected[BROWSER_COLUMNS] = {};  // the row selected in each column, -1 none
  std::vector<int> selectedRows;  // rows selected in the selected column, ascending
  int selectedColumn = -1;        // the column clicked last, -1 none
  int clickedColumn = -1, clickedRow = -1;  // of the click being handled
  double scrollX = 0;             // points the columns are moved left by
  double scrollY[BROWSER_COLUMNS] = {};  // points each column is moved up by
  Browser();
  // Drops the columns from column on and lists it again from the delegate
  // (column 0: the root); the selection in and past it goes.
  void ReloadColumn(int column);
  // The item whose children a column lists (column 0: the root), null when
  // the column is not shown.
  void* ParentOfColumn(int column) const;
  int RowCount(int column) const;
  void* ItemAt(int column, int row) const;
  // A click on a row: selects it (extend adds or removes it, range takes the
  // rows from the last one, both with multipleSelection only), opens the next
  // column when it is a folder selected alone, then runs the action. False
  // when out of range.
  bool ClickRow(int column, int row, bool extend = false, bool range = false);
  // A double click: selects the row as a click would, then sends the double
  // action with clickedColumn and clickedRow set. False when out of range.
  bool DoubleClickRow(int column, int row);
  // Columns side by side in the frame (at least minColumnWidth wide), and
  // their width.
  int VisibleColumns() const;
  double ColumnWidth() const;
  // The most a column (or the columns) can be scrolled by; scrolls that keep
  // a column, or a row of a column, in view (and in range).
  double MaxScrollX() const;
  double MaxScrollY(int column) const;
  void ScrollToColumn(int column);
  void ScrollToRow(int column, int row);
  // Scrolls a column by points (> 0 down the rows), kept in range.
  void ScrollColumnBy(int column, double points);
};

// The folders of a path as segments; a double click on one sends the double
// action with clickedPath holding that segment's folder.
struct PathControl : Control {
  char url[4096] = {};
  char clickedPath[4096] = {};
  ActionFunction doubleAction = nullptr;
  PathControl() { kind = KIND_PATH; }
  // Segments of url ("/" first for an absolute path), and the folder of
  // segment i; false out of range.
  int ComponentCount() const;
  bool ComponentPath(int index, char* out, int size) const;
  bool DoubleClickComponent(int index);
};

// A multi-line text: wrapped lines, caret, selection, vertical scroll. Return
// inserts a line break and Tab a tab. Latin-1, at most limit bytes.
struct TextView : Control {
  std::string text;
  size_t limit = 1 << 20;
  bool editable = true;
  int caret = 0, anchor = 0;
  double scroll = 0;  // points the lines are moved up by
  TextView() { kind = KIND_TEXT_VIEW; }
  int SelectionStart() const { return caret < anchor ? caret : anchor; }
  int SelectionEnd() const { return caret < anchor ? anchor : caret; }
  void SetString(const char* latin1);  // cut to limit; caret at the start
  const char* String() const { return text.c_str(); }
  bool InsertText(const char* latin1);
  bool Perform(StandardAction action);
  bool KeyDown(const Event& event);
};

enum { WINDOW_CONTROLS = 256 };

// A dialog window: content rectangle (origin at the bottom left of the screen),
// style, title, level and whether it is shown or closed. Shown windows float
// above the main window's view (see window.h); the controls listed in views are
// drawn and hit-tested in that order (later ones on top).
struct DialogWindow {
  Rect content;
  unsigned styleMask = 0;
  int backing = 0;
  bool deferred = false;
  bool hasShadow = false;
  char title[4096] = {};
  int level = 0;
  bool visible = false;
  bool closed = false;
  int controls = 0;  // controls in the content view
  char outlet[64] = {};  // the controller's outlet that owns the window
  Control* views[WINDOW_CONTROLS] = {};
  int viewCount = 0;
  Control* focus = nullptr;  // the control that takes typed keys
  // Return presses the default button (unless a text view has the focus),
  // Escape and the close box the cancel one; null: none.
  Control* defaultButton = nullptr;
  Control* cancelButton = nullptr;
  // Called when the window's close box closes it (CloseWindow).
  void (*windowWillClose)(void* context, DialogWindow* window) = nullptr;
  void* closeContext = nullptr;
  DialogWindow() = default;
  DialogWindow(const DialogWindow&) = default;
  DialogWindow& operator=(const DialogWindow&) = default;
  // A window that goes away leaves the shown windows.
  ~DialogWindow();
  // Adds a control to the content view; false when full.
  bool AddView(Control* control);
  void RemoveAllViews();
};

// Menus: an item without an action (and without a submenu) is greyed and does
// nothing when picked.
struct Menu;
// A longer title is cut for display; the action reads the tag or the
// represented value, never the title.
struct MenuItem {
  char title[128] = {};
  void* target = nullptr;
  ActionFunction action = nullptr;
  int tag = 0;
  int state = 0;  // 1 shows a check mark
  bool separator = false;
  Menu* submenu = nullptr;  // not owned
  char represented[16] = {};  // a short text the action reads (a module's index)
  bool Enabled() const { return !separator && (action || submenu); }
};

// Room for a heading and 128 module items, plus the recent-files menu.
enum { MENU_ITEMS = 160 };

struct Menu {
  char title[128] = {};
  MenuItem items[MENU_ITEMS];
  int count = 0;
  // Appends an item; null when the menu is full.
  MenuItem* AddItem(const char* title, ActionFunction action, void* target, int tag = 0);
  MenuItem* AddSeparator();
  void RemoveAllItems() { count = 0; }
  // The item with this title, or null.
  MenuItem* ItemWithTitle(const char* title);
};

// Toolbar items: a button of the toolbar strip, shown by its picture when it
// has one (else by its label), pressed while its state is 1.
enum { TOOLBAR_PICTURE_SIZE = 32 };  // the largest picture side an item holds
struct ToolbarItem {
  char identifier[64] = {};
  char label[64] = {};
  char toolTip[128] = {};
  void* target = nullptr;
  ActionFunction action = nullptr;
  int tag = 0;
  bool enabled = true;
  int state = 0;  // 0 released, 1 pressed
  // The picture, RGBA, top row first; width 0: none.
  int width = 0, height = 0;
  unsigned char pixels[TOOLBAR_PICTURE_SIZE * TOOLBAR_PICTURE_SIZE * 4] = {};
  // Replaces the picture with a copy; false, leaving the item without one,
  // when there are no pixels or a side is 0 or above TOOLBAR_PICTURE_SIZE.
  bool SetPicture(const unsigned char* rgba, int pictureWidth, int pictureHeight);
  void ClearPicture() { width = height = 0; }
};

enum { TOOLBAR_ITEMS = 64 };

struct Toolbar {
  ToolbarItem items[TOOLBAR_ITEMS];
  int count = 0;
  bool visible = true;
  ToolbarItem* AddItem(const char* identifier, const char* label, ActionFunction action, void* target);
  void RemoveAllItems() { count = 0; }
};

// Copies text into a fixed buffer, cut, always terminated.
void CopyText(char* out, int size, const char* text);

}  // namespace kit
