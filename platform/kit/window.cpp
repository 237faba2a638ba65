// The main window, splash, in-view windows, menus, toolbar and tooltip over
// SDL2: their places, hit-testing, the key window, focus and event routing.
#include "platform/kit/window.h"

#include <SDL2/SDL.h>  // Required for: windows, GL context, surfaces
#include <stdio.h>     // Required for: snprintf()
#include <string.h>    // Required for: strlen(), memmove(), strrchr()

#include <vector>

#include "platform/kit/app.h"
#include "platform/kit/keys.h"
#include "platform/kit/layout.h"
#include "platform/kit/log.h"
#include "platform/kit/screen.h"

namespace kit {

namespace {

enum { SHOWN_WINDOWS = 64, OPEN_MENUS = 4 };

SDL_Window* mainWindow = nullptr;
SDL_GLContext mainContext = nullptr;
double viewWidth = 0, viewHeight = 0;
char title[4096] = "";
Menu* mainMenu = nullptr;
Toolbar* toolbar = nullptr;

SDL_Window* splash = nullptr;

DialogWindow* shown[SHOWN_WINDOWS];
int shownCount = 0;
DialogWindow* keyWindow = nullptr;

OpenMenuPlace menus[OPEN_MENUS];
int menuCount = 0;

char tipText[1024] = "";
bool tipShown = false;
Rect tipRect;

// What a press started: moving a window, a pressed button, a slider, a
// scroller's thumb (of a browser column, a table or a text view), a selection
// in a text view.
enum Tracking { TRACK_NONE, TRACK_MOVE, TRACK_BUTTON, TRACK_SLIDER, TRACK_THUMB, TRACK_TEXT };
Tracking tracking = TRACK_NONE;
DialogWindow* trackWindow = nullptr;
Control* trackControl = nullptr;
double trackX = 0, trackY = 0;
int trackColumn = 0;    // TRACK_THUMB in a browser: the column
double trackGrab = 0;   // TRACK_THUMB: the pointer below the thumb's top

void SetError(char* error, int size, const char* text) {
  if (error && size > 0) snprintf(error, (size_t)size, "%s: %s", text, SDL_GetError());
}

double StripsHeight() { return MenuStripHeight() + ToolbarStripHeight(); }

// Sizes the SDL window to the strips and view, and tells the events where the view is.
void ApplyLayout() {
  SetEventView(0, StripsHeight(), viewWidth, viewHeight);
  if (mainWindow) {
    int w = 0, h = 0;
    SDL_GetWindowSize(mainWindow, &w, &h);
    const int nw = (int)viewWidth, nh = (int)(viewHeight + StripsHeight());
    if (w != nw || h != nh) SDL_SetWindowSize(mainWindow, nw, nh);
  }
}

int ShownIndex(const DialogWindow* w) {
  for (int i = 0; i < shownCount; i++)
    if (shown[i] == w) return i;
  return -1;
}

void Unlist(DialogWindow* w) {
  const int i = ShownIndex(w);
  if (i < 0) return;
  memmove(&shown[i], &shown[i + 1], sizeof shown[0] * (size_t)(shownCount - i - 1));
  shownCount--;
  if (keyWindow == w) keyWindow = shownCount ? shown[shownCount - 1] : nullptr;
  if (trackWindow == w) {
    tracking = TRACK_NONE;
    trackWindow = nullptr;
    trackControl = nullptr;
  }
}

// The view's bottom-left corner on the screen.
void ViewOrigin(double* x, double* y) {
  *x = *y = 0;
  if (!mainWindow) return;
  const Frame f = MainWindowFrame();
  *x = f.x;
  *y = f.y;
}

// Moves a window so that its frame (title bar included) lies in the view.
void KeepInView(DialogWindow* w) {
  double ox, oy;
  ViewOrigin(&ox, &oy);
  double x = w->content.x - ox, y = w->content.y - oy;
  const double fw = w->content.w, fh = w->content.h + TITLE_BAR_HEIGHT;
  if (x + fw > viewWidth) x = viewWidth - fw;
  if (y + fh > viewHeight) y = viewHeight - fh;
  if (x < 0) x = 0;
  if (y < 0 && viewHeight >= fh) y = 0;
  if (y + fh > viewHeight) y = viewHeight - fh;  // taller than the view: the title bar stays in
  w->content.x = x + ox;
  w->content.y = y + oy;
}

bool IsField(const Control* c) { return c && (c->kind == KIND_TEXT_FIELD) && !c->hidden; }

void FocusFirstField(DialogWindow* w) {
  if (w->focus) return;
  for (int i = 0; i < w->viewCount; i++)
    if (IsField(w->views[i]) && static_cast<TextField*>(w->views[i])->editable && w->views[i]->enabled) {
      w->focus = w->views[i];
      return;
    }
  // Without a field, an editable text view takes the keys.
  for (int i = 0; i < w->viewCount; i++) {
    Control* c = w->views[i];
    if (c->kind == KIND_TEXT_VIEW && !c->hidden && c->enabled && static_cast<TextView*>(c)->editable) {
      w->focus = c;
      return;
    }
  }
}

// The next editable field after the focused one (Tab).
void FocusNextField(DialogWindow* w) {
  int at = -1;
  for (int i = 0; i < w->viewCount; i++)
    if (w->views[i] == w->focus) at = i;
  for (int k = 1; k <= w->viewCount; k++) {
    Control* c = w->views[(at + k + w->viewCount) % w->viewCount];
    if (IsField(c) && static_cast<TextField*>(c)->editable && c->enabled) {
      w->focus = c;
      static_cast<TextField*>(c)->SelectAll();
      return;
    }
  }
}

// Byte offset in a field's text nearest to a view x.
int CaretAt(const TextField* f, double x0, double width, double x) {
  const int n = (int)strlen(f->value);
  x0 -= FieldScroll(f, width);
  for (int i = 0; i < n; i++)
    if (x0 + (TextWidthN(f->value, i) + TextWidthN(f->value, i + 1)) / 2 >= x) return i;
  return n;
}

void SliderTo(Slider* s, const Rect& r, double x) {
  double f = r.w > 0 ? (x - r.x) / r.w : 0;
  f = f < 0 ? 0 : f > 1 ? 1 : f;
  s->value = s->minValue + f * (s->maxValue - s->minValue);
  s->SendAction();
}

// What a scroller shows of a control: content and visible heights, the
// scroll, the track; false when the control has no scroller there.
struct Scroller {
  double content = 0, visible = 0, scroll = 0;
  Rect track;
};

bool ControlScroller(Control* c, const Rect& r, int column, Scroller* out) {
  switch (c->kind) {
    case KIND_BROWSER: {
      const Browser* b = static_cast<const Browser*>(c);
      if (column < 0 || column >= b->columnCount) return false;
      out->content = (double)b->RowCount(column) * BROWSER_ROW_HEIGHT;
      out->visible = r.h;
      out->scroll = b->scrollY[column];
      out->track = BrowserScrollerRect(*b, r, column);
      return out->content > out->visible;
    }
    case KIND_TABLE: {
      const TableView* t = static_cast<const TableView*>(c);
      out->content = (double)t->NumberOfRows() * TABLE_ROW_HEIGHT;
      out->visible = t->RowsHeight();
      out->scroll = t->scroll;
      out->track = TableScrollerRect(*t, r);
      return out->content > out->visible;
    }
    case KIND_TEXT_VIEW: {
      const TextView* v = static_cast<const TextView*>(c);
      const Rect in = TextViewTextRect(r);
      std::vector<TextLine> lines;
      TextViewLines(*v, in.w, &lines);
      out->content = (double)lines.size() * TEXT_LINE_HEIGHT;
      out->visible = in.h;
      out->scroll = v->scroll;
      out->track = {r.x + r.w - SCROLLER_WIDTH - 1, r.y + 1, (double)SCROLLER_WIDTH, r.h - 2};
      return out->content > out->visible;
    }
    default:
      return false;
  }
}

// Sets a control's scroll, kept in range.
void SetControlScroll(Control* c, const Rect& r, int column, double scroll) {
  Scroller sc;
  if (!ControlScroller(c, r, column, &sc)) return;
  const double most = sc.content - sc.visible;
  scroll = scroll < 0 ? 0 : scroll > most ? most : scroll;
  if (c->kind == KIND_BROWSER) static_cast<Browser*>(c)->scrollY[column] = scroll;
  if (c->kind == KIND_TABLE) static_cast<TableView*>(c)->scroll = scroll;
  if (c->kind == KIND_TEXT_VIEW) static_cast<TextView*>(c)->scroll = scroll;
}

// The column of a browser under a view x; -1 outside its shown columns.
int BrowserColumnAt(const Browser* b, const Rect& r, double x) {
  if (x < r.x || x >= r.x + r.w) return -1;
  const int column = (int)((x - r.x + b->scrollX) / b->ColumnWidth());
  return column >= 0 && column < b->columnCount ? column : -1;
}

// A press on a scroller's track: the thumb follows the pointer from there (a
// press outside the thumb first centres it on the pointer). False when the
// point is on no scroller.
bool PressScroller(DialogWindow* w, Control* c, const Rect& r, int column, const Event& e) {
  Scroller sc;
  Rect thumb;
  if (!ControlScroller(c, r, column, &sc) || !Inside(sc.track, e.x, e.y) ||
      !ThumbRect(sc.track, sc.content, sc.visible, sc.scroll, &thumb))
    return false;
  if (!Inside(thumb, e.x, e.y)) {
    SetControlScroll(c, r, column, ScrollForThumbTop(sc.track, sc.content, sc.visible, e.y + thumb.h / 2));
    ControlScroller(c, r, column, &sc);
    ThumbRect(sc.track, sc.content, sc.visible, sc.scroll, &thumb);
  }
  tracking = TRACK_THUMB;
  trackWindow = w;
  trackControl = c;
  trackColumn = column;
  trackGrab = thumb.y + thumb.h - e.y;
  return true;
}

void PressBrowser(DialogWindow* w, Browser* b, const Rect& r, const Event& e) {
  w->focus = b;
  const int column = BrowserColumnAt(b, r, e.x);
  if (column < 0 || PressScroller(w, b, r, column, e)) return;
  const int row = (int)((r.y + r.h - e.y + b->scrollY[column]) / BROWSER_ROW_HEIGHT);
  if (row < 0 || row >= b->RowCount(column)) return;
  if (e.clickCount >= 2) {
    b->DoubleClickRow(column, row);
    return;
  }
  b->ClickRow(column, row, (e.modifierFlags & MOD_COMMAND) != 0, (e.modifierFlags & MOD_SHIFT) != 0);
}

void PressTable(DialogWindow* w, TableView* t, const Rect& r, const Event& e) {
  w->focus = t;
  if (PressScroller(w, t, r, 0, e)) return;
  const double top = r.y + r.h - (t->headerView ? TABLE_ROW_HEIGHT : 0);
  if (e.y >= top) return;  // the header
  const int row = (int)((top - e.y + t->scroll) / TABLE_ROW_HEIGHT);
  if (row < 0 || row >= t->NumberOfRows()) return;
  if (e.modifierFlags & (MOD_COMMAND | MOD_SHIFT))
    t->ExtendSelection(row, (e.modifierFlags & MOD_SHIFT) != 0);
  else
    t->SelectRow(row);
}

void PressTextView(DialogWindow* w, TextView* v, const Rect& r, const Event& e) {
  w->focus = v;
  if (PressScroller(w, v, r, 0, e)) return;
  v->caret = TextViewOffsetAt(*v, r, e.x, e.y);
  if (!(e.modifierFlags & MOD_SHIFT)) v->anchor = v->caret;
  tracking = TRACK_TEXT;
  trackWindow = w;
  trackControl = v;
}

void PressPath(PathControl* p, const Rect& r, const Event& e) {
  if (e.clickCount < 2) return;
  for (int i = 0, n = p->ComponentCount(); i < n; i++)
    if (Inside(PathSegmentRect(*p, r, i), e.x, e.y)) {
      p->DoubleClickComponent(i);
      return;
    }
}

// Keys of a focused browser: Up and Down in the column, Left and Right
// between columns, Return as a double click. False when not one of them.
bool BrowserKey(Browser* b, unsigned c) {
  const int column = b->selectedColumn >= 0 ? b->selectedColumn : 0;
  const int row = column < BROWSER_COLUMNS ? b->selected[column] : -1;
  switch (c) {
    case CHAR_UP:
      if (row > 0) b->ClickRow(column, row - 1);
      return true;
    case CHAR_DOWN:
      if (row < 0 || row + 1 < b->RowCount(column)) b->ClickRow(column, row + 1);
      return true;
    case CHAR_LEFT:
      if (b->selectedColumn > 0) b->ClickRow(column - 1, b->selected[column - 1]);
      return true;
    case CHAR_RIGHT:
      if (b->selectedColumn >= 0 && column + 1 < b->columnCount && b->RowCount(column + 1) > 0)
        b->ClickRow(column + 1, 0);
      return true;
    case 13:
    case 3:
      if (row >= 0) b->DoubleClickRow(column, row);
      return true;
    default:
      return false;
  }
}

// Presses a button of a window as a click would; false when it has none or
// the button is disabled.
bool PressButton(Control* c) {
  if (!c || !c->enabled || c->hidden) return false;
  if (c->kind == KIND_BUTTON || c->kind == KIND_CHECK_BOX || c->kind == KIND_RADIO)
    static_cast<Button*>(c)->PerformClick();
  else
    c->SendAction();
  return true;
}

void PushMenu(Menu* menu, double x, double top) {
  if (!menu || menuCount >= OPEN_MENUS) return;
  OpenMenuPlace& p = menus[menuCount++];
  p.menu = menu;
  p.highlighted = -1;
  const Rect r = MenuRect(p);
  // Kept inside the view where it fits.
  p.x = x + r.w > viewWidth ? viewWidth - r.w : x;
  if (p.x < 0) p.x = 0;
  p.top = top - r.h < 0 ? r.h : top;
  if (p.top > viewHeight + StripsHeight()) p.top = viewHeight + StripsHeight();
}

// Menu item under a point: the menu index and the item; false when none.
bool MenuItemAt(double x, double y, int* menuIndex, int* item) {
  for (int m = menuCount - 1; m >= 0; m--) {
    if (!Inside(MenuRect(menus[m]), x, y)) continue;
    *menuIndex = m;
    *item = -1;
    for (int i = 0; i < menus[m].menu->count; i++)
      if (Inside(MenuItemRect(menus[m], i), x, y)) *item = i;
    return true;
  }
  return false;
}

bool MouseDown(const Event& e) {
  const Hit hit = HitTest(e.x, e.y);
  switch (hit.part) {
    case HIT_MENU: {
      const OpenMenuPlace* place = nullptr;
      int index = 0;
      for (int m = 0; m < menuCount; m++)
        if (menus[m].menu == hit.menu) place = &menus[m], index = m;
      if (!place || hit.item < 0) return true;
      MenuItem& item = hit.menu->items[hit.item];
      if (!item.Enabled()) return true;
      if (item.submenu) {
        menuCount = index + 1;
        const Rect r = MenuItemRect(*place, hit.item);
        PushMenu(item.submenu, r.x + r.w, r.y + r.h);
        return true;
      }
      PickMenuItem(hit.menu, hit.item);
      return true;
    }
    case HIT_MENU_STRIP:
      CloseMenus();
      if (hit.item >= 0 && mainMenu && mainMenu->items[hit.item].submenu) {
        const Rect r = StripItemRect(hit.item);
        PushMenu(mainMenu->items[hit.item].submenu, r.x, r.y);
      } else if (hit.item >= 0 && mainMenu) {
        PickMenuItem(mainMenu, hit.item);  // a title with an action of its own
      }
      return true;
    case HIT_TOOLBAR:
      CloseMenus();
      if (hit.item >= 0) PickToolbarItem(hit.item);
      return true;
    case HIT_WINDOW: {
      if (menuCount) {  // a click outside an open menu only closes it
        CloseMenus();
        return true;
      }
      DialogWindow* w = hit.window;
      OrderFront(w);
      if (Inside(CloseBoxRect(w), e.x, e.y) && e.type == EVENT_LEFT_DOWN) {
        // The cancel button's action closes a window that has one.
        if (PressButton(w->cancelButton)) return true;
        if (w->windowWillClose) w->windowWillClose(w->closeContext, w);
        CloseWindow(w);
        return true;
      }
      Control* c = hit.control;
      if (!c) {
        const Rect r = WindowRectInView(w);
        if (e.y >= r.y + r.h) {  // the title bar: drag to move
          tracking = TRACK_MOVE;
          trackWindow = w;
          trackX = e.x;
          trackY = e.y;
        }
        return true;
      }
      if (!c->enabled || e.type != EVENT_LEFT_DOWN) return true;
      const Rect r = ControlRectInView(w, c);
      switch (c->kind) {
        case KIND_BUTTON:
        case KIND_CHECK_BOX:
        case KIND_RADIO:
          tracking = TRACK_BUTTON;
          trackWindow = w;
          trackControl = c;
          break;
        case KIND_SLIDER:
          tracking = TRACK_SLIDER;
          trackWindow = w;
          trackControl = c;
          SliderTo(static_cast<Slider*>(c), r, e.x);
          break;
        case KIND_TEXT_FIELD: {
          TextField* f = static_cast<TextField*>(c);
          w->focus = c;
          if (FieldWraps(*f)) {
            const Rect in = FieldTextRect(r);
            std::vector<TextLine> lines;
            WrapLines(f->value, (int)strlen(f->value), in.w, &lines);
            f->caret = f->anchor = WrappedOffsetAt(f->value, lines, in, WrappedFieldScroll(*f, lines, in.h), e.x, e.y);
          } else {
            f->caret = f->anchor = CaretAt(f, r.x + 4, r.w - 8, e.x);
          }
          break;
        }
        case KIND_TABLE:
          PressTable(w, static_cast<TableView*>(c), r, e);
          break;
        case KIND_BROWSER:
          PressBrowser(w, static_cast<Browser*>(c), r, e);
          break;
        case KIND_TEXT_VIEW:
          PressTextView(w, static_cast<TextView*>(c), r, e);
          break;
        case KIND_PATH:
          PressPath(static_cast<PathControl*>(c), r, e);
          break;
        default:
          break;
      }
      return true;
    }
    case HIT_VIEW:
    case HIT_NONE:
      if (menuCount) {
        CloseMenus();
        return true;
      }
      return false;
  }
  return false;
}

bool MouseDragged(const Event& e) {
  switch (tracking) {
    case TRACK_MOVE:
      trackWindow->content.x += e.x - trackX;
      trackWindow->content.y += e.y - trackY;
      trackX = e.x;
      trackY = e.y;
      KeepInView(trackWindow);
      return true;
    case TRACK_SLIDER:
      SliderTo(static_cast<Slider*>(trackControl), ControlRectInView(trackWindow, trackControl), e.x);
      return true;
    case TRACK_THUMB: {
      const Rect r = ControlRectInView(trackWindow, trackControl);
      Scroller sc;
      if (ControlScroller(trackControl, r, trackColumn, &sc))
        SetControlScroll(trackControl, r, trackColumn,
                         ScrollForThumbTop(sc.track, sc.content, sc.visible, e.y + trackGrab));
      return true;
    }
    case TRACK_TEXT: {
      TextView* v = static_cast<TextView*>(trackControl);
      v->caret = TextViewOffsetAt(*v, ControlRectInView(trackWindow, v), e.x, e.y);
      return true;
    }
    case TRACK_BUTTON:
      return true;
    case TRACK_NONE:
      return false;
  }
  return false;
}

bool Wheel(const Event& e) {
  const Hit hit = HitTest(e.x, e.y);
  if (hit.part != HIT_WINDOW) return hit.part != HIT_VIEW && hit.part != HIT_NONE;
  Control* c = hit.control;
  if (!c || !c->enabled) return true;
  const Rect r = ControlRectInView(hit.window, c);
  const double by = -e.deltaY * WHEEL_STEP;  // turned towards the user: down the rows
  if (c->kind == KIND_BROWSER) {
    Browser* b = static_cast<Browser*>(c);
    if (e.modifierFlags & MOD_SHIFT) {  // across the columns
      b->scrollX += by;
      b->scrollX = b->scrollX < 0 ? 0 : b->scrollX > b->MaxScrollX() ? b->MaxScrollX() : b->scrollX;
      return true;
    }
    const int column = BrowserColumnAt(b, r, e.x);
    if (column >= 0) b->ScrollColumnBy(column, by);
    return true;
  }
  Scroller sc;
  if (ControlScroller(c, r, 0, &sc)) SetControlScroll(c, r, 0, sc.scroll + by);
  return true;
}

bool MouseUp(const Event& e) {
  const Tracking was = tracking;
  tracking = TRACK_NONE;
  if (was == TRACK_BUTTON) {
    Control* c = trackControl;
    trackControl = nullptr;
    if (Inside(ControlRectInView(trackWindow, c), e.x, e.y)) static_cast<Button*>(c)->PerformClick();
  }
  trackControl = nullptr;
  return was != TRACK_NONE;
}

bool KeyDown(const Event& e) {
  if (menuCount) {
    if (e.characterCount && e.characters[0] == 27) {
      CloseMenus();
      return true;
    }
  }
  DialogWindow* w = keyWindow;
  if (!w) return false;
  const unsigned first = e.characterCount ? e.characters[0] : 0;
  Control* focus = w->focus && !w->focus->hidden && w->focus->enabled ? w->focus : nullptr;
  const bool chord = (e.modifierFlags & MOD_COMMAND) != 0;
  if (focus && focus->kind == KIND_TEXT_VIEW) {
    if (chord) return false;
    TextView* v = static_cast<TextView*>(focus);
    if (first == 27) {
      PressButton(w->cancelButton);
      return true;
    }
    if (v->KeyDown(e)) TextViewScrollToCaret(v, ControlRectInView(w, v));
    return true;  // typing into a text never reaches the view
  }
  if (!chord && focus && focus->kind == KIND_BROWSER && BrowserKey(static_cast<Browser*>(focus), first)) return true;
  const bool field = IsField(focus) && static_cast<TextField*>(focus)->editable;
  if (!chord && (first == 13 || first == 3)) {
    // A focused field's own action first, then the default button (unless
    // that action closed the window).
    if (field) static_cast<TextField*>(focus)->KeyDown(e);
    const bool pressed = w->visible && PressButton(w->defaultButton);
    return field || pressed;
  }
  if (!chord && first == 27) return PressButton(w->cancelButton) || field;
  if (!chord && first == 9) {  // Tab: the next field, from a field or another control
    Control* was = w->focus;
    FocusNextField(w);
    if (field || w->focus != was) return true;
  }
  if (!field || chord) return false;
  static_cast<TextField*>(focus)->KeyDown(e);
  return true;  // typing into a field never reaches the view
}

}  // namespace

// ---- Main window ----

bool OpenMainWindow(double x, double y, double width, double height, bool gl, char* error, int errorSize) {
  if (mainWindow) CloseMainWindow();
  viewWidth = width;
  viewHeight = height;
  const int w = (int)width, h = (int)(height + StripsHeight());
  const double screenH = MainScreenHeight();
  const int top = screenH > 0 ? (int)(screenH - (y + h)) : (int)y;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (gl) {
    flags |= SDL_WINDOW_OPENGL;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  }
  char utf8[3 * sizeof title];
  Latin1ToUtf8(title, utf8, sizeof utf8);
  mainWindow = SDL_CreateWindow(utf8, (int)x, top, w > 0 ? w : 1, h > 0 ? h : 1, flags);
  if (!mainWindow) {
    SetError(error, errorSize, "the main window cannot be opened");
    return false;
  }
  if (gl) {
    mainContext = SDL_GL_CreateContext(mainWindow);
    if (!mainContext) {
      SetError(error, errorSize, "no OpenGL 3.3 core context");
      SDL_DestroyWindow(mainWindow);
      mainWindow = nullptr;
      return false;
    }
    SDL_GL_MakeCurrent(mainWindow, mainContext);
    SDL_GL_SetSwapInterval(0);
  }
  SetMainWindow(mainWindow);
  ApplyLayout();
  return true;
}

void CloseMainWindow() {
  if (!mainWindow) return;
  SetMainWindow(nullptr);
  // A window with a GL context stays (hidden) until the process ends: an
  // unloaded driver leaves leak reports that no suppression can name.
  if (mainContext) {
    SDL_HideWindow(mainWindow);
  } else {
    SDL_DestroyWindow(mainWindow);
  }
  mainWindow = nullptr;
  mainContext = nullptr;
}

void* MainGLContext() { return mainContext; }

void SwapMainWindow() {
  if (mainWindow && mainContext) SDL_GL_SwapWindow(mainWindow);
}

void MainWindowPixelSize(int* width, int* height) {
  *width = *height = 0;
  if (!mainWindow) return;
  if (mainContext) {
    SDL_GL_GetDrawableSize(mainWindow, width, height);
  } else {
    SDL_GetWindowSizeInPixels(mainWindow, width, height);
  }
}

void SetMainWindowTitle(const char* latin1) {
  CopyText(title, sizeof title, latin1 ? latin1 : "");
  if (mainWindow) {
    char utf8[3 * sizeof title];
    Latin1ToUtf8(title, utf8, sizeof utf8);
    SDL_SetWindowTitle(mainWindow, utf8);
  }
  LogLine("title", title);
}

const char* MainWindowTitle() { return title; }

void OrderFrontMainWindow() {
  if (!mainWindow) return;
  SDL_ShowWindow(mainWindow);
  SDL_RaiseWindow(mainWindow);
}

void SetViewSize(double width, double height) {
  viewWidth = width > 0 ? width : 0;
  viewHeight = height > 0 ? height : 0;
  ApplyLayout();
}

void ViewSize(double* width, double* height) {
  *width = viewWidth;
  *height = viewHeight;
}

Rect ViewRectInWindow() {
  Rect r;
  r.y = StripsHeight();
  r.w = viewWidth;
  r.h = viewHeight;
  return r;
}

void LayoutMainWindow() {
  if (!mainWindow) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(mainWindow, &w, &h);
  viewWidth = w;
  viewHeight = h - StripsHeight() > 0 ? h - StripsHeight() : 0;
  SetEventView(0, StripsHeight(), viewWidth, viewHeight);
  for (int i = 0; i < shownCount; i++) KeepInView(shown[i]);
}

void SetMainMenu(Menu* menu) {
  mainMenu = menu;
  CloseMenus();
  ApplyLayout();
}
Menu* MainMenu() { return mainMenu; }

void SetToolbar(Toolbar* bar) {
  toolbar = bar;
  ApplyLayout();
}
Toolbar* MainToolbar() { return toolbar; }

double MenuStripHeight() { return mainMenu && mainMenu->count ? MENU_STRIP_HEIGHT : 0; }
double ToolbarStripHeight() { return toolbar && toolbar->visible && toolbar->count ? TOOLBAR_STRIP_HEIGHT : 0; }

// ---- Splash ----

bool ShowSplash(double x, double y, double width, double height, const unsigned char* rgba, int iw, int ih) {
  CloseSplash();
  const int w = width >= 1 ? (int)width : 1, h = height >= 1 ? (int)height : 1;
  const double screenH = MainScreenHeight();
  const int top = screenH > 0 ? (int)(screenH - (y + h)) : (int)y;
  splash = SDL_CreateWindow("", (int)x, top, w, h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
  if (!splash) return false;
  SDL_Surface* s = SDL_GetWindowSurface(splash);
  if (s && rgba && iw > 0 && ih > 0 && SDL_LockSurface(s) == 0) {
    // Scaled to fill both axes, nearest pixel.
    for (int j = 0; j < s->h; j++) {
      Uint32* row = (Uint32*)((Uint8*)s->pixels + (size_t)j * (size_t)s->pitch);
      const int sy = (int)((long long)j * ih / s->h);
      for (int i = 0; i < s->w; i++) {
        const unsigned char* p = rgba + ((size_t)sy * (size_t)iw + (size_t)((long long)i * iw / s->w)) * 4;
        row[i] = SDL_MapRGB(s->format, p[0], p[1], p[2]);
      }
    }
    SDL_UnlockSurface(s);
    SDL_UpdateWindowSurface(splash);
  }
  SDL_RaiseWindow(splash);
  return true;
}

void CloseSplash() {
  if (splash) SDL_DestroyWindow(splash);
  splash = nullptr;
}

SDL_Window* SplashWindow() { return splash; }

// ---- In-view windows ----

void OrderFront(DialogWindow* w) {
  if (!w) return;
  Unlist(w);
  if (shownCount >= SHOWN_WINDOWS) return;
  int at = shownCount;
  while (at > 0 && shown[at - 1]->level > w->level) at--;
  memmove(&shown[at + 1], &shown[at], sizeof shown[0] * (size_t)(shownCount - at));
  shown[at] = w;
  shownCount++;
  w->visible = true;
  w->closed = false;
  keyWindow = w;
  KeepInView(w);
  FocusFirstField(w);
}

DialogWindow::~DialogWindow() {
  if (ShownIndex(this) >= 0) Unlist(this);
}

void CloseWindow(DialogWindow* w) {
  if (!w) return;
  Unlist(w);
  w->visible = false;
  w->closed = true;
}

void OrderOut(DialogWindow* w) {
  if (!w) return;
  Unlist(w);
  w->visible = false;
}

void CenterInView(DialogWindow* w) {
  if (!w) return;
  double ox, oy;
  ViewOrigin(&ox, &oy);
  w->content.x = ox + (int)((viewWidth - w->content.w) / 2);
  w->content.y = oy + (int)((viewHeight - w->content.h - TITLE_BAR_HEIGHT) / 2);
}

Rect WindowRectInView(const DialogWindow* w) {
  double ox, oy;
  ViewOrigin(&ox, &oy);
  Rect r = w->content;
  r.x -= ox;
  r.y -= oy;
  return r;
}

Rect ControlRectInView(const DialogWindow* w, const Control* c) {
  const Rect in = WindowRectInView(w);
  Rect r = c->frame;
  r.x += in.x;
  r.y += in.y;
  return r;
}

int WindowCount() { return shownCount; }
DialogWindow* WindowAt(int index) { return index >= 0 && index < shownCount ? shown[index] : nullptr; }
DialogWindow* KeyWindow() { return keyWindow; }

void MakeKeyWindow(DialogWindow* w) {
  if (ShownIndex(w) >= 0) keyWindow = w;
}

void MakeFirstResponder(DialogWindow* w, Control* c) {
  if (w) w->focus = c;
}

void ForgetWindows() {
  for (int i = 0; i < shownCount; i++) shown[i]->visible = false;
  shownCount = 0;
  keyWindow = nullptr;
  menuCount = 0;
  tipShown = false;
  tracking = TRACK_NONE;
  trackWindow = nullptr;
  trackControl = nullptr;
}

// ---- Places ----

int OpenMenuCount() { return menuCount; }
const OpenMenuPlace* OpenMenuAt(int index) { return index >= 0 && index < menuCount ? &menus[index] : nullptr; }

Rect MenuRect(const OpenMenuPlace& p) {
  double w = 120, h = 4;
  for (int i = 0; i < p.menu->count; i++) {
    const MenuItem& item = p.menu->items[i];
    h += item.separator ? MENU_SEPARATOR_HEIGHT : MENU_ITEM_HEIGHT;
    const double tw = TextWidth(item.title) + 40;
    if (tw > w) w = tw;
  }
  Rect r;
  r.x = p.x;
  r.y = p.top - h;
  r.w = w;
  r.h = h;
  return r;
}

Rect MenuItemRect(const OpenMenuPlace& p, int item) {
  const Rect m = MenuRect(p);
  double top = p.top - 2;
  for (int i = 0; i < item && i < p.menu->count; i++)
    top -= p.menu->items[i].separator ? MENU_SEPARATOR_HEIGHT : MENU_ITEM_HEIGHT;
  Rect r;
  r.x = m.x;
  r.w = m.w;
  r.h = item < p.menu->count && p.menu->items[item].separator ? MENU_SEPARATOR_HEIGHT : MENU_ITEM_HEIGHT;
  r.y = top - r.h;
  return r;
}

Rect StripItemRect(int item) {
  Rect r;
  double x = 8;
  for (int i = 0; mainMenu && i <= item && i < mainMenu->count; i++) {
    const double w = TextWidth(mainMenu->items[i].title) + 16;
    if (i == item) {
      r.x = x;
      r.w = w;
    }
    x += w;
  }
  r.y = viewHeight + ToolbarStripHeight();
  r.h = MenuStripHeight();
  return r;
}

Rect ToolbarItemRect(int item) {
  Rect r;
  double x = 6;
  for (int i = 0; toolbar && i <= item && i < toolbar->count; i++) {
    // A picture shows alone; a label needs its text.
    const ToolbarItem& shown = toolbar->items[i];
    double w = shown.width > 0 ? shown.width + 4 : TextWidth(shown.label) + 16;
    if (shown.width <= 0 && w < 40) w = 40;
    if (i == item) {
      r.x = x;
      r.w = w;
    }
    x += w + 4;
  }
  r.y = viewHeight + 4;
  r.h = ToolbarStripHeight() - 8;
  return r;
}

Rect WindowFrameInView(const DialogWindow* w) {
  Rect r = WindowRectInView(w);
  r.h += TITLE_BAR_HEIGHT;
  return r;
}

Rect CloseBoxRect(const DialogWindow* w) {
  const Rect f = WindowFrameInView(w);
  Rect r;
  r.x = f.x + 6;
  r.y = f.y + f.h - TITLE_BAR_HEIGHT + (TITLE_BAR_HEIGHT - CLOSE_BOX_SIZE) / 2;
  r.w = r.h = CLOSE_BOX_SIZE;
  return r;
}

bool ThumbRect(const Rect& track, double content, double visible, double scroll, Rect* thumb) {
  if (!(content > visible) || !(visible > 0) || track.h <= 0) return false;
  double h = track.h * visible / content;
  if (h < THUMB_LEAST) h = THUMB_LEAST;
  if (h > track.h) h = track.h;
  const double most = content - visible;
  double f = scroll / most;
  f = f < 0 ? 0 : f > 1 ? 1 : f;
  *thumb = {track.x, track.y + track.h - h - f * (track.h - h), track.w, h};
  return true;
}

double ScrollForThumbTop(const Rect& track, double content, double visible, double top) {
  if (!(content > visible) || !(visible > 0)) return 0;
  double h = track.h * visible / content;
  if (h < THUMB_LEAST) h = THUMB_LEAST;
  if (h >= track.h) return 0;
  double f = (track.y + track.h - top) / (track.h - h);
  f = f < 0 ? 0 : f > 1 ? 1 : f;
  return f * (content - visible);
}

Rect BrowserColumnRect(const Browser& b, const Rect& r, int column) {
  const double w = b.ColumnWidth();
  return {r.x + column * w - b.scrollX, r.y, w, r.h};
}

Rect BrowserRowRect(const Browser& b, const Rect& r, int column, int row) {
  const Rect c = BrowserColumnRect(b, r, column);
  const double sy = column >= 0 && column < BROWSER_COLUMNS ? b.scrollY[column] : 0;
  return {c.x, r.y + r.h - (double)(row + 1) * BROWSER_ROW_HEIGHT + sy, c.w, (double)BROWSER_ROW_HEIGHT};
}

Rect BrowserScrollerRect(const Browser& b, const Rect& r, int column) {
  const Rect c = BrowserColumnRect(b, r, column);
  return {c.x + c.w - SCROLLER_WIDTH - 1, r.y + 1, (double)SCROLLER_WIDTH, r.h - 2};
}

Rect TableRowRect(const TableView& t, const Rect& r, int row) {
  const double top = r.y + r.h - (t.headerView ? TABLE_ROW_HEIGHT : 0) + t.scroll;
  return {r.x + 1, top - (double)(row + 1) * TABLE_ROW_HEIGHT, r.w - 2, (double)TABLE_ROW_HEIGHT};
}

Rect TableScrollerRect(const TableView& t, const Rect& r) {
  return {r.x + r.w - SCROLLER_WIDTH - 1, r.y + 1, (double)SCROLLER_WIDTH, t.RowsHeight() - 2};
}

Rect TextViewTextRect(const Rect& r) { return {r.x + 4, r.y + 2, r.w - 8 - SCROLLER_WIDTH, r.h - 4}; }

void WrapLines(const char* t, int n, double width, std::vector<TextLine>* lines) {
  lines->clear();
  int start = 0;
  for (;;) {
    double w = 0;
    int at = start, lastSpace = -1;
    while (at < n && t[at] != '\n') {
      const double cw = CharWidth((unsigned char)t[at]);
      if (w + cw > width && at > start) break;
      w += cw;
      if (t[at] == ' ' || t[at] == '\t') lastSpace = at;
      at++;
    }
    TextLine line;
    line.start = start;
    if (at < n && t[at] != '\n') {  // wrapped: after the last space when there is one
      line.end = lastSpace >= start ? lastSpace + 1 : at;
      lines->push_back(line);
      start = line.end;
      continue;
    }
    line.end = at;
    lines->push_back(line);
    if (at >= n) break;
    start = at + 1;  // past the line break
  }
}

void TextViewLines(const TextView& v, double width, std::vector<TextLine>* lines) {
  WrapLines(v.text.data(), (int)v.text.size(), width, lines);
}

int TextViewLineOf(const std::vector<TextLine>& lines, int offset) {
  int i = 0;
  for (int k = 0; k < (int)lines.size(); k++)
    if (lines[k].start <= offset) i = k;
  return i;
}

int WrappedOffsetAt(const char* t, const std::vector<TextLine>& lines, const Rect& in, double scroll, double x,
                    double y) {
  int i = (int)((in.y + in.h + scroll - y) / TEXT_LINE_HEIGHT);
  if (i < 0 || lines.empty()) return 0;
  if (i >= (int)lines.size()) return lines.back().end;
  const TextLine& line = lines[i];
  double pen = in.x;
  for (int k = line.start; k < line.end; k++) {
    const double cw = CharWidth((unsigned char)t[k]);
    if (pen + cw / 2 >= x) return k;
    pen += cw;
  }
  // The end of a wrapped line is the next line's start: stay before its space.
  const bool wrapped = i + 1 < (int)lines.size() && lines[i + 1].start == line.end;
  return wrapped && line.end > line.start ? line.end - 1 : line.end;
}

int TextViewOffsetAt(const TextView& v, const Rect& r, double x, double y) {
  const Rect in = TextViewTextRect(r);
  std::vector<TextLine> lines;
  TextViewLines(v, in.w, &lines);
  return WrappedOffsetAt(v.text.data(), lines, in, v.scroll, x, y);
}

bool FieldWraps(const TextField& f) { return f.frame.h >= 2 * TEXT_LINE_HEIGHT; }

Rect FieldTextRect(const Rect& r) { return {r.x + 4, r.y + 2, r.w - 8, r.h - 4}; }

double WrappedFieldScroll(const TextField& f, const std::vector<TextLine>& lines, double height) {
  const double bottom = (TextViewLineOf(lines, f.caret) + 1) * (double)TEXT_LINE_HEIGHT;
  return bottom > height ? bottom - height : 0;
}

void TextViewScrollToCaret(TextView* v, const Rect& r) {
  const Rect in = TextViewTextRect(r);
  std::vector<TextLine> lines;
  TextViewLines(*v, in.w, &lines);
  const double top = TextViewLineOf(lines, v->caret) * (double)TEXT_LINE_HEIGHT;
  if (top < v->scroll) v->scroll = top;
  if (top + TEXT_LINE_HEIGHT > v->scroll + in.h) v->scroll = top + TEXT_LINE_HEIGHT - in.h;
  const double most = (double)lines.size() * TEXT_LINE_HEIGHT - in.h;
  if (v->scroll > most) v->scroll = most;
  if (v->scroll < 0) v->scroll = 0;
}

void PathSegmentName(const PathControl& p, int index, char* out, int size) {
  char folder[sizeof p.url];
  if (!p.ComponentPath(index, folder, sizeof folder)) {
    CopyText(out, size, "");
    return;
  }
  const char* slash = strrchr(folder, '/');
  char name[sizeof p.url];
  NameToLatin1(slash && slash[1] ? slash + 1 : folder, name, sizeof name);
  CopyText(out, size, name);
}

Rect PathSegmentRect(const PathControl& p, const Rect& r, int index) {
  const int n = p.ComponentCount();
  double x = 0, at = 0, width = 0;
  char name[4096];
  for (int i = 0; i < n; i++) {
    PathSegmentName(p, i, name, sizeof name);
    const double w = TextWidth(name) + 8;
    if (i == index) at = x, width = w;
    x += w + (i + 1 < n ? PATH_SEPARATOR_WIDTH : 0);
  }
  const double room = r.w - 8;
  const double shift = x > room ? x - room : 0;
  return {r.x + 4 + at - shift, r.y, index >= 0 && index < n ? width : 0, r.h};
}

void NameToLatin1(const char* utf8, char* out, int size) {
  if (size <= 0) return;
  int n = 0;
  const unsigned char* p = (const unsigned char*)(utf8 ? utf8 : "");
  while (*p && n < size - 1) {
    unsigned c = *p;
    int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0) {  // a stray byte
      out[n++] = '?';
      p++;
      continue;
    }
    unsigned code = more ? c & (0x3F >> more) : c;
    int k = 1;
    for (; k <= more && (p[k] & 0xC0) == 0x80; k++) code = code << 6 | (p[k] & 0x3F);
    p += k;
    // A cut sequence, an overlong one and anything above Latin-1 show as one "?".
    const bool latin1 = k == more + 1 && more <= 1 && !(more == 1 && code < 0x80);
    out[n++] = latin1 ? (char)code : '?';
  }
  out[n] = 0;
}

void CutToWidth(const char* latin1, double width, char* out, int size) {
  if (size <= 0) return;
  CopyText(out, size, latin1);
  if (TextWidth(out) <= width) return;
  const double dots = TextWidth("...");
  int n = (int)strlen(out);
  double w = TextWidthN(out, n);
  while (n > 0 && w + dots > width) w -= CharWidth((unsigned char)out[--n]);
  if (n + 4 > size) n = size - 4 > 0 ? size - 4 : 0;
  if (size < 4) {
    out[0] = 0;
    return;
  }
  memcpy(out + n, "...", 4);
}

// ---- Hit-testing and events ----

Hit HitTest(double x, double y) {
  Hit hit;
  int m = 0, item = -1;
  if (MenuItemAt(x, y, &m, &item)) {
    hit.part = HIT_MENU;
    hit.menu = menus[m].menu;
    hit.item = item;
    return hit;
  }
  for (int i = shownCount - 1; i >= 0; i--) {
    DialogWindow* w = shown[i];
    if (!Inside(WindowFrameInView(w), x, y)) continue;
    hit.part = HIT_WINDOW;
    hit.window = w;
    for (int k = w->viewCount - 1; k >= 0; k--) {
      Control* c = w->views[k];
      if (c->hidden || !Inside(ControlRectInView(w, c), x, y)) continue;
      if (c->kind == KIND_BOX || c->kind == KIND_LABEL) {  // containers and labels let clicks through
        if (!hit.control) hit.control = c;
        continue;
      }
      hit.control = c;
      break;
    }
    return hit;
  }
  if (y >= viewHeight && y < viewHeight + ToolbarStripHeight()) {
    hit.part = HIT_TOOLBAR;
    for (int i = 0; toolbar && i < toolbar->count; i++)
      if (Inside(ToolbarItemRect(i), x, y)) hit.item = i;
    return hit;
  }
  if (y >= viewHeight + ToolbarStripHeight() && y < viewHeight + StripsHeight()) {
    hit.part = HIT_MENU_STRIP;
    hit.menu = mainMenu;
    for (int i = 0; mainMenu && i < mainMenu->count; i++)
      if (Inside(StripItemRect(i), x, y)) hit.item = i;
    return hit;
  }
  if (x >= 0 && y >= 0 && x < viewWidth && y < viewHeight) hit.part = HIT_VIEW;
  return hit;
}

bool WindowsTakeEvent(const Event& e) {
  switch (e.type) {
    case EVENT_LEFT_DOWN:
    case EVENT_RIGHT_DOWN:
    case EVENT_OTHER_DOWN:
      return MouseDown(e);
    case EVENT_LEFT_DRAGGED:
    case EVENT_RIGHT_DRAGGED:
    case EVENT_OTHER_DRAGGED:
      return MouseDragged(e);
    case EVENT_LEFT_UP:
    case EVENT_RIGHT_UP:
    case EVENT_OTHER_UP:
      return MouseUp(e);
    case EVENT_MOUSE_MOVED: {
      int m = 0, item = -1;
      for (int i = 0; i < menuCount; i++) menus[i].highlighted = -1;
      if (MenuItemAt(e.x, e.y, &m, &item)) {
        menus[m].highlighted = item;
        return true;
      }
      return false;
    }
    case EVENT_SCROLL_WHEEL:
      return Wheel(e);
    case EVENT_KEY_DOWN:
      return KeyDown(e);
    default:
      return false;  // releases and modifier changes always reach the view
  }
}

bool SendStandardAction(StandardAction action) {
  DialogWindow* w = keyWindow;
  if (w && w->focus && w->focus->kind == KIND_TEXT_VIEW) {
    TextView* v = static_cast<TextView*>(w->focus);
    const bool done = v->Perform(action);
    if (done) TextViewScrollToCaret(v, ControlRectInView(w, v));
    return done;
  }
  if (w && w->focus && w->focus->kind == KIND_TABLE)  // select all of a table allowing several rows
    return action == ACTION_SELECT_ALL && static_cast<TableView*>(w->focus)->SelectAll();
  if (!w || !IsField(w->focus)) return false;
  return static_cast<TextField*>(w->focus)->Perform(action);
}

void ApplicationSendEvent(const Event& e) {
  if (e.type == EVENT_KEY_DOWN && e.modifierFlags >= 0x100000 && e.modifierFlags <= 0x10FFFF && e.ignoringCount == 1) {
    static const char kKeys[] = "xcva";
    static const StandardAction kActions[] = {ACTION_CUT, ACTION_COPY, ACTION_PASTE, ACTION_SELECT_ALL};
    for (int i = 0; i < 4; i++)
      if (e.charactersIgnoringModifiers[0] == (unsigned char)kKeys[i] && SendStandardAction(kActions[i])) return;
  }
  SendEvent(e);
}

// ---- Menus and the tooltip ----

void PopUpMenu(Menu* menu, double x, double y) {
  CloseMenus();
  PushMenu(menu, x, y);
}

Menu* OpenMenu() { return menuCount ? menus[menuCount - 1].menu : nullptr; }

void CloseMenus() { menuCount = 0; }

bool PickMenuItem(Menu* menu, int index) {
  if (!menu || index < 0 || index >= menu->count) return false;
  MenuItem& item = menu->items[index];
  if (!item.Enabled() || item.submenu) return false;
  CloseMenus();
  item.action(item.target, nullptr);
  return true;
}

bool PickToolbarItem(int index) {
  if (!toolbar || index < 0 || index >= toolbar->count) return false;
  ToolbarItem& item = toolbar->items[index];
  if (!item.enabled || !item.action) return false;
  item.action(item.target, nullptr);
  return true;
}

void ShowToolTip(const char* latin1, double x, double y) {
  CopyText(tipText, sizeof tipText, latin1 ? latin1 : "");
  tipShown = true;
  tipRect.w = TextWidth(tipText) + 12;
  tipRect.h = 20;
  tipRect.x = x + 10;
  tipRect.y = y - 10 - tipRect.h;
  if (tipRect.x + tipRect.w > viewWidth) tipRect.x = viewWidth - tipRect.w;
  if (tipRect.x < 0) tipRect.x = 0;
  if (tipRect.y < 0) tipRect.y = y + 10;
  LogLine("tooltip", tipText);
}

void HideToolTip() { tipShown = false; }
bool ToolTipShown() { return tipShown; }
const char* ToolTipText() { return tipShown ? tipText : ""; }
Rect ToolTipRect() { return tipRect; }

}  // namespace kit
