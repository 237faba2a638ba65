// The mapping edition window, drawn each frame from the tool-window stack: its
// frame and title bar, the texture of the edited faces under their mapping,
// the grid, the tagged vertices and their box, the drag previews, the status
// line and the toolbar whose buttons press the mode's keys.
#include "editor/selection/mapperwindow.h"

#include <math.h>    // Required for: cosf(), sinf(), sqrtf(), fmod(), trunc(), isfinite()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: memset()

#include <vector>

#include "editor/selection/mapperedit.h"    // Required for: MapperEditSide(), MapperEditToScreen(), MapperEditSaved()
#include "editor/state/extra_input.h"       // Required for: SELECTION_MAPPEREDIT, the box and drag flags
#include "editor/state/extra_viewport.h"    // Required for: FRONT_WINDOW, TAG_FRONT_WINDOW
#include "editor/state/hooks_interface.h"   // Required for: TabContainersOnThroughHook()
#include "editor/state/hooks_viewport.h"    // Required for: MapperWindowInHook
#include "editor/state/interface.h"         // Required for: mappereditmania
#include "editor/state/messages.h"          // Required for: TooltipMessage(), WhereIsItTheMouse()
#include "editor/state/modes.h"             // Required for: MAPPEREDIT_MANIA, BIDULE_SELECTED, MOVING_SUBWINDOWS
#include "editor/state/windowstate.h"       // Required for: XM, YM, FONT2_SCALE
#include "editor/text/editinput.h"          // Required for: Bouton, xMouse, yMouse, TabKeys
#include "editor/toolkit/builtin_images.h"  // Required for: file_family_manager()
#include "editor/toolkit/fonte.h"           // Required for: font, Rfont, Rfont2
#include "editor/toolkit/panel.h"           // Required for: HEIGHT_PANEL_TITLEBAR
#include "image/png.h"                      // Required for: READ_PNG_FROM_MEM()
#include "mesh/object/object3d.h"
#include "render/api.h"        // Required for: Render
#include "scene/editorhooks.h"  // Required for: SendMessage()
#include "scene/qel.h"          // Required for: Scene, SCENE_OBJECTS, SCENE_SLOTS
#include "scene/savestate.h"    // Required for: TOGGLE_ADDED

int loadgfxmappermania_tag = 0;

namespace {

enum {
  KEY_Z = 122,
  KEY_UP = 256,
  KEY_DOWN = 257,
  KEY_LEFT = 258,
  KEY_RIGHT = 259,
  KEY_PAGEUP = 300,
  KEY_PAGEDOWN = 301,
  KEY_LSHIFT = 329,
  KEY_LCONTROL = 332,
  SLOT_WHITE = 1023,
  SLOT_PANEL = 2040,
  SLOT_HIGHLIGHT = 1096,
  BUTTONS = 15,
};

// The toolbar, left to right: an icon slot or a label, the tooltip, the keys
// pressed and whether the click stops there.
struct Button {
  int slot;  // 0: a text button
  const char* label;
  const char* tooltip;
  int keys[2];
  bool release;
};
const Button kButtons[BUTTONS] = {
    {1097, nullptr, nullptr, {KEY_Z, KEY_PAGEDOWN}, false},
    {1098, nullptr, nullptr, {KEY_Z, KEY_PAGEUP}, false},
    {1103, nullptr, nullptr, {KEY_Z, KEY_UP}, false},
    {1104, nullptr, nullptr, {KEY_Z, KEY_DOWN}, false},
    {1105, nullptr, nullptr, {KEY_Z, KEY_LEFT}, false},
    {1106, nullptr, nullptr, {KEY_Z, KEY_RIGHT}, false},
    {1099, nullptr, "DETACH VERTICES", {'d', -1}, true},
    {1102, nullptr, "APPLY PLANAR", {'p', -1}, true},
    {1102, nullptr, "APPLY MAPPING", {'o', -1}, true},
    {0, "_4", "ALIGN 4 PIXELS", {'1', -1}, true},
    {0, "_8", "ALIGN 8 PIXELS", {'2', -1}, true},
    {0, "_16", "ALIGN 16 PIXELS", {'3', -1}, true},
    {0, "_32", "ALIGN 32 PIXELS", {'4', -1}, true},
    {0, "/2", "SQUARE /2", {'5', -1}, true},
    {0, "/4", "SQUARE /4", {'6', -1}, true},
};

struct Icon {
  int slot;
  const char* file;
};
const Icon kIcons[] = {{1096, "tb_selected.png"}, {1097, "tb_zoom+.png"}, {1098, "tb_zoom-.png"},
                       {1099, "tb_detach.png"},   {1102, "tb_planar.png"}, {1103, "tb_up.png"},
                       {1104, "tb_down.png"},     {1105, "tb_left.png"},   {1106, "tb_right.png"}};

// Z pressed by a zoom or pan button: released once no such button is held, as
// no key-up will come for it.
bool heldZ = false;

float ScreenW() { return (float)Render.width; }
float ScreenH() { return (float)Render.height; }
float TitleBar() { return 1.3f * HEIGHT_PANEL_TITLEBAR; }

CObject3D* CurrentObject() { return MapperEditCurrent(); }

bool Corners(const CObject3D& o, const CFace& f) {
  return f.v0 >= 0 && f.v0 < o.nVertices && f.v1 >= 0 && f.v1 < o.nVertices && f.v2 >= 0 && f.v2 < o.nVertices;
}

bool MouseIn(float left, float top, float w, float h) {
  const float x = (float)xMouse, y = (float)yMouse;
  return left < x && x < left + w && top < y && y < top + h;
}

void ButtonBox(float x, int n, float* left, float* w, float* h) {
  const float H = ScreenH();
  *left = x + 25 * n * H / 1080;
  *w = 25 * H / 1080;
  *h = 22 * H / 1080;
}

// The hovered button's highlight over it, and the button's answer.
bool ButtonEnd(float left, float top, float w, float h) {
  if (!MouseIn(left, top, w, h)) return false;
  Render.SetTexture(SLOT_HIGHLIGHT);
  Render.SetParams(6, 62);
  Render.Quad(left, top, w, h, 0, 0, 1, 1, 1, 1, 1, 1);
  Render.SetParams(6, 1);
  return WhereIsItTheMouse() == ZONE_VIEW && Bouton[0] == 1;
}

void Rect(float x, float y, float w, float h, float r, float g, float b, float a = 1) {
  Render.Quad(x, y, w, h, 0, 0, 1, 1, r, g, b, a);
}

// Liang-Barsky: the part of the segment inside the viewport, as parameters.
bool Clip(float x0, float y0, float dx, float dy, float* t0, float* t1) {
  const float left = Render.viewport[0], top = Render.viewport[1];
  const float right = left + Render.viewport[2], bottom = top + Render.viewport[3];
  const float p[4] = {-dx, dx, -dy, dy};
  const float q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  *t0 = 0;
  *t1 = 1;
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const float t = q[k] / p[k];
    if (p[k] < 0) {
      if (t > *t1) return false;
      if (t > *t0) *t0 = t;
    } else {
      if (t < *t0) return false;
      if (t < *t1) *t1 = t;
    }
  }
  return *t0 <= *t1;
}

void DashedBox(const float* a, const float* b, float r, float g, float bl) {
  DrawLinePointilles(a[0], a[1], b[0], a[1], r, g, bl);
  DrawLinePointilles(b[0], a[1], b[0], b[1], r, g, bl);
  DrawLinePointilles(b[0], b[1], a[0], b[1], r, g, bl);
  DrawLinePointilles(a[0], b[1], a[0], a[1], r, g, bl);
}

float Distance(float x, float y, const float* p) { return sqrtf((x - p[0]) * (x - p[0]) + (y - p[1]) * (y - p[1])); }

// The frame's selected faces in index order (their corners; -1 for a face
// with a corner outside the object), those picked under the mouse, and the
// tagged vertices: each array of the object is read once a frame.
struct Corners3 {
  int v0, v1, v2;
};
struct FrameLists {
  std::vector<Corners3> faces;
  std::vector<Corners3> picked;
  std::vector<int> tagged;
  std::vector<CVector2> screen;
};
FrameLists Lists;

// The texture shown: that of the last selected face whose slot holds a
// texture of the scene. Lists the selected faces on the way.
int ShownTexture(const CObject3D& o) {
  Lists.faces.clear();
  Lists.picked.clear();
  TabContainersOnThroughHook();
  int texture = 0, asked = -1;
  bool active = false;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    if (!f.tag2) continue;
    const Corners3 c = Corners(o, f) ? Corners3{f.v0, f.v1, f.v2} : Corners3{-1, -1, -1};
    Lists.faces.push_back(c);
    if (f.tag3) Lists.picked.push_back(c);
    if (f.nT != asked) {
      asked = f.nT;
      active = Render.IsActiveTexture(asked);
    }
    if (active) texture = asked;
  }
  Render.Flush();
  TabContainersOffThroughHook();
  return texture;
}

void Shadow(float wx, float wy, float S, float T) {
  Render.SetParams(6, 1);
  Render.SetTexture(SLOT_WHITE);
  const float x = wx - 2 + 0.0075f * ScreenW(), y = wy - T + 0.0075f * ScreenH();
  const float w = S + 26, h = S + 2 * T;
  for (int k = 0; k < 10; ++k) Rect(x + k, y + k, w - 2 * k, h - 2 * k, 0, 0, 0, 0.025f);
}

void Frame(float wx, float wy, float S, float T) {
  Render.SetTexture(SLOT_PANEL);
  Rect(wx - 2, wy - T - 1, S + 28, S + 2 * T + 2, 0, 0, 0);
  Rect(wx - 1, wy - T - 2, S + 26, S + 2 * T + 3, 0, 0, 0);
  Render.Quad(wx - 1, wy - T - 1, S + 26, S + 2 * T + 1, 0, 1, 1, 0, 1, 1, 1, 1);
  Rect(wx - 1, wy - T - 1, 1, 1, 0, 0, 0);
  Rect(wx + S + 24, wy - T - 1, 1, 1, 0, 0, 0);
  Rect(wx - 1, wy - T, S + 26, T, 1, 1, 1);
  Rect(wx, wy - T - 1, S + 24, T + 1, 1, 1, 1);
}

void Texture(int texture, float wx, float wy, float S) {
  Render.Flush();
  TabContainersOnThroughHook();
  Render.SetTexture(texture);
  const float u1 = MAPPEREDIT_XY1[0], v1 = MAPPEREDIT_XY1[1], u2 = MAPPEREDIT_XY2[0], v2 = MAPPEREDIT_XY2[1];
  Render.Quad(wx, wy, S, S, u1, v1, u2, v2, 0, 0, 0, 1);
  Render.Quad(wx, wy + 1, S - 1, S - 2, u1, v1, u2, v2, 0.7f, 0.7f, 0.7f, 1);
  Render.Flush();
  TabContainersOffThroughHook();
}

// The close box's area at the right end of the title bar (0.5 T is 0.65 of the
// panels' title-bar height).
bool OverClose(float wx, float wy, float S, float T) {
  const float H = ScreenH(), g = (float)Rfont2.bitmapHeight;
  const float x = (float)xMouse, y = (float)yMouse;
  return wx + S + 8 - 0.5f * T < x && x < wx + S + 8 + FONT2_SCALE * 1.25f * H / 1080 * g && wy - T < y && y < wy;
}

void Title(float wx, float wy, float S, float T) {
  const float scale = FONT2_SCALE * 0.5625f * ScreenH() / 1080;
  font.AffString2((float)(int)(wx + 16) - 9, (float)(int)wy - T, "Mapping Edition", 0.75f, 0.75f, 0.75f, scale);
  const float c = OverClose(wx, wy, S, T) ? 0 : 0.75f;
  font.AffString2((float)(int)(wx + S + 8) - 6.25f * ScreenH() / 1080, (float)(int)wy - T, "<", c, c, c, scale);
}

// The title-bar drag and the close box; the new place is written to *nx, *ny.
void TitleBarAndClose(float wx, float wy, float S, float T, float* nx, float* ny) {
  if (WhereIsItTheMouse() == ZONE_PANELS) return;
  const float P = (float)((yMouse - YM) * MAPPEREDIT_MANIA_MOVE_WINDOW);
  const float x = (float)xMouse, y = (float)yMouse;
  // Another window's drag keeps this one still.
  const bool ours = MAPPEREDIT_MANIA_MOVE_WINDOW || !MOVING_SUBWINDOWS;
  if (Bouton[0] == 1 && ours && wx < x && x < wx + S && wy - T + P < y && y < wy + P) {
    TAG_FRONT_WINDOW = 0;
    SELECTION_MAPPEREDIT = 0;
    MOVING_SUBWINDOWS = 1;
    if (MAPPEREDIT_MANIA_MOVE_WINDOW) {
      float px = wx + xMouse - XM, py = wy + yMouse - YM;
      const float right = (float)Render.GetWidth() - 5 - (T + S), bottom = (float)Render.GetHeight() - 5 - (T + S);
      if (px > right) px = right;
      if (py > bottom) py = bottom;
      if (px < 5) px = 5;
      if (py < T + 5) py = T + 5;
      *nx = px;
      *ny = py;
    }
    MAPPEREDIT_MANIA_MOVE_WINDOW = 1;
    XM = xMouse;
    YM = yMouse;
  }
  if (Bouton[0] == 0 && MAPPEREDIT_MANIA_MOVE_WINDOW) MAPPEREDIT_MANIA_MOVE_WINDOW = MOVING_SUBWINDOWS = 0;
  if (!MAPPEREDIT_MANIA_MOVE_WINDOW && FRONT_WINDOW == 1 && Bouton[0] == 1 && OverClose(wx, wy, S, T)) {
    Bouton[0] = 0;
    MOVING_SUBWINDOWS = MAPPEREDIT_MANIA = BIDULE_SELECTED = 0;
    Render.SetParams(6, 1);
    Render.SetTexture(SLOT_WHITE);
    Rect(wx - 2, wy - T, S + 26, S + 2 * T, 1, 1, 1, 0.5f);
    SendMessage(1, 12, 40232, 1);
  }
}

void Grid(float wx, float wy, float S) {
  Render.Flush();
  Render.SetViewport((int)wx, (int)wy, (int)(wx + S), (int)(wy + S));
  for (int k = -64; k <= 64; ++k) {
    const float c = k % 4 == 0 ? 0 : 0.35f, at = k / 4.0f;
    CVector2 a, b;
    a.Init(32, at);
    b.Init(-32, at);
    const CVector2 p = MapperEditToScreen(a), q = MapperEditToScreen(b);
    if (wy < p.y && p.y < wy + S) Render.Line(p.x, p.y, q.x, q.y, c, c, c);
    a.Init(at, 32);
    b.Init(at, -32);
    const CVector2 s = MapperEditToScreen(a), t = MapperEditToScreen(b);
    if (wx < s.x && s.x < wx + S) Render.Line(s.x, s.y, t.x, t.y, c, c, c);
  }
}

// The selected faces' mapping triangles, then those picked under the mouse in
// red; the tagged vertices are listed on the way.
void Edges(const CObject3D& o, float wx, float wy, float S) {
  Render.Flush();
  Render.SetViewport((int)wx, (int)(wy + 1), (int)(wx + S), (int)(wy + 1 + S));
  std::vector<CVector2>& screen = Lists.screen;
  screen.resize((size_t)o.nVertices);
  Lists.tagged.clear();
  const MapperEditTransform to;
  for (int i = 0; i < o.nVertices; ++i) {
    screen[(size_t)i] = to(o.Vertices[i].Map);
    if (o.Vertices[i].tag) Lists.tagged.push_back(i);
  }
  for (int pass = 0; pass < 2; ++pass) {
    const float g = pass ? 0 : 1.0f / 3, b = pass ? 0 : 1;
    for (const Corners3& c : pass ? Lists.picked : Lists.faces) {
      if (c.v0 < 0) continue;
      const CVector2 &p = screen[(size_t)c.v0], &q = screen[(size_t)c.v1], &r = screen[(size_t)c.v2];
      Render.Line(p.x, p.y, q.x, q.y, 1, g, b);
      Render.Line(q.x, q.y, r.x, r.y, 1, g, b);
      Render.Line(r.x, r.y, p.x, p.y, 1, g, b);
    }
  }
  Render.SetParams(6, 0);
}

// Blue crosses on the tagged vertices, and their box with its two handles.
void Vertices(CObject3D* o) {
  const CVector2* saved = MapperEditSaved(o);
  if (!saved) return;
  float lo[2] = {1000, 1000}, hi[2] = {-1000, -1000};
  bool any = false;
  for (int i : Lists.tagged) {
    const CVector2 p = MapperEditToScreen(saved[i]);
    Render.Line(p.x - 2, p.y, p.x + 2, p.y, 0, 0, 1);
    Render.Line(p.x, p.y - 2, p.x, p.y + 2, 0, 0, 1);
    if (p.x < lo[0]) lo[0] = p.x;
    if (p.y < lo[1]) lo[1] = p.y;
    if (p.x > hi[0]) hi[0] = p.x;
    if (p.y > hi[1]) hi[1] = p.y;
    any = true;
  }
  if (!any) return;
  for (int k = 0; k < 2; ++k) lo[k] -= 2, hi[k] += 2;
  const float c = MOVING_MAPPING_MAPPEREDIT ? 0 : 1;
  DashedBox(lo, hi, 1, c, c);
  Render.SetTexture(SLOT_WHITE);
  for (const float* corner : {lo, hi}) {
    if (Distance((float)xMouse, (float)yMouse, corner) < 4)
      Rect(corner[0] - 3, corner[1] - 3, 6, 6, 1, 0, 0);
    else
      Rect(corner[0] - 2, corner[1] - 2, 4, 4, 1, 1, 0);
  }
  for (int k = 0; k < 2; ++k) MAPPEREDIT_MINBOX[k] = lo[k], MAPPEREDIT_MAXBOX[k] = hi[k];
}

void ScalePreview() {
  if (!MAPPEREDIT_SCALEMIN && !MAPPEREDIT_SCALEMAX) return;
  if (TabKeys[KEY_LSHIFT]) {
    const float w = MAPPEREDIT_SCALE2[0] - MAPPEREDIT_SCALE1[0], h = MAPPEREDIT_SCALE2[1] - MAPPEREDIT_SCALE1[1];
    const float m = w < h ? w : h;
    if (MAPPEREDIT_SCALEMAX) {
      MAPPEREDIT_SCALE2[0] = MAPPEREDIT_SCALE1[0] + m;
      MAPPEREDIT_SCALE2[1] = MAPPEREDIT_SCALE1[1] + m;
    } else {
      MAPPEREDIT_SCALE1[0] = MAPPEREDIT_SCALE2[0] - m;
      MAPPEREDIT_SCALE1[1] = MAPPEREDIT_SCALE2[1] - m;
    }
  }
  DashedBox(MAPPEREDIT_SCALE1, MAPPEREDIT_SCALE2, 1, 0, 0);
}

void RotationPreview() {
  if (!MAPPEREDIT_ROTATEMIN && !MAPPEREDIT_ROTATEMAX) return;
  const float* a = MAPPEREDIT_MINBOX;
  const float* b = MAPPEREDIT_MAXBOX;
  const float cx = (a[0] + b[0]) / 2, cy = (a[1] + b[1]) / 2;
  const float corners[4][2] = {{a[0], a[1]}, {b[0], a[1]}, {b[0], b[1]}, {a[0], b[1]}};
  const float c = cosf(MAPPEREDIT_ANGLE), s = sinf(MAPPEREDIT_ANGLE);
  float p[4][2];
  for (int k = 0; k < 4; ++k) {
    const float dx = corners[k][0] - cx, dy = corners[k][1] - cy;
    p[k][0] = cx + dx * c + dy * s;
    p[k][1] = cy - dx * s + dy * c;
  }
  for (int k = 0; k < 4; ++k) DrawLinePointilles(p[k][0], p[k][1], p[(k + 1) % 4][0], p[(k + 1) % 4][1], 1, 0, 0);
}

void ToolbarBackground(float wx, float wy, float S) {
  const float H = ScreenH();
  Render.SetTexture(SLOT_WHITE);
  Rect(wx, wy + S - 24 * H / 1080, 2 + 375 * H / 1080, 24 * H / 1080, 0, 0, 0);
  Rect(wx + 1, wy + S - 24 * H / 1080 + 1, 375 * H / 1080, 24 * H / 1080 - 2, 0.91f, 0.91f, 0.91f);
  Render.SetParams(6, 1);
}

void Status(int texture, float wx, float wy, float S) {
  char text[160];
  if (!MapperWindowStatus(texture, text, (int)sizeof text)) return;
  const float H = ScreenH();
  Rfont.AffString2(wx + 387.5f * H / 1080, wy + S - (float)(int)(23 * H / 1080), text, 1, 1, 1,
                   FONT2_SCALE * 0.3125f * H / 1080);
}

void Toolbar(float wx, float wy, float S) {
  const float x0 = wx + 1, y0 = wy + S - (float)(int)(23 * ScreenH() / 1080);
  bool zoomOrPan = false;
  for (int n = 0; n < BUTTONS; ++n) {
    const Button& b = kButtons[n];
    const bool pressed = b.slot ? TB_Button(x0, y0, b.slot, n) : TB_ButtonText(x0, y0, b.label, n);
    float left, w, h;
    ButtonBox(x0, n, &left, &w, &h);
    if (b.tooltip && MouseIn(left, y0, w, h)) TooltipMessage(b.tooltip);
    // Only the front window answers clicks.
    if (!pressed || FRONT_WINDOW != 1) continue;
    for (int key : b.keys)
      if (key >= 0) TabKeys[key] = 1;
    if (b.release) Bouton[0] = 0;
    if (b.keys[0] == KEY_Z) zoomOrPan = true;
  }
  if (heldZ && !zoomOrPan) TabKeys[KEY_Z] = 0;
  heldZ = zoomOrPan;
}

bool InsideArea(float x, float y) {
  const float S = MapperEditSide(), wx = mappereditmania[0], wy = mappereditmania[1];
  return wx < x && x < wx + S && wy < y && y < wy + S;
}

}  // namespace

bool MapperManiaWindowIn() { return MAPPEREDIT_MANIA && InsideArea((float)xMouse, (float)yMouse); }

void InstallMapperWindowHooks() { MapperWindowInHook = MapperManiaWindowIn; }

void LoadGfxMapperMania() {
  if (loadgfxmappermania_tag) return;
  loadgfxmappermania_tag = 1;
  Render.SetParams(7, 16);
  for (const Icon& icon : kIcons) {
    const unsigned char* bytes = nullptr;
    int length = file_family_manager("Graphics", icon.file, &bytes);
    if (length < 0) length = -length;
    if (!bytes || length <= 0) continue;
    IMAGE_DATAS image;
    memset(&image, 0, sizeof image);
    READ_PNG_FROM_MEM((const char*)bytes, length, &image, 0);
    // A one-byte-a-pixel picture is no RGBA texture.
    if (image.data && !image.grayscale && image.width > 0 && image.height > 0)
      Render.CreateTexture(icon.slot, image.width, image.height, (char*)image.data, image.width, image.height, 1);
    free(image.data);
  }
  Render.SetParams(7, 15);
}

bool TB_ButtonSelect(float x, float y, int n) {
  float left, w, h;
  ButtonBox(x, n, &left, &w, &h);
  return MouseIn(left, y, w, h) && Bouton[0] == 1;
}

bool TB_Button(float x, float y, int slot, int n) {
  float left, w, h;
  ButtonBox(x, n, &left, &w, &h);
  Render.SetTexture(slot);
  Render.Quad(left, y, w, h, 0, 0, 1, 1, 1, 1, 1, 1);
  return ButtonEnd(left, y, w, h);
}

bool TB_ButtonText(float x, float y, const char* text, int n) {
  float left, w, h;
  ButtonBox(x, n, &left, &w, &h);
  font.AffString_c2(left + w / 2, y + 2, text ? text : "", 1, 1, 1, 0.5f * ScreenH() / 1080);
  return ButtonEnd(left, y, w, h);
}

void DrawLinePointilles(float x0, float y0, float x1, float y1, float r, float g, float b) {
  const float dx = x1 - x0, dy = y1 - y0;
  float t0, t1;
  if (!isfinite(dx) || !isfinite(dy) || !Clip(x0, y0, dx, dy, &t0, &t1)) return;
  const float ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  const float cx = (t1 - t0) * dx, cy = (t1 - t0) * dy;
  // The clipped part lies within the viewport; the bound only keeps the count an int.
  const float pieces = sqrtf(cx * cx + cy * cy) / 12;
  const int n = pieces < 1e6f ? (int)pieces : 1000000;
  for (int k = 0; k < n; k += 2) {
    const float s = (float)k / n, e = (float)(k + 1) / n;
    Render.Line(ax + s * cx, ay + s * cy, ax + e * cx, ay + e * cy, r, g, b);
  }
}

void drawredcircle(float x, float y, float radius) {
  for (int k = 0; k < 8; ++k) {
    const float a = k * 0.785398163f, c = (k + 1) * 0.785398163f;
    Render.Line(x + radius * cosf(a), y + radius * sinf(a), x + radius * cosf(c), y + radius * sinf(c), 1, 0, 0);
  }
}

bool MapperWindowStatus(int texture, char* out, int size) {
  if (!out || size <= 0) return false;
  out[0] = 0;
  if (!InsideArea((float)xMouse, (float)yMouse) || texture < 0 || texture >= SCENE_SLOTS) return false;
  const TextureSlot& slot = Scene.Textures[texture];
  if (!slot.Pixels || slot.Width <= 0 || slot.Height <= 0) return false;
  const CVector2 m = MapperEditToMapping((float)xMouse, (float)yMouse);
  // The column and row of the texel, reduced in double so that far mapping
  // never overflows the int.
  double at[2] = {m.u, m.v};
  const int sizes[2] = {slot.Width, slot.Height};
  int texel[2];
  for (int k = 0; k < 2; ++k) {
    double c = at[k];
    if (c < 0) c -= trunc(c) - 1;
    const double t = trunc((double)sizes[k] * c);
    if (!isfinite(t)) return false;
    texel[k] = (int)fmod(t, (double)sizes[k]);
  }
  const unsigned char* p = slot.Pixels + 4 * ((size_t)texel[1] * (size_t)slot.Width + (size_t)texel[0]);
  char hex[9];
  snprintf(hex, sizeof hex, "%02X%02X%02X%02X", p[0], p[1], p[2], p[3]);
  const char* suffix = TabKeys[KEY_LCONTROL] ? "-X" : TabKeys[KEY_LSHIFT] ? "-Y" : "";
  snprintf(out, (size_t)size, "(%3.3f,%3.3f) (%d,%d) [%s] %s", m.u, m.v, texel[0], texel[1], hex, suffix);
  return true;
}

void Window_MapperMania() {
  CObject3D* o = CurrentObject();
  if (!o) return;
  const float S = MapperEditSide(), T = TitleBar();
  const float wx = mappereditmania[0], wy = mappereditmania[1];
  float nx = wx, ny = wy;
  Render.SetQuadDecals((int)ScreenW() % 2 ? 0.5f : 0, (int)ScreenH() % 2 ? 0.5f : 0);
  Render.SetParams(1, 0);
  const int texture = ShownTexture(*o);
  Shadow(wx, wy, S, T);
  Frame(wx, wy, S, T);
  Texture(texture, wx, wy, S);
  Title(wx, wy, S, T);
  TitleBarAndClose(wx, wy, S, T, &nx, &ny);
  Grid(wx, wy, S);
  Edges(*o, wx, wy, S);
  Vertices(o);
  ScalePreview();
  RotationPreview();
  ToolbarBackground(wx, wy, S);
  Status(texture, wx, wy, S);
  Toolbar(wx, wy, S);
  mappereditmania[0] = nx;
  mappereditmania[1] = ny;
  Render.SetQuadDecals(0, 0);
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
}
