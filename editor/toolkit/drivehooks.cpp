// Drive-file lines for the script dialogs drawn in the view: the window outlets
// script<slot> (and scriptbox for the newest message box, its button ok), the
// control outlets item<n>; presses, texts and list rows done as a user does them
// at the place the dialog was laid out, and the dialogs, menu bars and toolbar
// written into the control tree with their rectangles in window points.
#include <stdarg.h>  // Required for: va_list
#include <stdio.h>   // Required for: vsnprintf()
#include <stdlib.h>  // Required for: strtol()
#include <string.h>  // Required for: strcmp(), strncmp()

#include "editor/toolkit/toolkit.h"
#include "platform/kit/drive.h"

int SCRIPT_BOX_SLOT = -1;

namespace {

// The slot a window outlet names, -1 when none.
int SlotOf(const char* outlet) {
  if (!strcmp(outlet, "scriptbox")) return SCRIPT_BOX_SLOT;
  if (strncmp(outlet, "script", 6) || outlet[6] < '0' || outlet[6] > '9') return -1;
  char* end = nullptr;
  const long slot = strtol(outlet + 6, &end, 10);
  if (*end || slot < 0 || slot >= WINDOWING_SLOTS || (outlet[6] == '0' && outlet[7])) return -1;
  return (int)slot;
}

// The item a control outlet names in that dialog, -1 when none. A message
// box's ok is its button.
int ItemOf(bwDialog* d, int slot, const char* outlet) {
  const int n = d->item_list ? d->item_list->child_count : 0;
  if (slot == SCRIPT_BOX_SLOT && !strcmp(outlet, "ok")) {
    for (int i = 0; i < n; ++i)
      if (d->item_list->children[i] && d->item_list->children[i]->kind == DLG_BUTTON) return i;
    return -1;
  }
  if (strncmp(outlet, "item", 4) || outlet[4] < '0' || outlet[4] > '9' || (outlet[4] == '0' && outlet[5])) return -1;
  char* end = nullptr;
  const long item = strtol(outlet + 4, &end, 10);
  return *end || item >= n ? -1 : (int)item;
}

// The height of a dialog's title bar, as the dialog's drawing takes it.
float TitleHeight(const bwDialog* d) { return (float)GI.main_font.bitmapHeight * d->scale * GI.line_scale; }

// An element's rectangle in the view, as the dialog's drawing lays it out.
void ItemRect(const bwDialog* d, const DialogItem* e, float* r) {
  r[0] = (float)(d->pos.x + e->pos.x);
  r[1] = (float)d->pos.y + TitleHeight(d) + (float)e->pos.y;
  r[2] = (float)e->size.w;
  r[3] = (float)e->size.h;
}

void PressViewPoint(float x, float y, int later, SDL_Window* window) {
  int wx = 0, wy = 0;
  kit::ViewPointToWindow(x, y, &wx, &wy);
  kit::DriverPressAt(wx, wy, later, window);
}

kit::DriveViewAnswer Press(const bwDialog* d, const DialogItem* e, SDL_Window* window) {
  float r[4];
  ItemRect(d, e, r);
  if (e->kind == DLG_CHECK)  // the box is the square at its left
    PressViewPoint(r[0] + r[3] / 2, r[1] + r[3] / 2, 0, window);
  else
    PressViewPoint(r[0] + r[2] / 2, r[1] + r[3] / 2, 0, window);
  return kit::DRIVE_VIEW_DONE;
}

// The text replaced as if typed, the caret after it, the control focused; then
// Return, which a single-line control takes as the end of the typing.
kit::DriveViewAnswer Field(DialogItem* e, const char* text, SDL_Window* window) {
  if (e->kind != DLG_TEXT) return kit::DRIVE_VIEW_REFUSED;
  bwTextCtrl* t = static_cast<bwTextCtrl*>(e);
  t->SetText(text);
  t->changed = true;
  GI.focused_text = t;
  if (!t->multi_line) kit::DriverKey(kit::DriveKeyCode("Return"), window);
  return kit::DRIVE_VIEW_DONE;
}

// A list box's row scrolled into view and picked as a user does: one press in a
// multiple-selection list, else a double click (a press, and another two
// passes later, within the toolkit's double-click time).
// A file control's entry (its folders first, then its files) scrolled into
// view, column by column as the control lays them out, and double-clicked.
kit::DriveViewAnswer FileRow(const bwDialog* d, bwFileCtrl* f, int row, SDL_Window* window) {
  const int total = f->folder_count + f->file_count;
  if (row < 0 || row >= total) return kit::DRIVE_VIEW_REFUSED;
  const float R = (float)GI.main_font.bitmapHeight * GI.line_scale * d->label_scale;
  const FileListing listing = FileControlListing(f, R);
  const int rows = listing.rows, C = listing.column_width, columns = listing.columns;
  if (rows < 1) return kit::DRIVE_VIEW_REFUSED;  // too small to show an entry
  const int c = row / rows, r = row % rows;
  if (c < f->first_column || c >= f->first_column + columns) f->first_column = c;
  float e[4];
  ItemRect(d, f, e);
  const float x = e[0] + 1 + (float)((c - f->first_column) * C) + R + (float)C / 2;
  const float y = e[1] + (float)r * R + R / 2;
  PressViewPoint(x, y, 0, window);
  PressViewPoint(x, y, 2, window);
  return kit::DRIVE_VIEW_DONE;
}

kit::DriveViewAnswer Row(const bwDialog* d, DialogItem* e, int row, SDL_Window* window) {
  if (e->kind == DLG_FILE) return FileRow(d, static_cast<bwFileCtrl*>(e), row, window);
  if (e->kind != DLG_LIST) return kit::DRIVE_VIEW_REFUSED;
  bwListBox* l = static_cast<bwListBox*>(e);
  if (row < 0 || row >= l->entry_count) return kit::DRIVE_VIEW_REFUSED;
  const float R = (float)GI.main_font.bitmapHeight * GI.line_scale * d->scale;
  const int visible = R > 0 ? (int)((float)e->size.h / R) : 0;
  if (visible < 1) return kit::DRIVE_VIEW_REFUSED;
  if (row < l->first_row || row >= l->first_row + visible) {
    const int most = l->entry_count - visible > 0 ? l->entry_count - visible : 0;
    l->first_row = row < most ? row : most;
  }
  float r[4];
  ItemRect(d, e, r);
  // Between the row's left margin and the scroll bar.
  const float x = r[0] + R + (r[2] - 16 - R) / 2, y = r[1] + (float)(row - l->first_row) * R + R / 2;
  PressViewPoint(x, y, 0, window);
  if (!l->multi_select) PressViewPoint(x, y, 2, window);
  return kit::DRIVE_VIEW_DONE;
}

kit::DriveViewAnswer Apply(const kit::DriveStep* step, SDL_Window* window) {
  const int slot = SlotOf(step->window);
  if (slot < 0 || slot >= WINDOWING_SLOTS || !windowing_dialogs[slot]) return kit::DRIVE_VIEW_NO_WINDOW;
  bwDialog* d = windowing_dialogs[slot];
  const int item = ItemOf(d, slot, step->control);
  DialogItem* e = item >= 0 ? DialogElement(d, item) : nullptr;
  if (!e) return kit::DRIVE_VIEW_NO_CONTROL;
  switch (step->kind) {
    case kit::DRIVE_PRESS_CONTROL:
      return Press(d, e, window);
    case kit::DRIVE_FIELD:
      return Field(e, step->text, window);
    case kit::DRIVE_ROW:
      return Row(d, e, step->row, window);
    default:
      return kit::DRIVE_VIEW_REFUSED;
  }
}

struct Out {
  char* at;
  int size, used;
};

void Put(Out* o, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Put(Out* o, const char* format, ...) {
  if (o->used >= o->size - 1) return;
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(o->at + o->used, (size_t)(o->size - o->used), format, args);
  va_end(args);
  if (n > 0) o->used += n < o->size - o->used ? n : o->size - o->used - 1;
}

// A caption quoted as the kit's tree writes texts: \n \t \" \\ escaped.
void Quoted(Out* o, const char* text) {
  Put(o, "\"");
  for (const char* p = text ? text : ""; *p && o->used < o->size - 1; ++p) {
    if (*p == '\n')
      Put(o, "\\n");
    else if (*p == '\t')
      Put(o, "\\t");
    else if (*p == '"' || *p == '\\')
      Put(o, "\\%c", *p);
    else if (*p != '\r')
      Put(o, "%c", *p);
  }
  Put(o, "\"");
}

// A view rectangle in window points.
void Rect(Out* o, float x, float y, float w, float h) {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  kit::ViewPointToWindow(x, y, &x0, &y0);
  kit::ViewPointToWindow(x + w, y + h, &x1, &y1);
  Put(o, " %d %d %d %d", x0, y0, x1 - x0, y1 - y0);
}

const char* KindName(int kind) {
  switch (kind) {
    case DLG_STATIC_TEXT: return "statictext";
    case DLG_TEXT: return "textctrl";
    case DLG_CHECK: return "checkbox";
    case DLG_BOX: return "staticbox";
    case DLG_BITMAP: return "bitmap";
    case DLG_BUTTON: return "button";
    case DLG_SLIDER: return "slider";
    case DLG_FILE: return "filectrl";
    case DLG_LIST: return "listbox";
    case DLG_GAUGE: return "gauge";
    default: return "item";
  }
}

void DialogTree(Out* o, int slot, const bwDialog* d, bool top) {
  Put(o, "window script%d ", slot);
  Quoted(o, d->text);
  Rect(o, (float)d->pos.x, (float)d->pos.y, (float)d->size.w, TitleHeight(d) + (float)d->size.h);
  if (slot == SCRIPT_BOX_SLOT) Put(o, " scriptbox");
  if (top) Put(o, " key");
  Put(o, "\n");
  const int n = d->item_list ? d->item_list->child_count : 0;
  for (int i = 0; i < n && i < DIALOG_MAX_ITEMS; ++i) {
    const DialogItem* e = d->item_list->children[i];
    if (!e) continue;
    Put(o, "  %s item%d ", KindName(e->kind), i);
    Quoted(o, e->kind == DLG_TEXT ? static_cast<const bwTextCtrl*>(e)->buffer : e->text);
    float r[4];
    ItemRect(d, e, r);
    Rect(o, r[0], r[1], r[2], r[3]);
    Put(o, " id %d", e->id);
    switch (e->kind) {
      case DLG_CHECK:
        Put(o, " checked %d", e->value ? 1 : 0);
        break;
      case DLG_SLIDER:
        Put(o, " value %d min %d max %d", e->value, e->min_value, e->max_value);
        break;
      case DLG_GAUGE:
        Put(o, " progress %d range %d", static_cast<const bwGauge*>(e)->progress,
            static_cast<const bwGauge*>(e)->range);
        break;
      case DLG_LIST: {
        const bwListBox* l = static_cast<const bwListBox*>(e);
        Put(o, " rows %d selected %d first %d", l->entry_count, l->selection, l->first_row);
        break;
      }
      case DLG_FILE: {
        const bwFileCtrl* f = static_cast<const bwFileCtrl*>(e);
        Put(o, " folders %d files %d", f->folder_count, f->file_count);
        break;
      }
      default:
        break;
    }
    Put(o, "\n");
  }
}

void MenuTree(Out* o, const char* kind, int slot, const bwMenu* m) {
  Put(o, "%s %d%s\n", kind, slot, m->shown ? " shown" : "");
  for (int i = 0; i < m->count && i < MENU_MAX_ITEMS; ++i) {
    const Item& it = m->items[i];
    Put(o, "  entry %d ", i);
    Quoted(o, it.text);
    Rect(o, (float)it.item_x, (float)it.item_y, (float)it.item_w, (float)(it.item_bottom - it.item_y));
    Put(o, " id %d%s%s\n", it.id, it.submenu ? " submenu" : "", it.enabled ? "" : " disabled");
  }
}

// Dialogs drawn in play (a scene module's go to native windows, which the kit
// lists itself), the menu bars and shown menus with the entries' places as last
// drawn, and the toolbar's tools.
int Tree(char* out, int size) {
  Out o = {out, size, 0};
  if (size <= 0) return 0;
  out[0] = 0;
  int top = -1;
  for (int i = 0; i < WINDOWING_SLOTS; ++i)
    if (windowing_dialogs[i]) top = i;
  for (int i = 0; i < WINDOWING_SLOTS; ++i)
    if (windowing_dialogs[i] && windowing_dialogs[i]->native_slot < 0)
      DialogTree(&o, i, windowing_dialogs[i], i == top);
  for (int i = 0; i < WINDOWING_SLOTS; ++i) {
    if (windowing_menubars[i]) MenuTree(&o, "menubar", i, windowing_menubars[i]);
    if (windowing_menus[i] && windowing_menus[i]->shown) MenuTree(&o, "menu", i, windowing_menus[i]);
  }
  if (toolbar.count > 0 && GI.toolbar_shown) {
    Put(&o, "toolbar %d\n", toolbar.count);
    for (int i = 0; i < toolbar.count && i < toolbar.drawn_count; ++i) {
      const bwBitmapButton& b = toolbar.toolButtons[i];
      const int32_t* r = toolbar.drawn[i];
      Put(&o, "  tool %d", i);
      Rect(&o, (float)r[0], (float)r[1], (float)r[2], (float)r[3]);
      Put(&o, " id %d enabled %d toggled %d\n", b.id, b.enabled, b.toggled);
    }
  }
  return o.used;
}

}  // namespace

void InstallToolkitDriveHooks() {
  const kit::DriveViewHooks hooks = {Apply, Tree};
  kit::SetDriveViewHooks(&hooks);
}
