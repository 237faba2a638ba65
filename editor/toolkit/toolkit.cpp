// The toolkit state: set-up for a screen, the fonts and built-in pictures, the
// per-frame clocks, the windowing tables and the frame that draws the scripts'
// menus, toolbar and dialogs and runs the script functions of their events.
#include "editor/toolkit/toolkit.h"

#include <ctype.h>   // Required for: toupper()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strcpy(), strcmp(), strrchr()

#include <algorithm>  // Required for: std::sort()

#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "editor/toolkit/fontgen.h"
#include "foundation/globals.h"
#include "render/api.h"
#include "script/program.h"

bwGraphicalInterface GI;
CRGBA col_popup = {0.13f, 0.13f, 0.13f, 1};

const float inchs[122] = {
    5,  5,  6,  6,  6,  6,  7,  7,  8,  8.5f, 9,  9,  9.5f, 10, 10, 10.5f, 11, 11, 11, 12, 12, 12, 13, 13, 13,
    13, 14, 14, 14, 14, 15, 15, 15, 15, 16,   16, 16, 16,   16, 17, 17,    17, 17, 17, 17, 18, 18, 18, 18, 18,
    18, 18, 19, 19, 19, 19, 19, 19, 19, 20,   20, 20, 20,   20, 20, 20,    20, 20, 20, 20, 20, 20, 20, 20, 20,
    20, 20, 20, 21, 21, 21, 21, 21, 21, 21,   21, 21, 21,   21, 21, 21,    21, 21, 21, 21, 21, 21, 21, 21, 21,
    21, 21, 21, 22, 22, 22, 22, 22, 22, 22,   22, 22, 22,   22, 22, 22,    22, 22, 22, 22, 22, 22,
};

float InchsFor(float dpi) {
  if (!(dpi >= 0)) return inchs[0];
  if (dpi >= 122) return 23;
  return inchs[(int)dpi];
}

bwMenu* windowing_menus[WINDOWING_SLOTS];
bwMenu* windowing_menubars[WINDOWING_SLOTS];
bwDialog* windowing_dialogs[WINDOWING_SLOTS];
bwToolbar toolbar;
EventRecord events[EVENT_TABLE_SIZE];
int nevents = 0;
EventRecord eventsmenus[EVENT_TABLE_SIZE];
int neventsmenus = 0;
EventRecord eventsmenusctxt[EVENT_TABLE_SIZE];
int neventsmenusctxt = 0;
EventRecord eventstoolbar[EVENT_TABLE_SIZE];
int neventstoolbar = 0;
Fonction* toolbarfn = nullptr;
int CONTEXTUAL = -1, SCENEMODULEACT = -1;  // EVENT_ID and EVENT_SUB live with the script registry
int ACTUALLYMOVINGDIALOG = 0;
int EVENT_SLOT = -1;
bwDialog* killDialogVar = nullptr;
int32_t BITMAP_VIEWER_TEXTURE_NT[2048];
bwDialog* DIALOGS[DIALOG_REGISTRY_SIZE];
int nDIALOGS = 0;
void (*CreateDialogCHook)(bwDialog* dialog) = nullptr;

// ---------------------------------------------------------------------------
// Drawing helpers

static int current_texture = 1023;

C3DAPIBASE* ToolkitApi() {
  if (GI.main_font.api) return GI.main_font.api;
  if (TheClass3DAPI) return TheClass3DAPI;
  return &Render;
}

void TkTexture(int slot) {
  current_texture = slot;
  ToolkitApi()->SetTexture(slot);
}

void TkQuad(float x, float y, float w, float h, float s1, float t1, float s2, float t2, float r, float g, float b,
            float a) {
  ToolkitApi()->Quad(x, y, w, h, s1, t1, s2, t2, r, g, b, a);
  NotifyEditQuad(x, y, w, h, current_texture, r, g, b, a);
}

void TkLine(float x0, float y0, float x1, float y1, float r, float g, float b) {
  ToolkitApi()->Line(x0, y0, x1, y1, r, g, b);
}

void TkTriangle(float x0, float y0, float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  // Triangles are drawn by the full interface object only.
  C3DAPIBASE* api = ToolkitApi();
  if (api != TheClass3DAPI && api != &Render) return;
  static_cast<C3DAPI*>(api)->TriMC(x0, y0, x1, y1, x2, y2, 0, 0, 0, 0, 0, 0, r, g, b, a);
}

// ---------------------------------------------------------------------------
// Built-in pictures, drawn here: a skin, a key cap, file-type pages, a file and
// a folder.

namespace {

struct Picture {
  unsigned char px[96 * 96 * 4];
  int w, h;
  bool made;
};
Picture pictures[11];

void Put(Picture& p, int x, int y, int r, int g, int b, int a) {
  unsigned char* o = p.px + ((size_t)y * p.w + x) * 4;
  o[0] = (unsigned char)r, o[1] = (unsigned char)g, o[2] = (unsigned char)b, o[3] = (unsigned char)a;
}

void MakePicture(int slot, Picture& p) {
  memset(p.px, 0, sizeof p.px);
  if (slot == 959) {
    p.w = p.h = 20;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool edge = x == 0 || y == 0 || x == 19 || y == 19;
        const int v = 150 + y * 4;
        Put(p, x, y, edge ? 60 : v, edge ? 60 : v, edge ? 70 : v + 10, 255);
      }
  } else if (slot == 960) {
    p.w = p.h = 96;
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) {
        const bool edge = x < 4 || y < 4 || x >= 92 || y >= 92;
        const int v = 235 - y / 4;
        Put(p, x, y, edge ? 90 : v, edge ? 90 : v, edge ? 90 : v, edge ? 200 : 255);
      }
  } else {
    p.w = p.h = 16;
    static const int tint[9][3] = {{80, 160, 255},  {255, 200, 60}, {120, 220, 120}, {200, 200, 200}, {255, 120, 200},
                                   {180, 120, 255}, {255, 140, 60}, {240, 240, 240}, {230, 190, 80}};
    const int* c = tint[slot - 961];
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        bool in;
        if (slot == 969)
          in = (y >= 4 && y <= 13 && x >= 1 && x <= 14) || (y == 3 && x >= 1 && x <= 6);
        else
          in = x >= 3 && x <= 12 && y >= 1 && y <= 14 && !(x > 9 && y < 4 && x - 9 > y - 1);
        if (!in) continue;
        const bool edge =
            slot == 969 ? (y == 3 || y == 13 || x == 1 || x == 14) : (x == 3 || x == 12 || y == 1 || y == 14);
        Put(p, x, y, edge ? c[0] / 2 : c[0], edge ? c[1] / 2 : c[1], edge ? c[2] / 2 : c[2], 255);
      }
  }
  p.made = true;
}

}  // namespace

const unsigned char* ToolkitPicture(int slot, int* w, int* h) {
  if (slot < 959 || slot > 969) return nullptr;
  Picture& p = pictures[slot - 959];
  if (!p.made) MakePicture(slot, p);
  *w = p.w, *h = p.h;
  return p.px;
}

// ---------------------------------------------------------------------------
// Set-up

// Generates one font of the toolkit; the strip goes to the font (which frees it).
static void MakeFont(Fonte* f, const char* path, unsigned body, int size, int bold, int outline, int shadow,
                     int strength, int base, float space) {
  f->SetAPI(ToolkitApi());
  CFont2DGenerator gen;
  gen.init();
  gen.setParams(1, body);
  gen.setParams(8, 0x323232);
  gen.setParams(2, (unsigned)size);
  gen.setParams(11, (unsigned)bold);
  gen.setParams(5, (unsigned)outline);
  gen.setParams(6, (unsigned)shadow | ((unsigned)shadow << 16));
  gen.setParams(13, (unsigned)strength);
  unsigned char* strip = gen.load(path) ? gen.generate() : nullptr;
  const int w = gen.imageWidth, h = gen.imageHeight;
  gen.Free();
  if (strip)
    f->MemLoad(strip, w, h, nullptr, base);
  else
    f->MemLoad(nullptr, 0, 0, nullptr, base);
  f->SetEspace(space);
  f->SetEspacement(0);
}

// Underscores join into a line: the glyph narrows to 8 pixels about its centre.
static void NarrowUnderscore(Fonte* f) {
  if (f->lastPage < 0) return;  // an empty font
  FonteGlyph& g = f->glyphs[f->RechercheCarac('_')];
  const int old = g.width;
  g.width = 8;
  g.pageX += (old - 8) / 2;
}

static void Metrics(bwGraphicalInterface* gi) {
  const float H = (float)gi->screen_height;
  const float k = InchsFor(gi->dpi);
  const float scale = gi->desktop_scale;
  gi->keyboard_height = (int)(2.52f * H / (k * scale));
  gi->text_scale = 0.2184f * H / (k * scale * 15 * gi->font_size);
  gi->line_scale = 0.168f * H * gi->line_spacing / (k * scale * 15 * gi->font_size);
}

void bwGraphicalInterface::Init(const char* font, float size, float dpi_, float scale) {
  dialog_colour = {0.13f, 0.13f, 0.13f, 1};
  highlight_colour = {1, 0.13f, 0.13f, 1};
  accent_colour = {0, 1, 0, 1};
  menu_colour = {0.13f, 0.13f, 0.13f, 1};
  frame_lines = true;
  frame_relief = 0;
  frame_black = false;
  used = true;

  C3DAPIBASE* api = ToolkitApi();
  api->SetTextureGroup(env_group);
  screen_width = api->width;
  screen_height = api->height;
  font_size = size;
  dpi = dpi_;
  desktop_scale = scale;
  if (font != font_file) CopyCut(font_file, sizeof font_file, font ? font : "");
  Metrics(this);

  api->SetParams(7, 16);
  char folder[1024], path[2200];
  EDIT_HOOKS.GetDirectoryFonts(folder, sizeof folder);
  snprintf(path, sizeof path, "%s/%s", folder, font_file);
  const int s = (int)(3 * size);
  MakeFont(&main_font, path, 0xFFFFFF, (int)(15 * size), 0, 0, s, 150, 970 + 10 * env_number, 3 * size);
  NarrowUnderscore(&main_font);
  MakeFont(&dark_font, path, 0x191919, (int)(15 * size), 0, 0, s, 40, 972 + 10 * env_number, 3 * size);
  NarrowUnderscore(&dark_font);
  MakeFont(&big_font, path, 0xFFFFFF, 64, 1, 6, 0, 150, 975 + 10 * env_number, 10);

  if (env_number == 0) {
    api->SetTextureGroup("GITEX");
    for (int slot = 959; slot <= 969; ++slot) {
      int w, h;
      const unsigned char* px = ToolkitPicture(slot, &w, &h);
      api->CreateTexture(slot, w, h, (char*)px, w, h, 1);
    }
    api->SetParams(7, 15);
    api->SetTextureGroup(nullptr);
  }
}

void bwGraphicalInterface::Reload() {
  Init(font_file, font_size, dpi, desktop_scale);
  reloaded = true;
}

void bwGraphicalInterface::SetEnv(int e) {
  env_number = e;
  snprintf(env_group, sizeof env_group, "GI%d", e);
}

void bwGraphicalInterface::resize() {
  C3DAPIBASE* api = ToolkitApi();
  screen_width = api->width;
  screen_height = api->height;
  Metrics(this);
}

void bwGraphicalInterface::Free() {
  C3DAPIBASE* api = ToolkitApi();
  api->SetTextureGroup(env_group);
  api->FreeAllTextures();
  if (strcmp(env_group, "GI0") == 0) {
    api->SetTextureGroup("GITEX");
    api->FreeAllTextures();
  }
  api->SetTextureGroup(nullptr);
}

int bwGraphicalInterface::GetTextureExt(const char* name) {
  const char* dot = strrchr(name, '.');
  const char* e = dot ? dot + 1 : name;
  char ext[16];
  int n = 0;
  for (; e[n] && n < 15; ++n) ext[n] = (char)toupper((unsigned char)e[n]);
  ext[n] = 0;
  if (e[n]) return 968;  // longer than any known extension
  static const struct {
    const char* ext;
    int slot;
  } table[] = {{"QEL", 962}, {"BANK", 963}, {"3D", 964},  {"ERL", 964},  {"3DS", 961}, {"OBJ", 961},
               {"X", 961},   {"MESH", 961}, {"FBX", 961}, {"PCB", 961},  {"ASC", 961}, {"XML", 961},
               {"PNG", 965}, {"JPG", 965},  {"JP2", 965}, {"J2K", 965},  {"BMP", 965}, {"DDS", 965},
               {"LBM", 965}, {"PCX", 965},  {"GIF", 965}, {"TIFF", 965}, {"TIF", 965}, {"TGA", 965},
               {"SHD", 966}, {"WAV", 967},  {"OGG", 967}, {"XM", 967},   {"MOD", 967}, {"ZIK", 967}};
  for (const auto& t : table)
    if (strcmp(ext, t.ext) == 0) return t.slot;
  return 968;
}

bool bwGraphicalInterface::zone(int x0, int y0, int x1, int y1) const {
  return x0 < xMouse && xMouse < x1 && y0 < yMouse && yMouse < y1;
}

bool bwGraphicalInterface::GetAction() const { return Bouton[0] == 1 && !interaction_blocked; }

void bwGraphicalInterface::ConsumeClick() {
  click_cooldown = 25;
  Bouton[0] = 0;
}

void bwGraphicalInterface::SetVoidAction() {
  if (!interaction_blocked) ConsumeClick();
}

void bwGraphicalInterface::Step(float) {
  caret_clock += 0.1f;
  keyboard_slide += keyboard_slide_speed;
  if (keyboard_slide > 1) keyboard_slide = 1;
  if (keyboard_slide < -0.01f) {
    keyboard_slide = 0;
    keyboard_slide_speed = 0;
    focused_text = nullptr;
    keyboard_open = false;
    click_taken = false;
  }
  previous_button = Bouton[0];
  keyboard_timer -= 0.1f;
  if (keyboard_timer < 0) keyboard_timer = 0;
}

// ---------------------------------------------------------------------------
// Windowing tables

int EventAppend(EventRecord* table, int* count, int slot, int id, Fonction* fn) {
  if (*count < 0 || *count >= EVENT_TABLE_SIZE) return -1;
  table[*count] = EventRecord{slot, id, fn};
  return (*count)++;
}

void INIT_WINDOWING() {
  InstallToolkitDriveHooks();
  for (int i = 0; i < WINDOWING_SLOTS; ++i)
    windowing_menus[i] = windowing_menubars[i] = nullptr, windowing_dialogs[i] = nullptr;
  nevents = neventsmenus = neventsmenusctxt = neventstoolbar = 0;
  toolbarfn = nullptr;
  CONTEXTUAL = -1;
  for (int s = 1800; s <= 1849; ++s) BITMAP_VIEWER_TEXTURE_NT[s] = 0;
}

void ReleaseMenu(bwMenu* menu) {
  if (!menu) return;
  // The open context menu closes with it: a menu made later in its slot must
  // not open by itself.
  if (CONTEXTUAL >= 0 && CONTEXTUAL < WINDOWING_SLOTS && windowing_menus[CONTEXTUAL] == menu) CONTEXTUAL = -1;
  for (int i = 0; i < WINDOWING_SLOTS; ++i) {
    if (windowing_menus[i] == menu) windowing_menus[i] = nullptr;
    if (windowing_menubars[i] == menu) windowing_menubars[i] = nullptr;
  }
  // No entry of a menu still held may lead to it.
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < WINDOWING_SLOTS; ++i) {
      bwMenu* m = t ? windowing_menubars[i] : windowing_menus[i];
      if (!m) continue;
      for (int k = 0; k < m->count; ++k)
        if (m->items[k].submenu == menu) m->items[k].submenu = nullptr;
    }
  delete menu;
}

void ReleaseDialog(int slot) {
  if (slot < 0 || slot >= WINDOWING_SLOTS || !windowing_dialogs[slot]) return;
  bwDialog* d = windowing_dialogs[slot];
  windowing_dialogs[slot] = nullptr;
  for (int i = 0; d->item_list && i < d->item_list->child_count; ++i)
    if (GI.focused_text == d->item_list->children[i]) GI.focused_text = nullptr;
  while (DIALOG_Is(d)) DIALOG_Unregister(d);
  if (killDialogVar == d) killDialogVar = nullptr;
  delete d;
}

void FREE_WINDOWING() {
  // Every menu goes: each is deleted once, however many slots or entries name it.
  bwMenu* all[2 * WINDOWING_SLOTS];
  int n = 0;
  for (int i = 0; i < WINDOWING_SLOTS; ++i) {
    if (windowing_menubars[i]) all[n++] = windowing_menubars[i];
    if (windowing_menus[i]) all[n++] = windowing_menus[i];
    windowing_menubars[i] = windowing_menus[i] = nullptr;
  }
  std::sort(all, all + n);
  for (int i = 0; i < n; ++i)
    if (i == 0 || all[i] != all[i - 1]) delete all[i];
  for (int i = 0; i < WINDOWING_SLOTS; ++i) ReleaseDialog(i);
  nevents = neventsmenus = neventsmenusctxt = neventstoolbar = 0;
  toolbarfn = nullptr;
  CONTEXTUAL = -1;
}

void RELOAD_WINDOWING() {
  if (GI.used) GI.Reload();
}

template <class T>
static int FirstFree(T** table) {
  for (int i = 0; i < WINDOWING_SLOTS; ++i)
    if (!table[i]) return i;
  return -1;
}

int GET_NEWMENU() { return FirstFree(windowing_menus); }
int GET_NEWMENUBAR() { return FirstFree(windowing_menubars); }
int GET_NEWDIALOG() { return FirstFree(windowing_dialogs); }

int isThereDialog() {
  for (int i = 0; i < WINDOWING_SLOTS; ++i)
    if (windowing_dialogs[i]) return 1;
  return 0;
}
int script_a_dialog_drawn() { return isThereDialog(); }
int script_contextmenu_drawn() { return CONTEXTUAL >= 0 ? 1 : 0; }

int script_toggle_virtualkeyboard(int on) {
  GI.keyboard_enabled = on == 1;
  return 0;
}

int script_virtualkeyboard(int show) {
  if (!GI.keyboard_enabled) return 0;
  if (show == 1) {
    GI.keyboard_scripted = true;
    GI.keyboard_slide = 0;
    GI.keyboard_slide_speed = 0.05f;
    GI.click_taken = true;
    GI.keyboard_open = true;
  } else {
    GI.keyboard_scripted = false;
    GI.keyboard_slide_speed = -0.05f;
  }
  return 0;
}

int GETBITMAPTEXTURE() {
  for (int s = 1800; s <= 1849; ++s)
    if (BITMAP_VIEWER_TEXTURE_NT[s] == 0) {
      BITMAP_VIEWER_TEXTURE_NT[s] = 1;
      return s;
    }
  return 1070;
}

void CLEANTEXTUREBITMAP(bwDialog* dialog) {
  if (!dialog || !dialog->item_list) return;
  for (int i = 0; i < dialog->item_list->child_count; ++i) {
    DialogItem* e = dialog->item_list->children[i];
    if (!e || e->kind != DLG_BITMAP) continue;
    const int t = ((bwBitmapButton*)e)->texture;
    if (t >= 0 && t < 2048) BITMAP_VIEWER_TEXTURE_NT[t] = 0;
  }
}

int DIALOG_Register(bwDialog* dialog) {
  if (nDIALOGS < 0 || nDIALOGS >= DIALOG_REGISTRY_SIZE) return -1;
  DIALOGS[nDIALOGS] = dialog;
  return nDIALOGS++;
}

void DIALOG_Unregister(bwDialog* dialog) {
  for (int i = nDIALOGS - 1; i >= 0; --i)
    if (DIALOGS[i] == dialog) {
      for (int k = i; k + 1 < nDIALOGS; ++k) DIALOGS[k] = DIALOGS[k + 1];
      --nDIALOGS;
      return;
    }
}

bool DIALOG_Is(bwDialog* dialog) {
  for (int i = 0; i < nDIALOGS; ++i)
    if (DIALOGS[i] == dialog) return true;
  return false;
}

char* clean_directory_string(const char* path) {
  static char buffer[4096];
  int n = 0;
  for (; path && path[n] && n < (int)sizeof buffer - 1; ++n) buffer[n] = path[n] == '\\' ? '/' : path[n];
  buffer[n] = 0;
  return buffer;
}

// ---------------------------------------------------------------------------
// The frame

static void Run(Fonction* fn) {
  if (fn) fn->intExecute(nullptr, nullptr);
}

// Runs a dialog event's function with its owner slot known.
static void RunOwned(Fonction* fn, int slot) {
  const int outer = EVENT_SLOT;
  EVENT_SLOT = slot;
  Run(fn);
  EVENT_SLOT = outer;
}

int DrawScriptDialog(bwDialog* d, bool active) {
  if (active)
    GI.SetActive();
  else
    GI.SetIdle();
  const int id = GI.DrawDialog(d);
  EVENT_SUB = GI.chosen_id;
  if (GI.dialog_drag) ACTUALLYMOVINGDIALOG = 1;
  return id;
}

QuickClickLoan::QuickClickLoan() {
  if (!BoutonQuick || Bouton[0] != 0) return;
  Bouton[0] = 1;
  lent_ = true;
}

QuickClickLoan::~QuickClickLoan() {
  if (!lent_) return;
  if (Bouton[0] == 0)
    BoutonQuick = 0;
  else
    Bouton[0] = 0;
}

void PROCESS_WINDOWING() { PROCESS_WINDOWING(0); }

void PROCESS_WINDOWING(int pass) {
  const QuickClickLoan click;
  const bool deliver = pass <= 0;
  const bool module = SCENEMODULE != nullptr;
  C3DAPIBASE* api = ToolkitApi();

  // Marked dialogs whose windows have gone (freeAllDialog marks several).
  if (module) {
    for (int i = 0; i < WINDOWING_SLOTS; ++i)
      if (windowing_dialogs[i] && windowing_dialogs[i]->native_slot >= 0 && windowing_dialogs[i]->close_requested)
        ReleaseDialog(i);
    if (killDialogVar && killDialogVar->native_slot >= 0 && killDialogVar->close_requested) killDialogVar = nullptr;
  }

  GI.submenu_text_colour = {1, 1, 1, 1};
  GI.screen_width = RENDERX;
  GI.screen_height = RENDERY;

  bool menus_open = CONTEXTUAL >= 0;
  for (int i = 0; i < WINDOWING_SLOTS && !menus_open; ++i)
    if (windowing_menubars[i] && windowing_menubars[i]->shown) menus_open = true;
  GI.DrawKeyboard(menus_open ? 1 : 0);

  GI.toolbar_shown = 0;
  if (toolbar.texture_base >= 0) {
    GI.toolbar_shown = 1;
    const int id = GI.DrawToolbar(&toolbar, FONT_SCALING_TEMP);
    if (id >= 0 && deliver)
      for (int k = 0; k < neventstoolbar; ++k)
        if (eventstoolbar[k].id == id) {
          EVENT_ID = id;
          Run(toolbarfn);
        }
  }

  GI.menubar_shown = 0;
  for (int i = 0; i < WINDOWING_SLOTS; ++i) {
    bwMenu* bar = windowing_menubars[i];
    if (!bar) continue;
    GI.menubar_shown = 1;
    GI.chosen_id = -1;
    if (GI.DrawMenu(0, 0, bar) == 0 && GI.GetAction()) GI.HideMenu(bar);
    if (GI.chosen_id > 0 && deliver) {
      const int chosen = GI.chosen_id;
      for (int k = 0; k < neventsmenus; ++k)
        if (eventsmenus[k].slot == i && eventsmenus[k].id == chosen) {
          EVENT_ID = chosen;
          Run(eventsmenus[k].fn);
        }
    }
  }

  int top = -1;
  for (int i = 0; i < WINDOWING_SLOTS; ++i)
    if (windowing_dialogs[i]) top = i;
  api->SetParams(9, 20);
  const int y0 = (int)((float)GI.main_font.bitmapHeight * GI.line_scale * (float)GI.menubar_shown);
  api->SetViewport(0, y0, GI.screen_width, GI.screen_height);

  if (module) {
    for (int i = 0; i < WINDOWING_SLOTS; ++i) {
      bwDialog* d = windowing_dialogs[i];
      if (d && d->native_slot < 0) {
        d->native_slot = i;
        killDialogVar = nullptr;
        if (CreateDialogCHook) CreateDialogCHook(d);
      }
    }
  } else {
    for (int i = 0; i < WINDOWING_SLOTS; ++i) {
      if (!windowing_dialogs[i]) continue;
      const int id = DrawScriptDialog(windowing_dialogs[i], i == top);
      if (id > 0 && deliver)
        for (int k = 0; k < nevents; ++k)
          if (events[k].slot == i && events[k].id == id) {
            EVENT_ID = id;
            RunOwned(events[k].fn, i);
          }
    }
  }
  api->SetViewport(0, 0, GI.screen_width, GI.screen_height);

  if (module && SCENEMODULEACT > 0) {
    for (int k = 0; k < neventsmenusctxt; ++k)
      if (eventsmenusctxt[k].id + 20000 == SCENEMODULEACT && deliver) {
        EVENT_ID = SCENEMODULEACT - 20000;
        Run(eventsmenusctxt[k].fn);
      }
    SCENEMODULEACT = -1;
  }

  if (CONTEXTUAL >= 0 && CONTEXTUAL < WINDOWING_SLOTS) {
    bwMenu* menu = windowing_menus[CONTEXTUAL];
    if (module) {
      if (nContextMenuTmpItems == 0 && SCENEMODULEACT <= 0) {
        if (menu) DrawNewContextMenu(menu);
        CONTEXTUAL = -1;
      }
    } else if (!menu) {
      CONTEXTUAL = -1;
    } else {
      GI.chosen_id = -1;
      if (GI.DrawMenu(GI.context_x, GI.context_y, menu) == 0 && GI.GetAction()) {
        GI.HideMenu(menu);
        CONTEXTUAL = -1;
      }
      if (GI.chosen_id > 0 && deliver) {
        const int chosen = GI.chosen_id;
        for (int k = 0; k < neventsmenusctxt; ++k)
          if (eventsmenusctxt[k].slot == CONTEXTUAL && eventsmenusctxt[k].id == chosen) {
            EVENT_ID = chosen;
            Run(eventsmenusctxt[k].fn);
          }
      }
    }
  }

  GI.Step(1);
  if (!menus_open) GI.DrawKeyboard(1);
  api->Flush();
}

void ProcessMessageFromDialog(int slot, int id) {
  for (int k = 0; k < nevents; ++k)
    if (events[k].slot == slot && events[k].id == id) {
      EVENT_ID = id;
      RunOwned(events[k].fn, slot);
    }
}
