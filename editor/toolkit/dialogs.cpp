// Script dialogs: the element records and their bounded appends, and the drawing
// and mouse and key handling of a dialog and its elements, its title bar, drag
// and double click, the frame lines, the slider and the progress box.
#include "editor/toolkit/dialogs.h"

#include <math.h>    // Required for: sinf()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free(), calloc()
#include <string.h>  // Required for: strlen(), memcpy(), strdup()

#include "editor/text/editinput.h"
#include "editor/toolkit/toolkit.h"
#include "render/api.h"

void CopyCut(char* out, int size, const char* text) {
  if (size <= 0) return;
  int n = 0;
  for (; text && text[n] && n < size - 1; ++n) out[n] = text[n];
  out[n] = 0;
}

// ---------------------------------------------------------------------------
// Records

bwBitmapImage::~bwBitmapImage() { free(pixels); }
bwBitmapButton::~bwBitmapButton() { delete image; }

bwListBox::~bwListBox() { ListBoxClear(this); }

int ListBoxAppend(bwListBox* list, const char* text) {
  if (!list || list->entry_count < 0 || list->entry_count >= LISTBOX_MAX_ENTRIES) return -1;
  char* copy = strdup(text ? text : "");
  if (!copy) return -1;
  list->entries[list->entry_count] = copy;
  list->entry_selected[list->entry_count] = 0;
  list->changed = true;
  return list->entry_count++;
}

void ListBoxClear(bwListBox* list) {
  for (int i = 0; i < list->entry_count && i < LISTBOX_MAX_ENTRIES; ++i) {
    free(list->entries[i]);
    list->entries[i] = nullptr;
    list->entry_selected[i] = 0;
  }
  list->entry_count = 0;
  list->first_row = 0;
  list->selection = -1;
  list->changed = true;
}

bwDialog::bwDialog(const char* title, int x, int y, int w, int h) {
  pos = {x, y};
  size = {w, h};
  design_pos = pos;
  design_size = size;
  CopyCut(text, sizeof text, title);
  id = 0;
  design_rect[0] = x, design_rect[1] = y, design_rect[2] = w, design_rect[3] = h;
  item_list = new bwItemList;
  item_list->dialog = this;
}

bwDialog::~bwDialog() {
  if (item_list)
    for (int i = 0; i < item_list->child_count; ++i) FreeDialogElement(item_list->children[i]);
  delete item_list;
}

void FreeDialogElement(DialogItem* e) {
  if (!e) return;
  switch (e->kind) {
    case DLG_TEXT:
      delete static_cast<bwTextCtrl*>(e);
      break;
    case DLG_BITMAP:
      delete static_cast<bwBitmapButton*>(e);
      break;
    case DLG_SLIDER:
      delete static_cast<bwSlider*>(e);
      break;
    case DLG_FILE:
      delete static_cast<bwFileCtrl*>(e);
      break;
    case DLG_LIST:
      delete static_cast<bwListBox*>(e);
      break;
    case DLG_GAUGE:
      delete static_cast<bwGauge*>(e);
      break;
    default:
      delete e;
      break;
  }
}

int DialogAppend(bwDialog* dialog, DialogItem* e) {
  if (!dialog || !dialog->item_list || !e) return -1;
  bwItemList* list = dialog->item_list;
  if (list->child_count < 0 || list->child_count >= DIALOG_MAX_ITEMS) return -1;
  e->parent = list;
  e->design_pos = e->pos;
  e->design_size = e->size;
  list->design_pos = list->pos;
  list->design_size = list->size;
  list->children[list->child_count] = e;
  return list->child_count++;
}

DialogItem* DialogElement(bwDialog* d, int index) {
  if (!d || !d->item_list || index < 0 || index >= d->item_list->child_count) return nullptr;
  return d->item_list->children[index];
}

// Places a new element, or frees it when the dialog is full.
template <class T>
static int Place(bwDialog* d, T* e, int kind, int id, const char* text, int x, int y, int w, int h) {
  e->kind = kind;
  e->id = id;
  e->pos = {x, y};
  e->size = {w, h};
  if (text) CopyCut(e->text, sizeof e->text, text);
  e->changed = true;
  const int index = DialogAppend(d, e);
  if (index < 0) delete e;
  return index;
}

int DialogAddStaticText(bwDialog* d, const char* text, int x, int y, int w, int h) {
  return Place(d, new DialogItem, DLG_STATIC_TEXT, -1, text, x, y, w, h);
}

int DialogAddEdit(bwDialog* d, int id, const char* text, int multi_line, int x, int y, int w, int h) {
  if (!d || !d->item_list || d->item_list->child_count >= DIALOG_MAX_ITEMS) return -1;
  bwTextCtrl* t = multi_line ? new bwTextCtrl(d->item_list, id, text, {x, y}, {w, h}, 0)
                             : new bwTextCtrl(d->item_list, id, text, {x, y}, {w, h});
  const int index = DialogAppend(d, t);
  if (index < 0) delete t;
  return index;
}

int DialogAddCheck(bwDialog* d, int id, const char* text, int x, int y, int w, int h) {
  return Place(d, new DialogItem, DLG_CHECK, id, text, x, y, w, h);
}

int DialogAddStaticBox(bwDialog* d, const char* text, int x, int y, int w, int h) {
  return Place(d, new DialogItem, DLG_BOX, -1, text, x, y, w, h);
}

int DialogAddBitmap(bwDialog* d, int x, int y, int w, int h, int texture) {
  if (!d || !d->item_list || d->item_list->child_count >= DIALOG_MAX_ITEMS || w <= 0 || h <= 0 ||
      (long long)w * h > (1LL << 24))
    return -1;
  bwBitmapButton* b = new bwBitmapButton;
  b->image = new bwBitmapImage;
  b->image->size = {w, h};
  b->image->pixels = (unsigned char*)calloc((size_t)w * h, 4);
  b->texture = texture;
  if (!b->image->pixels) {
    delete b;
    return -1;
  }
  return Place(d, b, DLG_BITMAP, -1, nullptr, x, y, w, h);
}

int DialogAddButton(bwDialog* d, int id, const char* text, int x, int y, int w, int h) {
  return Place(d, new DialogItem, DLG_BUTTON, id, text, x, y, w, h);
}

int DialogAddSlider(bwDialog* d, int id, int value, int min, int max, int x, int y, int w, int h) {
  bwSlider* s = new bwSlider;
  s->value = value, s->min_value = min, s->max_value = max;
  return Place(d, s, DLG_SLIDER, id, nullptr, x, y, w, h);
}

int DialogAddFileCtrl(bwDialog* d, int id, int multi_select, int x, int y, int w, int h) {
  bwFileCtrl* f = new bwFileCtrl;
  f->multi_select = multi_select != 0;
  return Place(d, f, DLG_FILE, id, nullptr, x, y, w, h);
}

int DialogAddListBox(bwDialog* d, int id, int multi_select, int x, int y, int w, int h) {
  bwListBox* l = new bwListBox;
  l->multi_select = multi_select != 0;
  return Place(d, l, DLG_LIST, id, nullptr, x, y, w, h);
}

int DialogAddGauge(bwDialog* d, int id, int range, int x, int y, int w, int h) {
  bwGauge* g = new bwGauge;
  g->range = range;
  return Place(d, g, DLG_GAUGE, id, nullptr, x, y, w, h);
}

// ---------------------------------------------------------------------------
// Drawing

bool bwGraphicalInterface::GetActionKb() const { return Bouton[0] == 1 && !interaction_blocked; }
bool bwGraphicalInterface::GetActionMove() const { return Bouton[0] == 1 && !interaction_blocked; }

bool bwGraphicalInterface::GetKeybReturnAction() const {
  if (interaction_blocked) return false;
  if (TabKeys[32] && click_cooldown == 0) return true;
  return Bouton[0] == 1;
}

void bwGraphicalInterface::QuadLine(int x, int y, int w, int h, float r, float g, float b) {
  if (!frame_lines) return;
  if (frame_relief < 1) {
    if (frame_black) r = g = b = 0;
    TkLine((float)x, (float)y, (float)(x + w), (float)y, r, g, b);
    TkLine((float)x, (float)(y + h), (float)(x + w), (float)(y + h), r, g, b);
    TkLine((float)x, (float)y, (float)x, (float)(y + h), r, g, b);
    TkLine((float)(x + w), (float)y, (float)(x + w), (float)(y + h), r, g, b);
    return;
  }
  for (int i = 0; i < frame_relief; ++i) {
    TkLine((float)(x + i), (float)(y + i), (float)(x + w - i), (float)(y + i), r, g, b);
    TkLine((float)(x + i), (float)(y + i), (float)(x + i), (float)(y + h - i), r, g, b);
    TkLine((float)(x + w - i), (float)(y + i), (float)(x + w - i), (float)(y + h - i), r * 0.35f, g * 0.35f, b * 0.35f);
    TkLine((float)(x + i), (float)(y + h - i), (float)(x + w - i), (float)(y + h - i), r * 0.35f, g * 0.35f, b * 0.35f);
  }
}

void bwGraphicalInterface::SliderDraw(float x, float y, bwSlider* sl, int, float) {
  const int w = sl->size.w, h = sl->size.h;
  const int range = sl->max_value - sl->min_value + 1;
  const float span = range != 0 ? (float)range : 1.0f;
  TkTexture(background_texture);
  const float d = (float)h * 0.70710677f;
  TkQuad(x + d, y + (float)(h / 3), (float)w - 2 * d, (float)(h / 3), 0, 0, 1, 1, 1, 0, 0, 0.5f);
  const float cx = x + (float)w * ((float)(sl->value - sl->min_value) + 0.5f) / span;
  const float cy = y + (float)h / 2;
  const float half = (float)h / 2;
  ToolkitApi()->QuadRot(cx, cy, half, half, 45, 0, 0, 1, 1, 0, 1, 0, 0.5f);
  NotifyEditQuad(cx - half, cy - half, 2 * half, 2 * half, background_texture, 0, 1, 0, 0.5f, 2);
  if (interaction_blocked || Bouton[0] != 1) return;
  const int ix = (int)x, iy = (int)y;
  if (zone(ix - 5, iy, ix, iy + h)) {
    sl->value = sl->min_value;
    ConsumeClick();
  } else if (zone(ix + w, iy, ix + w + 5, iy + h)) {
    sl->value = sl->max_value;
    ConsumeClick();
  } else if (zone(ix, iy, ix + w, iy + h)) {
    sl->value = sl->min_value + (int)((long long)(xMouse - ix) * range / w);
    ConsumeClick();
  }
}

int DrawFileControl(bwGraphicalInterface* gi, bwDialog* d, bwFileCtrl* f, int x, int y, bool press_elsewhere);

namespace {

// The window texture laid across the dialog.
void WindowQuad(bwGraphicalInterface* gi, bwDialog* d, int texture, float x, float y, float w, float h, float r,
                float g, float b, float a, const DialogItem* e) {
  const float dw = d->design_size.w > 0 ? (float)d->design_size.w : 1.0f;
  const float dh = d->design_size.h > 0 ? (float)d->design_size.h : 1.0f;
  TkTexture(texture);
  TkQuad(x, y, w, h, 0, 0, (float)e->design_size.w / dw, (float)e->design_size.h / dh, r, g, b, a);
  (void)gi;
}

void Plain(float x, float y, float w, float h, float r, float g, float b, float a) {
  TkTexture(1023);
  TkQuad(x, y, w, h, 0, 0, 1, 1, r, g, b, a);
}

bool Hit(int x, int y, int w, int h) { return x < xMouse && xMouse < x + w && y < yMouse && yMouse < y + h; }

void TakeFocus(bwGraphicalInterface* gi, DialogItem* e) {
  gi->click_taken = true;
  gi->SetVoidAction();
  gi->focused_text = e;
  gi->lift_progress = 0;
  gi->keyboard_slide = 0;
  if (gi->keyboard_enabled) {
    gi->keyboard_slide_speed = 0.05f;
    gi->keyboard_open = true;
  }
}

}  // namespace

int bwGraphicalInterface::DrawDialog(bwDialog* d) {
  if (!d) return -1;
  C3DAPIBASE* api = ToolkitApi();
  if (click_cooldown > 0) --click_cooldown;
  click_taken = false;
  const bool active = !interaction_blocked;
  const int w = d->size.w, h = d->size.h;

  if (active) {
    if (Bouton[0] == 1 && dialog_drag) {
      int nx = d->pos.x + xMouse - dialog_drag_dx, ny = d->pos.y + yMouse - dialog_drag_dy;
      const int top = 24 * (menubar_shown + toolbar_shown);
      if (nx < 0) nx = 0;
      if (ny < top) ny = top;
      if (nx + w >= screen_width) nx = screen_width - w - 1;
      if (ny + h + 24 >= screen_height) ny = screen_height - h - 25;
      d->pos = {nx, ny};
      dialog_drag_dx = xMouse, dialog_drag_dy = yMouse;
    } else if (Bouton[0] == 1 && Hit(d->pos.x, d->pos.y, w, 24)) {
      dialog_drag = 1;
      dialog_drag_dx = xMouse, dialog_drag_dy = yMouse;
    }
    if (Bouton[0] != 1) dialog_drag = 0;
  }
  lift_progress += 0.05f;
  if (lift_progress > 1) lift_progress = 1;

  const int y = d->pos.y;
  int y0 = y;
  if (focused_text && keyboard_enabled) {
    const float B = 24.0f * (float)(menubar_shown + toolbar_shown) + 0.5f * (float)keyboard_height + lift_target;
    if (B > (float)(screen_height - keyboard_height)) {
      float dy =
          (float)(int)((float)screen_height - (B + (float)keyboard_height * keyboard_slide) + (float)y) - (float)y;
      if (dy > 0) dy = 0;
      y0 = (int)((float)y + lift_progress * dy);
    }
  } else {
    lift_target = 0;
  }

  if (active) {
    int c = double_click_count;
    if (Bouton[0] == 1) {
      if (c == 0) {
        c = double_click_window;
        double_click = false;
      } else if (c > 0) {
        --c;
      } else {
        double_click = true;
        c = 1;
      }
    } else {
      if (c > 0)
        c = -double_click_window - 1;
      else if (c < 0)
        ++c;
    }
    double_click_count = c;
    if (double_click && Hit(d->pos.x, d->pos.y, w, 24)) {
      d->pos = {(screen_width - w) / 2, (screen_height - h) / 2};
      d->design_pos = d->pos;
    }
  }

  int result = -1;
  if (d->item_list) {
    const float s = d->scale, t = d->label_scale, H = (float)main_font.bitmapHeight, L = line_scale;
    const float T = H * s * L;
    const int X = d->pos.x;
    api->SetParams(6, 1);  // the frame's colours carry alpha
    TkTexture(background_texture);
    TkQuad((float)X, (float)y0, (float)w, T, 0, 0, 1, 0.2f, highlight_colour.r, highlight_colour.g, highlight_colour.b,
           0.65f);
    TkQuad((float)X, (float)y0 + T, (float)w, (float)h, 0, 0, 1, 1, dialog_colour.r, dialog_colour.g, dialog_colour.b,
           0.9f);
    if (frame_lines) {
      const float g = frame_black ? 0 : 0.75f;
      QuadLine(X, y0, w, (int)(T + (float)h), g, g, g);
    }
    main_font.AffString_c2((float)X + (float)(w - 16) / 2 + 8, (float)y0 + (s - t) * L * H * 0.5f, d->text, 1, 1, 1,
                           t * L);
    const int cx = X, cy = (int)((float)y0 + T);
    bwItemList* list = d->item_list;
    const int n = list->child_count < DIALOG_MAX_ITEMS ? list->child_count : DIALOG_MAX_ITEMS;

    // First pass: presses on buttons while a control has the focus, and the boxes.
    bool press_elsewhere = false;
    for (int i = 0; i < n; ++i) {
      DialogItem* e = list->children[i];
      if (!e) continue;
      const int ex = cx + e->pos.x, ey = cy + e->pos.y, ew = e->size.w, eh = e->size.h;
      if (Bouton[0] == 1 && active && focused_text &&
          (e->kind == DLG_CHECK || e->kind == DLG_BUTTON || e->kind == DLG_SLIDER) && Hit(ex, ey, ew, eh))
        press_elsewhere = true;
      if (e->kind != DLG_BOX) continue;
      WindowQuad(this, d, background_texture, (float)ex, (float)ey, (float)ew, (float)eh, 0.3f, 0.3f, 0.3f, 0.5f, e);
      const float lw = main_font.LenString(e->text);
      TkLine((float)ex, (float)(ey + eh), (float)(ex + ew), (float)(ey + eh), 0.75f, 0.75f, 0.75f);
      TkLine((float)ex, (float)ey, (float)ex, (float)(ey + eh), 0.75f, 0.75f, 0.75f);
      TkLine((float)(ex + ew), (float)ey, (float)(ex + ew), (float)(ey + eh), 0.75f, 0.75f, 0.75f);
      TkLine((float)ex, (float)ey, (float)ex + 24 * t, (float)ey, 0.75f, 0.75f, 0.75f);
      TkLine((float)ex + 40 * t + 0.8f * t * L * lw, (float)ey, (float)(ex + ew), (float)ey, 0.75f, 0.75f, 0.75f);
      const float rib = (float)(int)(0.8f * t * L * H + 1);
      const float rtop = (float)ey - 1 - t * L * H / 3;
      // The label ribbon: a point on the top edge, a band, a mirrored point.
      const float tip0 = (float)ex + 16 * t, side0 = (float)ex + 32 * t;
      const float tip1 = (float)ex + 24 * s + 16 * t + 0.8f * t * L * lw, side1 = tip1 - 16 * t;
      TkTexture(1023);
      TkTriangle(tip0, (float)ey, side0, rtop, side0, rtop + rib, 0, 0.3f, 0.3f, 1);
      if (side1 > side0) Plain(side0, rtop, side1 - side0, rib, 0, 0.3f, 0.3f, 1);
      TkTriangle(tip1, (float)ey, side1, rtop, side1, rtop + rib, 0, 0.3f, 0.3f, 1);
      main_font.AffString2((float)ex + 30 * t, rtop + (rib - 0.8f * t * L * H) / 2, e->text, 1, 1, 1, 0.8f * t * L);
    }

    if (TabKeys[256] && click_cooldown == 0) {
      focused_text = nullptr;
      TabKeys[256] = 0;
      click_cooldown = 25;
      d->selected = d->selected - 1 > 0 ? d->selected - 1 : 0;
    }
    if (TabKeys[257] && click_cooldown == 0) {
      focused_text = nullptr;
      TabKeys[257] = 0;
      click_cooldown = 25;
      d->selected = d->selected + 1 < n - 1 ? d->selected + 1 : n - 1;
    }

    const float pulse = 0.4f + 0.1f * sinf(caret_clock * 0.942477f);
    for (int i = 0; i < n; ++i) {
      DialogItem* e = list->children[i];
      if (!e) continue;
      api->SetParams(6, 1);
      const int ex = cx + e->pos.x, ey = cy + e->pos.y, ew = e->size.w, eh = e->size.h;
      const bool focused = focused_text == e;
      switch (e->kind) {
        case DLG_STATIC_TEXT:
        case DLG_CHECK:
        case DLG_BOX:
        case DLG_SLIDER:
        case DLG_FILE:
        case DLG_GAUGE:
          break;
        case DLG_TEXT: {
          api->SetParams(6, 104);
          const float g = focused ? pulse : 0.3f;
          const int fw = static_cast<bwTextCtrl*>(e)->multi_line ? ew - 16 : ew;
          WindowQuad(this, d, background_texture, (float)ex, (float)ey, (float)fw, (float)eh, g, g, g, 1, e);
          api->SetParams(6, 1);
          break;
        }
        case DLG_BUTTON:
          WindowQuad(this, d, secondary_texture, (float)ex, (float)ey, (float)ew, (float)eh, accent_colour.r,
                     accent_colour.g, accent_colour.b, 0.5f, e);
          break;
        default:
          WindowQuad(this, d, background_texture, (float)ex, (float)ey, (float)ew, (float)eh, 0, 0, 0, 0.4f, e);
          break;
      }
      const bool selected = i == d->selected;
      if (selected) {
        Plain((float)(ex - 2), (float)(ey - 2), (float)(ew + 4), (float)(eh + 4), 1, 0, 0, 0.25f);
        api->Flush();
      }
      // Selected activation: Space, or any press no earlier element took.
      bool activated = false;
      if (selected && active) {
        if (TabKeys[32] && click_cooldown == 0) {
          TabKeys[32] = 0;
          activated = true;
        } else if (Bouton[0] == 1) {
          activated = true;
        }
      }
      const float size = L * t;
      switch (e->kind) {
        case DLG_STATIC_TEXT:
          AffStringFormat((float)ex, (float)ey, e->text, (float)ew, (float)eh, size);
          break;
        case DLG_TEXT: {
          bwTextCtrl* tc = static_cast<bwTextCtrl*>(e);
          EditCursor((float)(ex + 4 + frame_relief), (float)(ey + 2 + frame_relief), tc, focused && pulse > 0.4f, size,
                     focused);
          QuadLine(ex, ey, ew, eh, 0.8f, 0.8f, 0.8f);
          if (selected && focused_text != e && (!keyboard_enabled || !focused_text)) focused_text = e;
          if (focused_text != e) {
            if (((active && Bouton[0] == 1 && Hit(ex, ey, ew, eh)) || activated) && !click_taken) TakeFocus(this, e);
          } else if (active && Bouton[0] == 1 && !Hit(ex, ey, ew, eh)) {
            focused_text = nullptr;
            result = e->id;
            if (!click_taken) {
              SetVoidAction();
              if (keyboard_enabled) keyboard_slide_speed = -0.05f;
            }
          }
          if (focused_text == e) {
            lift_target = (float)(e->pos.y + eh);
            result = e->id;
          }
          break;
        }
        case DLG_CHECK: {
          const float q = 18 * s;
          WindowQuad(this, d, background_texture, (float)ex, (float)ey + ((float)eh - q) / 2, q, q, 0, 0.5f, 0, 0.5f,
                     e);
          if (((active && Bouton[0] == 1 && Hit(ex, ey, eh, eh) && !click_taken) || activated)) {
            e->value = e->value ? 0 : 1;
            SetVoidAction();
            result = e->id;
          }
          const float in = 14 * s;
          if (e->value)
            Plain((float)ex + 2 * s, (float)ey + 2 * s + ((float)eh - q) / 2, in, in, 1, 0, 0, 0.5f);
          else
            Plain((float)ex + 2 * s, (float)ey + 2 * s + ((float)eh - q) / 2, in, in, 0, 0, 0, 0.5f);
          main_font.AffString2((float)ex + 24 * s, (float)ey, e->text, 1, 1, 1, 0.9f * t * L);
          break;
        }
        case DLG_BOX:
          break;
        case DLG_BITMAP: {
          bwBitmapButton* b = static_cast<bwBitmapButton*>(e);
          if (b->texture >= 0 && (b->changed || reloaded) && b->image && b->image->pixels) {
            b->changed = false;
            if (api->IsActiveTexture(b->texture)) api->FreeTexture(b->texture);
            api->CreateTexture(b->texture, b->image->size.w, b->image->size.h, (char*)b->image->pixels,
                               b->image->size.w, b->image->size.h, 1);
          }
          TkTexture(b->texture);
          TkQuad((float)ex, (float)ey, (float)ew, (float)eh, 0, 0, 1, 1, 1, 1, 1, 1);
          QuadLine(ex, ey, ew, eh, 1, 1, 1);
          break;
        }
        case DLG_BUTTON: {
          const bool over = Hit(ex, ey, ew, eh);
          main_font.AffString_c2((float)ex + (float)ew / 2, (float)ey + ((float)eh - H * L * t) / 2, e->text, 1, 1,
                                 over ? 0.5f : 1, size);
          if (active && Bouton[0] == 1 && over && !click_taken) {
            result = e->id;
            SetVoidAction();
            if (!keyboard_scripted) keyboard_slide_speed = -0.05f;
          } else if (activated) {
            result = e->id;
            SetVoidAction();
          }
          QuadLine(ex, ey, ew, eh, accent_colour.r * 0.3f + 0.5f, accent_colour.g * 0.3f + 0.5f,
                   accent_colour.b * 0.3f + 0.5f);
          break;
        }
        case DLG_SLIDER:
          SliderDraw((float)ex, (float)ey, static_cast<bwSlider*>(e), 0, 0);
          if (Hit(ex, ey, ew, eh)) result = e->id;
          break;
        case DLG_FILE: {
          const int r = DrawFileControl(this, d, static_cast<bwFileCtrl*>(e), ex, ey, press_elsewhere);
          if (r >= 0) result = r;
          break;
        }
        case DLG_LIST: {
          bwListBox* lb = static_cast<bwListBox*>(e);
          const float R = H * L * s;
          const int V = R > 0 ? (int)((float)eh / R) : 0;
          WindowQuad(this, d, background_texture, (float)ex, (float)ey, (float)ew, (float)eh, 0, 1, 1, 0.25f, e);
          TkTexture(background_texture);
          TkQuad((float)ex + (float)ew - 16 * s, (float)ey, 16 * s, (float)eh, 0, 0, 0.25f, 1, 0, 1, 1, 0.4f);
          QuadLine(ex, ey, ew, eh, 1, 1, 1);
          if (lb->first_row < 0) lb->first_row = 0;
          for (int k = 0; k < V && lb->first_row + k < lb->entry_count; ++k) {
            const int row = lb->first_row + k;
            const float ry = (float)ey + (float)k * R;
            const bool hovered = active && (float)ex + R < (float)xMouse && (float)xMouse < (float)(ex + ew - 16) &&
                                 ry < (float)yMouse && (float)yMouse < ry + R;
            const bool sel = lb->multi_select ? lb->entry_selected[row] != 0 : row == lb->selection;
            if (sel) Plain((float)ex + 1, ry, (float)ew, R, 1, 0.1f, 0, 0.35f);
            const char* shown = getStringCompletion(lb->entries[row] ? lb->entries[row] : "", size, ew - 16);
            main_font.AffString2((float)ex + 1, ry, shown, 1, hovered ? 0 : 1, hovered ? 0 : 1, size);
            if (hovered && Bouton[0] == 1 && double_click) {
              SetVoidAction();
              double_click = false;
              lb->selection = row;
              result = e->id;
            } else if (hovered && lb->multi_select && Bouton[0] == 1) {
              lb->entry_selected[row] = lb->entry_selected[row] ? 0 : 1;
              SetVoidAction();
            }
          }
          const int E = lb->entry_count - V;
          const int E1 = E > 1 ? E : 1;
          if (active && Bouton[0] == 1 && Hit(ex + ew - 16, ey + 1, 16, eh)) {
            SetVoidAction();
            int step = eh / (E1 + 1);
            if (step < 1) step = 1;  // more entries than pixels
            const int r = (yMouse - ey) / step;
            const int most = E > 0 ? E : 0;
            lb->first_row = r < most ? r : most;
          }
          if (lb->entry_count > 0) {
            const int th = (eh - 1) / E1;
            float off = (float)lb->first_row / (float)E1 * (float)(eh - 1 - th);
            if (off < 0) off = 0;
            Plain((float)ex + (float)ew - 16 * s, (float)ey + 1 + off, 15 * s, (float)th, 0, 0, 0, 0.6f);
          }
          break;
        }
        case DLG_GAUGE: {
          bwGauge* g = static_cast<bwGauge*>(e);
          Plain((float)ex, (float)ey, (float)ew, (float)eh, 0, 0, 0, 0.3f);
          long long pc = 100;
          float bar = (float)(ew - 6);
          if (g->range != 0) {
            pc = (long long)g->progress * 100 / g->range;
            bar = (float)((long long)g->progress * ew / g->range) - 6;
          }
          if (bar > 0) Plain((float)ex + 3, (float)ey + 3, bar, (float)(eh - 6), 0, 1, 0, 0.5f);
          char label[32];
          snprintf(label, sizeof label, "%lld%%", pc);
          main_font.AffString_c2((float)ex + (float)ew / 2, (float)ey + ((float)eh - H * size) / 2, label, 1, 1, 1,
                                 size);
          break;
        }
        default:
          break;
      }
    }
    api->Flush();
  }
  reloaded = false;
  return result;
}

void bwGraphicalInterface::DrawDialog(bwGenericProgressDialog* box) {
  if (!box) return;
  C3DAPIBASE* api = ToolkitApi();
  const float H = (float)main_font.bitmapHeight, L = line_scale, P = box->text_scale;
  api->SetParams(9, 20);
  api->SetViewport(0, (int)(H * L * (float)menubar_shown), screen_width, screen_height);
  const float T = H * P * L;
  const float x = (float)box->x, y = (float)box->y, w = (float)box->w, h = (float)box->h;
  TkTexture(background_texture);
  TkQuad(x, y, w, T, 0, 0, 1, 0.2f, highlight_colour.r, highlight_colour.g, highlight_colour.b, 0.65f);
  TkQuad(x, y + T, w, h, 0, 0, 1, 1, dialog_colour.r, dialog_colour.g, dialog_colour.b, 0.9f);
  if (frame_lines) QuadLine(box->x, box->y, box->w, (int)(T + h), 0.75f, 0.75f, 0.75f);
  main_font.AffString_c2(x + (w - 16) / 2 + 8, y, box->title, 1, 1, 1, P * L);
  const float bx = x + 0.1f * w, by = y + T + 0.3f * h, bw = 0.8f * w, bh = 0.4f * h;
  Plain(bx, by, bw, bh, 0, 0, 0, 0.3f);
  const float done = box->total != 0 ? (float)box->done / (float)box->total : 0;
  if (bw * done - 6 > 0) Plain(bx + 3, by + 3, bw * done - 6, bh - 6, 0, 1, 0, 0.5f);
  char pc[32];
  snprintf(pc, sizeof pc, "%lld%%", box->total != 0 ? (long long)box->done * 100 / box->total : 0LL);
  main_font.AffString_c2(bx + bw / 2, by + (bh - H * P * L) / 2, pc, 1, 1, 1, P * L);
  main_font.AffString_c2(x + w / 2, y + T + 0.05f * h, box->message, 1, 1, 1, P * L);
  main_font.AffString_c2(x + w / 2, by + bh + 0.05f * h, box->message2, 1, 1, 1, P * L);
  api->Flush();
  api->SetViewport(0, 0, screen_width, screen_height);
}
