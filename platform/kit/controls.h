// Native dialog windows and their controls as plain records: what the dialog
// mirror sets on each (frame, texts, states, values); nothing here draws.
#pragma once

namespace kit {

// A frame in window coordinates, origin at the bottom left.
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};

// Common part of every control: its frame, tag and whether it sends its action
// to the controller.
struct Control {
  Rect frame;
  int tag = 0;
  bool targetSet = false;
};

struct TextField : Control {
  char value[4096] = {};
  bool bezeled = true;
  bool drawsBackground = true;
  bool selectable = true;
  bool editable = true;
  void SetString(const char* text);
};

enum { BUTTON_TYPE_PUSH = 0, BUTTON_TYPE_SWITCH = 3 };

struct Button : Control {
  char title[4096] = {};
  int buttonType = BUTTON_TYPE_PUSH;
  int bezelStyle = 0;
  int state = 0;  // 0 off, 1 on
};

struct Slider : Control {
  double minValue = 0, maxValue = 1, value = 0;
};

struct Box : Control {
  char title[4096] = {};
};

// An RGBA picture shown stretched (scaling 1) or as it is.
struct ImageView : Control {
  int width = 0, height = 0;
  unsigned char* pixels = nullptr;  // owned
  int imageScaling = 0;
  ~ImageView();
  // Replaces the picture with a copy; false when it cannot be held.
  bool SetImage(const unsigned char* rgba, int width, int height);
};

struct TableView : Control {
  bool headerView = true;
  bool columnSelection = true;
  int columns = 0;
  bool columnEditable = true;
  bool multipleSelection = false;
  int reloads = 0;  // times the rows were asked for again
};

struct ScrollView : Control {
  bool verticalScroller = false;
  bool autohidesScrollers = true;
  TableView table;
};

struct Browser : Control {
  double minColumnWidth = 0;
  bool multipleSelection = false;
  char cellClass[64] = {};
  bool delegateSet = false;
  int reloads = 0;
};

struct PathControl : Control {
  char url[4096] = {};
};

// A dialog window: content rectangle (origin at the bottom left of the screen),
// style, title, level and whether it is shown or closed.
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
};

// Copies text into a fixed buffer, cut, always terminated.
void CopyText(char* out, int size, const char* text);

}  // namespace kit
