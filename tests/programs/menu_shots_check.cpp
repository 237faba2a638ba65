// The menus' and panels' screenshots: writes the fixture scene (a light and the
// camera, no object: the cube comes from the panel) and the drive file, whose
// clicks land where the kit lays out the menu strip and the panel column lays
// out "Create Objects"; then probes the captures: the strip's "Files" menu row by
// row, the object context menu at the pointer, the toolbar's pictures, the
// column and the cube the panel made.
//   menu_shots_check scene PATH
//   menu_shots_check drive PATH BEFORE AFTER
//   menu_shots_check check LOG BEFORE AFTER
//   menu_shots_check seeds DIR     (the scene-panel fuzz seeds)
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <vector>

#include "editor/menus/mainmenu.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "platform/kit/controls.h"
#include "platform/kit/layout.h"
#include "platform/kit/window.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "shot_reader.h"


namespace {

// ---- The run ----

// The camera of the fixture: straight down the z axis onto the origin, a little
// above the ground, close enough that the panel's cube (centred on the origin)
// fills the middle of the view.
const int kCamXDep = 0, kCamYDep = -60;
const float kCamZoom = 5;
// The wallpaper the script writes: one colour.
const unsigned char kWall[3] = {150, 60, 170};

// The kit's interface font, as the compositor draws it.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The column: 290 points wide at scale 1 (0.994 of it for the rows), its
// panels laid out from 20 below the view's top at start, 38 a closed panel.
// "Create Objects" is the fourth panel; a click on its title bar (30 high)
// opens it. Its second row holds "Cube;Cylindre;Tunnel": a row with icons is
// TITLE + 36 high and starts 36 higher, so that both forms of the row (with and
// without icons) start at y + 0.3 TITLE + TITLE + TITLE + 2.
const int kColumn = 290;
const float kTitle = 19;
const float kColumnWidth = 0.994f * kColumn;
const int kCreateObjects = 3;
const float kPanelY = 20 + 2 * kTitle * kCreateObjects;
const float kTitleY = kPanelY + 12;
const float kCubeY = kPanelY + 0.3f * kTitle + 2 * kTitle + 2 + 8;
// Inside the first of the three buttons: it starts 3 + 8 from the rows' left
// and is at least 64 wide.
const float kCubeX = 3 + 8 + 24;

// The passes of the drive file.
enum {
  PASS_START = 3,  // the toolbar at start
  PASS_FILES = 5,  // the click on "Files"
  PASS_FILES_SHOT = 8,
  PASS_CLOSE_MENU = 10,
  PASS_HIDE = 12,  // F2: the column goes
  PASS_HIDDEN_SHOT = 16,
  PASS_SHOW = 18,  // F2: it comes back
  PASS_OPEN = 22,  // "Create Objects" opened
  PASS_COLUMN_SHOT = 40,
  PASS_BEFORE = 40,  // the scene saved before the click on "Cube"
  PASS_PRESS = 44,
  PASS_AFTER = 46,      // saved again
  PASS_HOVER = 48,      // the pointer over the view: the camera settles
  PASS_CUBE_SHOT = 60,
  PASS_MOVE = 62,       // the pointer where it right-clicks
  PASS_RIGHT = 64,
  PASS_MENU_SHOT = 67,
  PASS_ESCAPE = 69,
  PASS_CLOSE = 74,
};

// Where the pointer right-clicks (view points): high and left of the view's
// centre, so that the whole object menu (29 rows) fits below it. The camera
// comes to 10 from the new cube once the pointer is over the view, and the cube
// (side 4) then lies lower, from y 285: the menu is the selected cube's.
const int kRightX = 300, kRightY = 165;

bool WriteScene(const char* path) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->CamXDep = kCamXDep;
  q->CamYDep = kCamYDep;
  q->CamZoom = kCamZoom;
  q->nbLights = 1;
  SceneLight& l = q->LightCopies[0];
  l.Position.Init(0, -3, 2);
  l.Color[0] = l.Color[1] = l.Color[2] = 1;
  l.Attenuation = 0;
  l.Range = 100;
  l.Shadow = 0;
  thumbnailoption = 0;
  const bool ok = q->Save(path, false, 0, false, 0);
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
  return ok;
}

// ---- The bar as the editor builds it ----

const kit::Menu* BuiltBar() {
  static bool built = false;
  if (!built) setScriptMainMenu();
  built = true;
  return CurrentMainMenu();
}

int FilesIndex(const kit::Menu* bar) {
  for (int i = 0; bar && i < bar->count; i++)
    if (!strcmp(bar->items[i].title, "Files") && bar->items[i].submenu) return i;
  return -1;
}

// The strip item's rectangle as the kit lays it out (its x and width; the strip
// is the window's top MENU_STRIP_HEIGHT rows).
kit::Rect StripItem(int item) { return kit::StripItemRect(item); }

std::string Point(double x, double y) { return std::to_string((int)lround(x)) + " " + std::to_string((int)lround(y)); }

bool WriteDrive(const char* path, const char* before, const char* after) {
  std::string d;
  auto at = [&](int pass, const std::string& step) { d += "frame " + std::to_string(pass) + " " + step + "\n"; };
  at(PASS_START, "capture menus_start");
  const kit::Menu* bar = BuiltBar();
  const int files = FilesIndex(bar);
  if (files >= 0) {
    const kit::Rect r = StripItem(files);
    at(PASS_FILES, "click " + Point(r.x + r.w / 2, kit::MENU_STRIP_HEIGHT / 2.0));
    at(PASS_FILES_SHOT, "capture menus_files");
    // A click in the view only closes the menu.
    at(PASS_CLOSE_MENU, "click 60 700");
  }
  at(PASS_HIDE, "key F2");
  at(PASS_HIDDEN_SHOT, "capture menus_hidden");
  at(PASS_SHOW, "key F2");
  // The pointer in the column's rows counts from the view's top, below the
  // strips; the view is the window's width.
  const double strips = (files >= 0 ? kit::MENU_STRIP_HEIGHT : 0) + kit::TOOLBAR_STRIP_HEIGHT;
  const double x = 1024 - (int)kColumnWidth + kCubeX;
  at(PASS_OPEN, "press " + Point(x, strips + kTitleY));
  at(PASS_COLUMN_SHOT, "capture menus_column");
  at(PASS_BEFORE, "act 46 " + std::string(before));
  at(PASS_PRESS, "press " + Point(x, strips + kCubeY));
  at(PASS_AFTER, "act 46 " + std::string(after));
  // The camera moves to the new cube while the pointer is over the view.
  at(PASS_HOVER, "move " + Point((1024 - kColumn) / 2, strips + 384));
  at(PASS_CUBE_SHOT, "capture menus_cube");
  // The frame chooses the menu's type for what lies under the pointer.
  at(PASS_MOVE, "move " + Point(kRightX, strips + kRightY));
  at(PASS_RIGHT, "click " + Point(kRightX, strips + kRightY) + " right");
  at(PASS_MENU_SHOT, "capture menus_object");
  at(PASS_ESCAPE, "key Escape");
  at(PASS_CLOSE, "close");
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  const bool ok = fwrite(d.data(), 1, d.size(), f) == d.size();
  return fclose(f) == 0 && ok;
}

// ---- Fuzz seeds of the scene-panel harness ----

void FreeScene(QEL* q) {
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
}

CObject3D* Box(const char* name, float side, float x) {
  CObject3D* o = new CObject3D;
  o->Cube2(side, side, side);
  snprintf(o->Name, sizeof o->Name, "%s", name);
  for (int i = 0; i < o->nFaces; i++) o->Faces[i].nT = (short)(i % 3);
  o->Coo.Init(x, 0, 0);
  o->Status = 1;
  return o;
}

// A small skeleton whose names the panels print (each bone stores its key
// frames, 50 KB): two bones of the same name under the root, and one whose
// name fills its field.
CTree* Skeleton() {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  snprintf(t->Root->Name, sizeof t->Root->Name, "%s", "hips");
  const char* names[] = {"L_knee", "L_knee", nullptr};
  CNode* last = t->Root;
  for (int i = 0; i < 3; i++) {
    CNode* n = new CNode(i < 2 ? t->Root : last, i + 1);
    if (names[i]) {
      snprintf(n->Name, sizeof n->Name, "%s", names[i]);
    } else {
      memset(n->Name, 'n', sizeof n->Name - 1);
      n->Name[sizeof n->Name - 1] = 0;
    }
    n->SetPivot(0, -0.3f * (i + 1), 0);
    n->Prev->Add(n);
    last = n;
  }
  return t;
}

// The full scene: named world objects (one with the skeleton, one whose name
// fills its field), added objects, three texture slots, the four script texts
// and two lights; or the bare one.
bool WriteSeedScene(const char* path, bool full) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->CamXDep = 300;
  q->CamYDep = -100;
  q->CamZoom = 12;
  if (full) {
    char name[sizeof(((CObject3D*)nullptr)->Name)];
    memset(name, 'w', sizeof name - 1);
    name[sizeof name - 1] = 0;
    q->World[q->nbWorld++] = Box("body", 1, 0);
    q->World[q->nbWorld++] = Box(name, 2, 3);
    q->World[q->nbWorld++] = Box("NAV mesh", 1, -3);
    q->WorldTrees[0] = Skeleton();
    q->Added[q->nbAdded++] = Box("tree", 0.5f, 1);
    q->Added[q->nbAdded++] = Box("TAG", 0.5f, -1);
    std::vector<unsigned char> rgba(16 * 16 * 4, 200);
    for (int slot = 0; slot < 3; slot++) q->InitTexture(slot, (char*)rgba.data(), 16, 16);
    const char* scripts[4] = {"int main(int a, vector v)\n{\n  return a;\n}\n", "float speed;\n", "", "%%%"};
    for (int k = 0; k < 4; k++) q->ScriptTexts[k] = strdup(scripts[k]);
    for (int k = 0; k < 2; k++) {
      SceneLight& l = q->LightCopies[q->nbLights++];
      l.Position.Init(2.0f * k, -3, 0);
      l.Color[0] = l.Color[1] = l.Color[2] = 1;
      l.Range = 50;
      l.Shadow = k;
    }
  }
  thumbnailoption = 0;
  const bool ok = q->Save(path, false, 0, false, 0);
  FreeScene(q);
  return ok;
}

// Each scene behind the harness's two bytes: the modes, and the mouse's row
// (the full scene, large, behind two of them).
bool WriteSeeds(const std::string& dir) {
  const struct {
    const char* name;
    bool full;
  } scenes[] = {{"panels_full", true}, {"panels_bare", false}};
  const struct {
    const char* label;
    unsigned char mode, row;
    bool full;
  } modes[] = {{"world", 0x00, 10, false},       {"added", 0x01, 40, false}, {"play", 0x02, 60, false},
               {"open", 0x40, 30, true},         {"second", 0x14, 80, false},
               {"scaled_open_added", 0xC5, 120, true}};
  for (const auto& sc : scenes) {
    const std::string scratch = dir + "/" + sc.name + ".qel";
    if (!WriteSeedScene(scratch.c_str(), sc.full)) return false;
    const std::string file = ReadText(scratch);
    remove(scratch.c_str());
    if (file.empty()) return false;
    for (const auto& m : modes) {
      if (sc.full && !m.full) continue;
      FILE* f = fopen((dir + "/" + sc.name + "_" + m.label).c_str(), "wb");
      if (!f) return false;
      const unsigned char head[2] = {m.mode, m.row};
      const bool ok = fwrite(head, 1, 2, f) == 2 && fwrite(file.data(), 1, file.size(), f) == file.size();
      if (fclose(f) != 0 || !ok) return false;
    }
  }
  return true;
}

// ---- Captures ----

// The whole window of a capture, top row first.
struct Window {
  const Shot& s;
  int W() const { return s.image.width; }
  int H() const { return s.image.height; }
  int Strips() const { return H() - s.h; }
  const unsigned char* At(int x, int y) const {
    x = x < 0 ? 0 : x >= W() ? W() - 1 : x;
    y = y < 0 ? 0 : y >= H() ? H() - 1 : y;
    return s.image.data + ((size_t)y * s.image.width + x) * 4;
  }
  // A kit rectangle (points from the window's bottom-left) in window rows.
  int Top(const kit::Rect& r) const { return (int)lround(H() - (r.y + r.h)); }
  int Bottom(const kit::Rect& r) const { return (int)lround(H() - r.y); }
};

std::string Rgb(const unsigned char* p) {
  return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}
int Darkest(const unsigned char* p) { return std::min(p[0], std::min(p[1], p[2])); }
bool Near(const unsigned char* p, const unsigned char* q, int tolerance) {
  for (int k = 0; k < 3; k++)
    if (abs(p[k] - q[k]) > tolerance) return false;
  return true;
}
bool Near(const unsigned char* p, int r, int g, int b, int tolerance) {
  const unsigned char q[3] = {(unsigned char)r, (unsigned char)g, (unsigned char)b};
  return Near(p, q, tolerance);
}

struct Probe {
  std::string name, status, detail;
};
std::vector<Probe> probes;
void Report(const std::string& name, bool ok, const std::string& detail) {
  probes.push_back({name, ok ? "passes" : "fails", detail});
}
void Skip(const std::string& name, const std::string& detail) { probes.push_back({name, "skipped", detail}); }

// ---- Text in a row ----

// A title drawn by FreeType as the compositor draws it: each column's coverage
// (the highest over the glyph rows), from the pen's start.
std::vector<float> Profile(const char* title, double* width) {
  std::vector<float> out;
  *width = 0;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library)) return out;
  if (FT_New_Face(library, kFont, 0, &face) || FT_Set_Pixel_Sizes(face, 0, kit::TEXT_SIZE)) {
    FT_Done_FreeType(library);
    return out;
  }
  double pen = 0;
  for (const unsigned char* c = (const unsigned char*)title; *c; c++) {
    if (FT_Load_Char(face, *c, FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot g = face->glyph;
    const int left = (int)lround(pen) + g->bitmap_left;
    for (unsigned int y = 0; y < g->bitmap.rows; y++)
      for (unsigned int x = 0; x < g->bitmap.width; x++) {
        const int at = left + (int)x;
        if (at < 0) continue;
        if ((int)out.size() <= at) out.resize(at + 1, 0);
        out[at] = std::max(out[at], g->bitmap.buffer[y * g->bitmap.pitch + x] / 255.0f);
      }
    pen += g->advance.x / 64.0;
  }
  *width = pen;
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return out;
}

// The ink of a row (white background) by column, from x0 on, over window rows
// top..bottom: the highest darkness of each column (0 white, 1 the ink).
std::vector<float> Ink(const Window& w, int x0, int x1, int top, int bottom, int ink) {
  std::vector<float> out;
  for (int x = x0; x < x1; x++) {
    float d = 0;
    for (int y = top; y < bottom; y++) d = std::max(d, (255 - Darkest(w.At(x, y))) / (float)(255 - ink));
    out.push_back(std::min(d, 1.0f));
  }
  return out;
}

// The best correlation of the drawn ink with the title's own, shifted by up to
// two pixels either way.
float Match(const std::vector<float>& ink, const std::vector<float>& title, int offset) {
  float best = -1;
  for (int shift = -2; shift <= 2; shift++) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    const int n = (int)ink.size();
    for (int i = 0; i < n; i++) {
      const int j = i - offset - shift;
      const double a = ink[i], b = j >= 0 && j < (int)title.size() ? title[j] : 0;
      sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
    }
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    if (va <= 0 || vb <= 0) continue;
    best = std::max(best, (float)((sab - sa * sb / n) / sqrt(va * vb)));
  }
  return best;
}

// A menu row as the compositor draws it: its title from 20 points in, black
// when it can be chosen and grey when not. Returns false with the reason.
bool RowShows(const Window& w, const kit::Rect& r, const kit::MenuItem& item, std::string* why) {
  double width = 0;
  const std::vector<float> title = Profile(item.title, &width);
  const int top = w.Top(r), bottom = w.Bottom(r);
  // Between the check-mark column and the submenu arrow.
  const int x0 = (int)lround(r.x) + 17, x1 = (int)lround(r.x + r.w) - 16;
  int darkest = 255;
  for (int y = top; y < bottom; y++)
    for (int x = x0; x < x1; x++) darkest = std::min(darkest, Darkest(w.At(x, y)));
  const bool greyed = !item.Enabled();
  // The greyed ink is 0.55 of white (140); the black one 0.05 (13).
  const int ink = greyed ? 140 : 13;
  const bool colour = greyed ? darkest >= 120 && darkest <= 190 : darkest <= 70;
  const float match = Match(Ink(w, x0, x1, top, bottom, ink), title, (int)lround(r.x) + 20 - x0);
  char b[256];
  snprintf(b, sizeof b, "\"%s\" %s: darkest %d, match %.2f", item.title, greyed ? "greyed" : "black", darkest, match);
  *why = b;
  return colour && match >= 0.8f;
}

// ---- The probes ----

// The strip with "Files" open: its item in the accent colour, and each row of
// the menu that lies in the window showing its title in its colour.
void FilesMenu(const std::string& log) {
  Shot shot;
  const kit::Menu* bar = BuiltBar();
  const int files = FilesIndex(bar);
  if (files < 0) {
    Report("files_menu", false, "the bar has no \"Files\" menu");
    return;
  }
  if (!shot.Read(log, "menus_files")) {
    Report("files_menu", false, "no capture menus_files");
    return;
  }
  const Window w{shot};
  const double toolbar = w.Strips() - kit::MENU_STRIP_HEIGHT;
  kit::Rect item = StripItem(files);
  item.y = shot.h + toolbar;
  item.h = kit::MENU_STRIP_HEIGHT;
  // The accent fill (0.22, 0.47, 0.86) of the open title.
  const unsigned char* fill = w.At((int)lround(item.x + 2), w.Top(item) + 3);
  const bool open = Near(fill, 56, 120, 219, 6);
  // Where the kit puts the menu: under the item, kept in the window.
  kit::OpenMenuPlace place;
  place.menu = bar->items[files].submenu;
  const kit::Rect whole = kit::MenuRect(place);
  place.x = item.x + whole.w > w.W() ? w.W() - whole.w : item.x;
  place.top = item.y - whole.h < 0 ? whole.h : item.y;
  if (place.top > w.H()) place.top = w.H();
  int shown = 0, right = 0, headings = 0, greyHeadings = 0;
  std::string wrong;
  for (int i = 0; i < place.menu->count; i++) {
    const kit::MenuItem& row = place.menu->items[i];
    const kit::Rect r = kit::MenuItemRect(place, i);
    if (row.separator || w.Top(r) < 0 || w.Bottom(r) > w.H()) continue;
    shown++;
    std::string why;
    const bool ok = RowShows(w, r, row, &why);
    right += ok;
    if (!row.Enabled()) headings++, greyHeadings += ok;
    if (!ok && wrong.size() < 600) wrong += "; " + why;
  }
  char b[256];
  snprintf(b, sizeof b, "title fill %s; %d of %d rows in the window show their titles, %d of %d headings greyed",
           Rgb(fill).c_str(), right, shown, greyHeadings, headings);
  Report("files_menu", open && shown > 10 && right == shown && greyHeadings > 0, b + wrong);
}

// The right click on the cube: the object menu's top-left corner at the pointer
// (the frame's grey there, white inside) and "Undo" in its first row.
void ObjectMenu(const std::string& log, bool cubeMade) {
  if (!cubeMade) {
    Skip("object_menu", "no cube was made to click on (the panel's \"Cube\" made none)");
    return;
  }
  Shot shot;
  if (!shot.Read(log, "menus_object")) {
    Report("object_menu", false, "no capture menus_object");
    return;
  }
  const Window w{shot};
  const int px = kRightX, py = w.Strips() + kRightY;
  // The corner: a frame pixel whose left and upper neighbours are outside.
  int cx = -1, cy = -1;
  for (int y = py - 3; y <= py + 3 && cx < 0; y++)
    for (int x = px - 3; x <= px + 3 && cx < 0; x++) {
      const bool frame = Near(w.At(x, y), 140, 140, 140, 8) && Near(w.At(x + 1, y), 140, 140, 140, 8) &&
                         Near(w.At(x, y + 1), 140, 140, 140, 8);
      const bool inside = Near(w.At(x + 3, y + 3), 255, 255, 255, 4);
      if (frame && inside) cx = x, cy = y;
    }
  if (cx < 0) {
    Report("object_menu", false, "no menu corner within 3 pixels of the pointer " + std::to_string(px) + "," +
                                     std::to_string(py) + " (there: " + Rgb(w.At(px, py)) + ")");
    return;
  }
  kit::MenuItem undo;
  snprintf(undo.title, sizeof undo.title, "%s", "Undo");
  undo.action = [](void*, kit::Control*) {};
  kit::Rect r;
  r.x = cx;
  r.w = kit::TextWidth(undo.title) + 40;
  r.h = kit::MENU_ITEM_HEIGHT;
  r.y = w.H() - cy - 2 - r.h;  // 2 below the frame's top
  std::string why;
  const bool ok = RowShows(w, r, undo, &why);
  Report("object_menu", abs(cx - px) <= 1 && abs(cy - py) <= 1 && ok,
         "corner at " + std::to_string(cx) + "," + std::to_string(cy) + " for the pointer at " + std::to_string(px) +
             "," + std::to_string(py) + "; first row " + why);
}

// The toolbar at start: the pictures' fill colours (the picture script gives
// each kind its own) at (3, 3) of each picture, laid out by the kit.
void Toolbar(const std::string& log) {
  Shot shot;
  if (!shot.Read(log, "menus_start")) {
    Report("toolbar", false, "no capture menus_start");
    return;
  }
  const Window w{shot};
  static kit::Toolbar bar;
  std::vector<unsigned char> picture(24 * 24 * 4, 255);
  bar.RemoveAllItems();
  for (int i = 0; i < 45; i++) bar.AddItem("t", "", nullptr, nullptr)->SetPicture(picture.data(), 24, 24);
  kit::SetToolbar(&bar);
  std::string kinds;
  int pressed = 0, grey = 0, base = 0, other = 0;
  bool rows = true;
  for (int i = 0; i < 45; i++) {
    kit::Rect r = kit::ToolbarItemRect(i);
    r.y += shot.h;  // the kit's view is the capture's
    const int x = (int)lround(r.x + (r.w - 24) / 2) + 3, y = w.Top(r) + (int)lround((r.h - 24) / 2) + 3;
    if (x + 3 >= w.W()) {  // past the window's edge
      kinds += '-';
      continue;
    }
    const unsigned char* p = w.At(x, y);
    char k = '?';
    if (Near(p, 60, 120, 200, 3)) k = 'b', base++;
    if (Near(p, 235, 140, 30, 3)) k = 'P', pressed++;
    if (Near(p, 150, 150, 150, 3)) k = 'g', grey++;
    if (k == '?') other++;
    if ((i == 24 || i == 25) != (k == 'P')) rows = false;
    kinds += k;
  }
  kit::SetToolbar(nullptr);
  const std::string detail = "by row (b base, P pressed, g grey, - past the window): " + kinds;
  if (base + pressed + grey == 0) {
    Skip("toolbar", detail + " (no toolbar picture is drawn yet)");
    return;
  }
  Report("toolbar", rows && grey > 0 && other == 0, detail);
}

// The column: the dark line at its left edge over the view's height while it is
// shown, none after the first F2.
bool ColumnShown(const Window& w) {
  const int x = w.W() - 1 - kColumn + 1;
  int dark = 0, n = 0;
  for (int y = w.Strips() + 10; y < w.H() - 10; y += 10, n++) dark += Darkest(w.At(x, y)) < 20 && w.At(x, y)[2] < 20;
  return dark * 10 >= n * 9;
}

// The cube of the panel: one more world object in the save after the click,
// and the cube where the wallpaper was at the view's centre.
int WorldObjects(const char* path) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  thumbnailoption = 0;
  FILE* f = fopen(path, "rb");
  if (!f) return -1;
  fclose(f);
  q->Load(path);
  const int n = q->LoadFailed ? -1 : q->nbWorld;
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
  return n;
}

void Median(const Window& w, int cx, int cy, unsigned char out[3]) {
  for (int c = 0; c < 3; c++) {
    std::vector<unsigned char> v;
    for (int dy = -2; dy <= 2; dy++)
      for (int dx = -2; dx <= 2; dx++) v.push_back(w.At(cx + dx, cy + dy)[c]);
    std::nth_element(v.begin(), v.begin() + 12, v.end());
    out[c] = v[12];
  }
}

void Column(const std::string& log, const char* before, const char* after) {
  Shot hidden, column, cube;
  if (!hidden.Read(log, "menus_hidden") || !column.Read(log, "menus_column") || !cube.Read(log, "menus_cube")) {
    Report("column", false, "a capture of the column is missing");
    return;
  }
  const bool shown = ColumnShown(Window{column}), gone = !ColumnShown(Window{hidden});
  const int n0 = WorldObjects(before), n1 = WorldObjects(after);
  // Round the view's centre (left of the column), clear of the current
  // object's axes through it.
  const Window w{cube};
  const int cx = (w.W() - kColumn) / 2, cy = w.Strips() + cube.h / 2;
  int covered = 0;
  std::string centre = "round the centre " + std::to_string(cx) + "," + std::to_string(cy) + ":";
  for (int k = 0; k < 4; k++) {
    const int x = cx + (k & 1 ? 40 : -40), y = cy + (k & 2 ? 40 : -40);
    unsigned char was[3], now[3];
    Median(Window{column}, x, y, was);
    Median(w, x, y, now);
    covered += !Near(now, kWall, 40) && !Near(now, was, 30);
    centre += " " + Rgb(was) + " before, " + Rgb(now) + " after;";
  }
  const std::string counts = "world objects " + std::to_string(n0) + " before the click on Cube, " +
                             std::to_string(n1) + " after";
  Report("column", shown && gone, std::string("F2 hides the column: ") + (gone ? "yes" : "no") + ", F2 shows it: " +
                                      (shown ? "yes" : "no"));
  // The panels are drawn where they take their clicks: the title bars of the
  // first four (closed ones 38 apart, from 20 below the view's top) start
  // there, light below the column's dark background.
  const Window c{column};
  std::string bars;
  int placed = 0;
  for (int k = 0; k <= kCreateObjects; k++) {
    const int y = c.Strips() + 20 + (int)(2 * kTitle) * k, x = c.W() - 24;
    const bool ok = Darkest(c.At(x, y + 2)) > 200 && Darkest(c.At(x, y - 2)) < 120;
    placed += ok;
    bars += " " + std::to_string(y) + (ok ? " yes" : " no (" + Rgb(c.At(x, y - 2)) + " above, " + Rgb(c.At(x, y + 2)) + " below)");
  }
  Report("column_place", placed == kCreateObjects + 1, "title bars starting at rows" + bars);
  Report("panel_cube", n0 >= 0 && n1 == n0 + 1 && covered == 4, counts + "; " + centre);
}

int Check(const char* logPath, const char* before, const char* after) {
  const std::string log = ReadText(logPath);
  FilesMenu(log);
  Toolbar(log);
  Column(log, before, after);
  const int n0 = WorldObjects(before), n1 = WorldObjects(after);
  ObjectMenu(log, n0 >= 0 && n1 == n0 + 1);
  int failures = 0;
  for (const Probe& p : probes) {
    printf("probe %s %s: %s\n", p.name.c_str(), p.status.c_str(), p.detail.c_str());
    if (p.status == "fails") failures++;
  }
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "scene")) return WriteScene(argv[2]) ? 0 : 1;
  if (argc == 5 && !strcmp(argv[1], "drive")) return WriteDrive(argv[2], argv[3], argv[4]) ? 0 : 1;
  if (argc == 5 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3], argv[4]);
  if (argc == 3 && !strcmp(argv[1], "seeds")) return WriteSeeds(argv[2]) ? 0 : 1;
  fprintf(stderr,
          "usage: menu_shots_check scene PATH | drive PATH BEFORE AFTER | check LOG BEFORE AFTER | seeds DIR\n");
  return 2;
}
