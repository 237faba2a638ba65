// Script menus: menu bars and popups drawn, paged and clicked in the view, their
// flat form for the native context menu, the toolbar with its icon strip, and
// the list of font files that scripts put into menus.
#include <dirent.h>  // Required for: opendir(), readdir(), closedir()
#include <math.h>    // Required for: sinf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strlen(), strstr(), strdup()

#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "editor/toolkit/toolkit.h"
#include "render/api.h"

// Menus may name each other as sub-menus, even in a loop: walks stop this deep,
// each walk visits a menu once, and one drawing draws at most this many menus.
enum { MENU_DEPTH = 16, MENU_WALK = 1024, MENU_DRAWS = 32 };

Item::~Item() { free(text); }

namespace {

// The menus one walk has been through.
struct Visited {
  const bwMenu* seen[MENU_WALK];
  int count = 0;
  // True the first time a menu is offered; false again, or when the walk is full.
  bool First(const bwMenu* m) {
    for (int i = 0; i < count; ++i)
      if (seen[i] == m) return false;
    if (count >= MENU_WALK) return false;
    seen[count++] = m;
    return true;
  }
};

}  // namespace

static void EnableIn(bwMenu* m, int id, bool on, Visited* v) {
  if (!v->First(m)) return;
  for (int i = 0; i < m->count; ++i) {
    Item& it = m->items[i];
    if (it.id == id)
      it.enabled = on;
    else if (it.submenu)
      EnableIn(it.submenu, id, on, v);
  }
}

void bwMenu::Enable(int id, bool on) {
  Visited v;
  EnableIn(this, id, on, &v);
}

int bwMenu::Append(int id, const char* label, bool enable) {
  if (count < 0 || count >= MENU_MAX_ITEMS) return -1;
  char* copy = strdup(label ? label : "");
  if (!copy) return -1;
  Item& it = items[count];
  free(it.text);
  it.text = copy;
  it.id = id;
  it.submenu = nullptr;
  it.enabled = true;
  const int index = count++;
  Enable(id, enable);
  return index;
}

int bwMenu::AppendSubMenu(bwMenu* sub, const char* label) {
  if (count < 0 || count >= MENU_MAX_ITEMS) return -1;
  char* copy = strdup(label ? label : "");
  if (!copy) return -1;
  Item& it = items[count];
  free(it.text);
  it.text = copy;
  it.id = -1;
  it.submenu = sub;
  it.enabled = true;
  return count++;
}

// ---------------------------------------------------------------------------
// Opening and closing

static void CloseTree(bwMenu* m, bool reset_page, Visited* v) {
  if (!m || !v->First(m)) return;
  m->shown = false;
  if (reset_page) m->first_visible = 0;
  for (int i = 0; i < m->count; ++i) CloseTree(m->items[i].submenu, reset_page, v);
}

static void CloseTree(bwMenu* m, bool reset_page) {
  Visited v;
  CloseTree(m, reset_page, &v);
}

void bwGraphicalInterface::InitMenu(bwMenu* menu) { CloseTree(menu, false); }
void bwGraphicalInterface::ResetMenu(bwMenu* menu) { CloseTree(menu, false); }

void bwGraphicalInterface::HideMenu(bwMenu* menu) {
  popup_shown = false;
  CloseTree(menu, true);
}

void bwGraphicalInterface::SetColorMenuPopup() { submenu_text_colour = {1, 1, 1, 1}; }
void SetColorMenuPopup() { GI.SetColorMenuPopup(); }

static float TextWidth(bwGraphicalInterface* gi, const char* text) {
  return gi->main_font.LenString(text ? text : "") * gi->text_scale;
}

char* bwGraphicalInterface::ssGray(const char* text, int width) {
  CopyCut(gray_buffer, sizeof gray_buffer, text ? text : "");
  const float under = TextWidth(this, "_");
  size_t n = strlen(gray_buffer);
  while (n + 1 < sizeof gray_buffer && TextWidth(this, gray_buffer) + 16 + under < (float)width) {
    gray_buffer[n++] = '_';
    gray_buffer[n] = 0;
  }
  return gray_buffer;
}

int bwGraphicalInterface::WidthMenu(bwMenu* menu) {
  int w = 0;
  for (int i = 0; i < menu->count; ++i)
    if (menu->items[i].enabled) {
      const int v = (int)(TextWidth(this, menu->items[i].text) + 20);
      if (v > w) w = v;
    }
  for (int i = 0; i < menu->count; ++i)
    if (!menu->items[i].enabled) {
      const int v = (int)(TextWidth(this, ssGray(menu->items[i].text, w)) + 20);
      if (v > w) w = v;
    }
  if (w < screen_width / 8) w = screen_width / 8;
  return w;
}

int bwGraphicalInterface::HeightMenu(bwMenu* menu) {
  return menu->count * (4 + (int)((float)main_font.bitmapHeight * line_scale));
}

void bwGraphicalInterface::InitMenuContextual(bwMenu* menu) {
  const int W = screen_width, H = screen_height;
  menu->opens_left = false;
  int x = xMouse;
  const int width = WidthMenu(menu);
  if (xMouse + width > W) {
    menu->opens_left = true;
    x = W - width;
  }
  context_x = x;
  const int p = 4 + (int)((float)main_font.bitmapHeight * line_scale);
  const int total = menu->count * p;
  int y = yMouse;
  if (y + total > H) {
    const int over = y + total - H;
    if (over <= H / 4)
      y = H - total;
    else
      y = y - H / 4;
    const float h = (float)main_font.bitmapHeight * text_scale;
    const int floor_y = (int)((float)menubar_shown * (h + 16) + (float)toolbar_shown * 24);
    if (y < floor_y) y = floor_y;
  }
  context_y = y;
  menu->first_visible = 0;
  menu->shown = true;
  InitMenu(menu);
  menu->shown = true;
}

// ---------------------------------------------------------------------------
// Drawing

static bool Inside(const int32_t* b) { return b[0] < xMouse && xMouse < b[2] && b[1] < yMouse && yMouse < b[3]; }

// An open sub-menu of this menu that has an open sub-menu of its own.
static bool SecondLevelOpen(bwMenu* m) {
  for (int i = 0; i < m->count; ++i) {
    bwMenu* s = m->items[i].submenu;
    if (!s || !s->shown || s->count <= 0) continue;
    for (int k = 0; k < s->count; ++k)
      if (s->items[k].submenu && s->items[k].submenu->shown) return true;
  }
  return false;
}

static int DrawMenuAt(bwGraphicalInterface* gi, int x, int y, bwMenu* menu, int depth);

static int DrawBar(bwGraphicalInterface* gi, int x, int y, bwMenu* menu, bool blocked, int depth) {
  const float h = (float)gi->main_font.bitmapHeight * gi->text_scale;
  const int W = gi->screen_width;
  gi->bounds[0] = gi->bounds[1] = 10000;
  gi->bounds[2] = gi->bounds[3] = -10000;
  gi->menubar_height = (int)h;
  int pen = x;
  TkTexture(gi->background_texture);
  const CRGBA& c = gi->menu_colour;
  for (int i = 0; i < menu->count; ++i) {
    Item& it = menu->items[i];
    const int w = (int)(TextWidth(gi, it.text) + 8);
    float alpha = 0.75f;
    if (pen < xMouse && xMouse < pen + w && yMouse > y) alpha = yMouse < (int)(y + h + 2) ? 0.9f : 0.75f;
    if (it.submenu && it.submenu->shown) alpha = 0.9f;
    gi->Quad((float)pen, (float)y, (float)w, h, 0, 0, 0, 0, c.r, c.g, c.b, alpha);
    if (alpha < 0.8f)
      gi->AffString((float)(pen + 4), (float)y, it.text, 1, 1, 1);
    else
      gi->AffString((float)(pen + 4), (float)y, it.text, 1, 1, 0.5f);
    it.item_x = pen, it.item_y = y, it.item_w = w, it.item_bottom = (int)(h + (float)y);
    pen += w;
  }
  gi->PollArrayStr();
  TkTexture(gi->background_texture);
  gi->Quad((float)pen, (float)y, (float)(W - pen), h, 0, 0, 0, 0, c.r, c.g, c.b, 0.75f);
  int over = Inside(gi->bounds) ? 1 : 0;
  pen = x;
  for (int i = 0; i < menu->count; ++i) {
    Item& it = menu->items[i];
    const int w = (int)(TextWidth(gi, it.text) + 8);
    const bool clicked = pen < xMouse && xMouse < pen + w && y < yMouse && yMouse < (int)(h + (float)y) &&
                         !blocked && Bouton[0] == 1;
    if (it.submenu) {
      bwMenu* sub = it.submenu;
      if (clicked) {
        const bool was = sub->shown;
        gi->ResetMenu(menu);
        menu->shown = true;
        if (!was) sub->shown = true;
        gi->ConsumeClick();
      }
      over += DrawMenuAt(gi, pen, (int)(h + (float)y), sub, depth + 1);
    } else if (clicked) {
      gi->chosen_id = it.id;
    }
    pen += w;
  }
  return over > 0 ? 1 : 0;
}

static int DrawPopup(bwGraphicalInterface* gi, int x, int y, bwMenu* menu, bool blocked, int depth) {
  if (!menu->shown) return 0;
  gi->popup_shown = true;
  C3DAPIBASE* api = ToolkitApi();
  const int W = gi->screen_width, H = gi->screen_height;
  const float h = (float)gi->main_font.bitmapHeight * gi->text_scale;
  const CRGBA& c = gi->menu_colour;
  const int width = gi->WidthMenu(menu);
  if (x + width > W) x = W - width;
  const int pitch = 4 + (int)h;
  const int total = menu->count * pitch;
  gi->bounds[0] = gi->bounds[1] = 10000;
  gi->bounds[2] = gi->bounds[3] = -10000;
  if (y + total > H) {
    y = H - total;
    if (y < 8) y = 8;
  }

  bool took = false;  // a click was taken in this call
  int rows = menu->count, start = 0, end = menu->count;
  int r = y;
  if (y + total > H) {
    rows = (int)((float)(H - y) / (h + 4));
    if (menu->first_visible > 0) {
      const bool hovered = x < xMouse && xMouse < x + width && y < yMouse && yMouse < (int)((float)y + 4 + h);
      if (hovered && Bouton[0] == 1 && !blocked) {
        menu->first_visible = menu->first_visible > 0 ? menu->first_visible - 1 : 0;
        gi->ConsumeClick();
      }
      TkTexture(gi->background_texture);
      gi->Quad((float)x, (float)r, (float)width, (float)(int)(h + 4), 0, 0, 0, 0, c.r, c.g, c.b,
               hovered ? 0.9f : 0.75f);
      if (hovered)
        gi->main_font.AffString_c2((float)(x + width / 2 + 4), (float)(r + 2), "<<<", 0.8f, 0.5f, 0.2f, gi->text_scale);
      else
        gi->main_font.AffString_c2((float)(x + width / 2 + 4), (float)(r + 2), "<<<", 0.5f, 0.5f, 0.2f, gi->text_scale);
      if (hovered) took = true;
      r += pitch;
      --rows;
    }
    if (rows < 1) rows = 1;
    if (menu->first_visible > menu->count - 1) menu->first_visible = menu->count > 0 ? menu->count - 1 : 0;
    start = menu->first_visible;
    end = start + rows;
    if (end < menu->count) --end;
    if (end > menu->count) end = menu->count;
    if (end < start) end = start;
  }
  const int first_row = r;

  for (int i = start; i < end; ++i) {
    Item& it = menu->items[i];
    bwMenu* sub = it.submenu;
    const bool hovered = x < xMouse && xMouse < x + width && r < yMouse && yMouse < (int)((float)r + 4 + h);
    float alpha = hovered && it.enabled ? 0.9f : 0.75f;
    if (hovered && Bouton[0] == 1 && !blocked && !took) {
      took = true;
      if (!sub) {
        gi->InitMenu(menu);
        menu->shown = true;
        gi->chosen_id = it.id;
      } else {
        const bool was = sub->shown;
        gi->InitMenu(menu);
        menu->shown = true;
        if (!was) sub->shown = true;
      }
      gi->ConsumeClick();
    }
    CRGBA tc = {1, 1, 1, 1};
    if (sub) {
      if (sub->shown) alpha = 0.9f;
      TkTexture(1023);
      gi->Quad((float)x, (float)r, (float)width, (float)(int)(h + 4), 0, 0, 0, 0, col_popup.r, col_popup.g, col_popup.b,
               alpha);
      tc = gi->submenu_text_colour;
    } else {
      TkTexture(gi->background_texture);
      gi->Quad((float)x, (float)r, (float)width, (float)(int)(h + 4), 0, 0, 0, 0, c.r, c.g, c.b, alpha);
    }
    if (it.enabled)
      gi->AffString((float)(x + 8), (float)(r + 2), it.text, tc.r, tc.g, alpha > 0.8f ? tc.b * 0.6f : tc.b);
    else
      gi->AffString((float)(x + 8), (float)(r + 2), gi->ssGray(it.text, width), tc.r * 0.4f, tc.g * 0.4f,
                    tc.b * 0.4f);
    if (sub) gi->AffString((float)x + (float)width + 3 - h, (float)(r + 2), ">", 1, 1, 1);
    it.item_x = x, it.item_y = r, it.item_w = (int)(TextWidth(gi, it.text) + 8), it.item_bottom = (int)(h + (float)r);
    r = (int)((float)r + 4 + h);
  }
  gi->PollArrayStr();
  api->Flush();

  if (end < menu->count) {
    bool any_open = false;
    for (int i = 0; i < menu->count; ++i)
      if (menu->items[i].submenu && menu->items[i].submenu->shown) any_open = true;
    const bool hovered =
        !any_open && x < xMouse && xMouse < x + width && r < yMouse && yMouse < (int)((float)r + 4 + h);
    if (hovered && Bouton[0] == 1 && !blocked && !took) {
      took = true;
      gi->ConsumeClick();
      int f = menu->first_visible + 1;
      if (f > menu->count - rows) f = menu->count - rows;
      menu->first_visible = f < 0 ? 0 : f;
    }
    TkTexture(gi->background_texture);
    gi->Quad((float)x, (float)r, (float)width, (float)(int)(h + 4), 0, 0, 0, 0, c.r, c.g, c.b, hovered ? 0.7f : 0.5f);
    if (hovered)
      gi->main_font.AffString_c2((float)(x + width / 2 + 4), (float)(r + 2), ">>>", 0.8f, 0.5f, 0.2f, gi->text_scale);
    else
      gi->main_font.AffString_c2((float)(x + width / 2 + 4), (float)(r + 2), ">>>", 0.5f, 0.5f, 0.2f, gi->text_scale);
  }

  const int32_t b[4] = {gi->bounds[0], gi->bounds[1], gi->bounds[2], gi->bounds[3]};
  TkTexture(1023);
  TkLine((float)b[0], (float)b[1], (float)b[2], (float)b[1], 0.65f, 0.65f, 0.65f);
  TkLine((float)b[0], (float)b[3], (float)b[2], (float)b[3], 0.65f, 0.65f, 0.65f);
  TkLine((float)b[0], (float)b[1], (float)b[0], (float)b[3], 0.65f, 0.65f, 0.65f);
  TkLine((float)b[2], (float)b[1], (float)b[2], (float)b[3], 0.65f, 0.65f, 0.65f);
  int over = Inside(b) ? 1 : 0;

  int rt = first_row;
  for (int i = start; i < end; ++i) {
    bwMenu* sub = menu->items[i].submenu;
    if (sub) {
      const int ws = gi->WidthMenu(sub);
      if (x + width + ws > W || menu->opens_left) {
        sub->opens_left = true;
        over += DrawMenuAt(gi, x - ws, rt, sub, depth + 1);
      } else {
        sub->opens_left = false;
        over += DrawMenuAt(gi, x + width, rt, sub, depth + 1);
      }
    }
    rt += pitch;
  }

  if (Inside(b) && WHEEL_VALUE != 0) {
    int f = menu->first_visible;
    if (WHEEL_VALUE > 0) {
      f = f + 1 < menu->count - rows ? f + 1 : menu->count - rows;
    } else {
      f = f - 1;
    }
    menu->first_visible = f < 0 ? 0 : f;
    WHEEL_VALUE = 0;
  }
  return over > 0 ? 1 : 0;
}

static int menu_draws = 0;  // menus drawn by the current top-level call

static int DrawMenuAt(bwGraphicalInterface* gi, int x, int y, bwMenu* menu, int depth) {
  if (depth == 0) menu_draws = 0;
  if (!menu || depth > MENU_DEPTH || ++menu_draws > MENU_DRAWS) return 0;
  C3DAPIBASE* api = ToolkitApi();
  api->SetParams(9, 20);
  api->SetViewport(0, 0, gi->screen_width, gi->screen_height);
  api->SetParams(6, 1);
  gi->interaction_blocked = SecondLevelOpen(menu);
  const bool blocked = gi->interaction_blocked;
  if (menu->kind != 0) return DrawBar(gi, x, y, menu, blocked, depth);
  return DrawPopup(gi, x, y, menu, blocked, depth);
}

int bwGraphicalInterface::DrawMenu(int x, int y, bwMenu* menu) { return DrawMenuAt(this, x, y, menu, 0); }

// ---------------------------------------------------------------------------
// Flat form for the native context menu

ContextMenuEntry ContextMenuTmpItems[CONTEXT_MENU_MAX];
int nContextMenuTmpItems = 0;
int id_grayed = 0;

int addItemCMTI(uint8_t kind, int id, const char* text, int grayed, int opens) {
  // The last place is kept for the closing entry.
  const int limit = kind == 2 ? CONTEXT_MENU_MAX : CONTEXT_MENU_MAX - 1;
  if (nContextMenuTmpItems < 0 || nContextMenuTmpItems >= limit) return -1;
  ContextMenuEntry& e = ContextMenuTmpItems[nContextMenuTmpItems++];
  e.id = grayed ? 15000 + id_grayed++ : 20000 + id;
  CopyCut(e.text, sizeof e.text, text ? text : "");
  e.kind = kind;
  e.grayed = (uint8_t)(grayed ? 1 : 0);
  e.opens_submenu = (uint8_t)(opens ? 1 : 0);
  return 0;
}

static int Flatten(bwMenu* menu, int depth) {
  if (!menu || depth > MENU_DEPTH) return -1;
  int result = 0;
  for (int i = 0; i < menu->count; ++i) {
    if (nContextMenuTmpItems >= CONTEXT_MENU_MAX - 1) return -1;  // full: the rest is dropped
    const Item& it = menu->items[i];
    if (it.submenu) {
      result |= addItemCMTI(0, id_grayed++, it.text, 0, 1);
      result |= Flatten(it.submenu, depth + 1);
      result |= addItemCMTI(1, id_grayed++, "", 0, 1);
    } else if (it.enabled) {
      result |= addItemCMTI(0, it.id, it.text, 0, 0);
    } else {
      result |= addItemCMTI(0, 0, it.text, 1, 0);
    }
  }
  return result;
}

int recProcessContextMenu(bwMenu* menu) { return Flatten(menu, 0); }

int DrawNewContextMenu(bwMenu* menu) {
  id_grayed = 0;
  nContextMenuTmpItems = 0;
  recProcessContextMenu(menu);
  addItemCMTI(2, id_grayed++, "", 0, 0);
  return nContextMenuTmpItems;
}

// ---------------------------------------------------------------------------
// Toolbar

int bwToolbar::SetTool(int id, int style) {
  if (count < 0 || count >= TOOLBAR_MAX_BUTTONS || neventstoolbar >= EVENT_TABLE_SIZE) return -1;
  const int n = count;
  bwBitmapButton& b = toolButtons[n];
  b.id = id;
  b.pos = {n * cell_w, n * cell_h};
  b.size = {cell_w, cell_h};
  b.enabled = 1;
  b.toggled = 0;
  b.press = 0;
  const float sw = strip_w > 0 ? (float)strip_w : 1.0f;
  if (style != 0) {
    b.toggle = 1;
    b.u_min = ((float)(n * tile_w) + 0.2f) / sw;
    b.v_min = 0.02f;
    b.u_max = ((float)((n + 1) * tile_w) - 0.2f) / sw;
    b.v_max = 0.98f;
  } else {
    b.toggle = 0;
    b.u_min = (float)(n * tile_w) / sw;
    b.v_min = 0;
    b.u_max = (float)((n + 1) * tile_w) / sw;
    b.v_max = 1;
  }
  EventAppend(eventstoolbar, &neventstoolbar, -666, id, nullptr);
  return count++;
}

int bwGraphicalInterface::DrawToolbar(bwToolbar* tb, float scale) {
  C3DAPIBASE* api = ToolkitApi();
  api->SetParams(9, 20);
  api->SetViewport(0, 0, screen_width, screen_height);
  api->SetParams(6, 1);
  const float W = (float)screen_width;
  const int n = tb->count > 0 ? tb->count : 1;
  const float k = W / (float)(((int)(20 * scale) + 10) * n);
  const float icon = (float)(int)(20 * scale) * k;
  const float h = (float)main_font.bitmapHeight * text_scale;
  toolbar_height = (int)h;
  const float y0 = (float)main_font.bitmapHeight * (float)menubar_shown * text_scale;

  TkTexture(959);
  const float sh = (float)((int)icon + 8);
  TkQuad(0, y0, 8, sh, 0, 0, 0.2f, 1, 1, 1, 1, 1);
  TkQuad(8, y0, W - 16, sh, 0.2f, 0, 0.8f, 1, 1, 1, 1, 1);
  TkQuad(W - 8, y0, 8, sh, 0.8f, 0, 1, 1, 1, 1, 1, 1);

  int result = -1;
  float x = 0;
  const float side = (float)(int)icon;
  tb->drawn_count = 0;
  for (int i = 0; i < tb->count && i < TOOLBAR_MAX_BUTTONS; ++i) {
    bwBitmapButton& b = tb->toolButtons[i];
    const int e = (int)(8 * k) + (int)icon;
    int32_t* place = tb->drawn[tb->drawn_count++];
    place[0] = (int32_t)x, place[1] = (int32_t)y0, place[2] = e, place[3] = e;
    const bool hovered =
        x < (float)xMouse && xMouse < (int)(x + (float)e) && (int)y0 < yMouse && yMouse < (int)(y0 + (float)e);
    const float hover = hovered ? 0.15f : 0;
    if (b.press > 0) {
      b.press -= 0.1f;
      if (b.press < 0) b.press = 0;
    }
    if (b.enabled == 1 && b.press <= 0.001f) {
      const float frame = (float)((int)icon + (int)(8 * k));
      TkTexture(959);
      if (b.toggled)
        TkQuad(x, y0, frame, frame, 0, 0, 1, 1, 0.8f, 0.9f - hover, 1 - hover, 1);
      else if (hovered)
        TkQuad(x, y0, frame, frame, 1, 1, 0, 0, 1, 0.85f, 0.85f, 1);
    }
    TkTexture(b.enabled == 1 ? tb->texture_base : tb->texture_base + 1);
    if (b.press > 0.001f) {
      const float s = sinf(b.press * 3.14159265f);
      TkQuad(x + 3 - 5 * s, y0 - 5 * s, side + 10 * s, side + 10 * s, b.u_min, b.v_min, b.u_max, b.v_max, 1, 1, 1, 1);
    } else if (b.toggled) {
      TkQuad(x + 5, y0 + 3, side, side, b.u_min, b.v_min, b.u_max, b.v_max, 1, 1, 1, 1);
    } else {
      TkQuad(x + 3, y0 + 3, side, side, b.u_min, b.v_min, b.u_max, b.v_max, 0.9f, 0.9f, 0.9f, 1);
    }
    if (b.enabled == 1 && hovered && Bouton[0] == 1 && !interaction_blocked) {
      ConsumeClick();
      result = b.id;
      if (b.toggle)
        b.toggled = b.toggled ? 0 : 1;
      else
        b.press = 1;
    }
    x += side + 10 * k;
  }
  api->SetParams(6, 0);
  return result;
}

unsigned char* GrayToAlpha(unsigned char* rgba, int w, int h) {
  if (!rgba || w <= 0 || h <= 0 || (long long)w * h > (1LL << 28)) return nullptr;
  const size_t n = (size_t)w * (size_t)h;
  unsigned char* out = (unsigned char*)malloc(n * 4);
  if (!out) return nullptr;
  for (size_t i = 0; i < n; ++i) {
    unsigned char* p = rgba + i * 4;
    const unsigned char a = p[0] == 192 && p[1] == 192 && p[2] == 192 ? 0 : 255;
    p[3] = a;
    out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = 128;
    out[i * 4 + 3] = a;
  }
  return out;
}

void UpdateBitmap(bwBitmapButton* button, const unsigned char* src, int sw, int sh) {
  if (!button || !button->image || !button->image->pixels || !src || sw <= 0 || sh <= 0) return;
  const int w = button->image->size.w, h = button->image->size.h;
  unsigned char* dst = button->image->pixels;
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      const int sx = (int)((long long)j * sw / w), sy = (int)((long long)i * sh / h);
      memcpy(dst + ((size_t)i * w + j) * 4, src + ((size_t)sy * sw + sx) * 4, 4);
    }
  button->changed = true;
}

// ---------------------------------------------------------------------------
// Font list

char* fontfiles[65536];
int nfontfiles = 0;
char dirfontfiles[4096];

int ReadFontsFiles() {
  for (int i = 0; i < nfontfiles; ++i) {
    free(fontfiles[i]);
    fontfiles[i] = nullptr;
  }
  nfontfiles = 0;
  EDIT_HOOKS.GetDirectoryFonts(dirfontfiles, sizeof dirfontfiles);
  // Listed by its path: the process's working folder stays as it is.
  DIR* dir = opendir(dirfontfiles);
  if (!dir) return 0;
  while (struct dirent* e = readdir(dir)) {
    if (!strstr(e->d_name, ".ttf")) continue;
    if (nfontfiles >= 65536) break;
    char* copy = strdup(e->d_name);
    if (!copy) break;
    fontfiles[nfontfiles++] = copy;
  }
  closedir(dir);
  return nfontfiles;
}

bool alphabet(const char* c, char first, char last) {
  const int v = (unsigned char)*c;
  return (v >= first && v <= last) || (v >= first + 32 && v <= last + 32);
}
