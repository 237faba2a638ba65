// The object list panel at the right edge of the 3D view: world objects above,
// added objects below, drawn and clicked in one call a frame; the texture count
// of an object; and the switch that leaves light editing.
#include "editor/frame/objectlist.h"

#include <math.h>    // Required for: truncf()
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memset()

#include "editor/core/interface/toolbar.h"
#include "editor/core/view/camera.h"
#include "editor/state/interface.h"
#include "editor/state/modes.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

int worldlist = 0, addedlist = 0;
int sceneselectedwo = -1;
int COUNTDOUBLECLICWALS = 0;
int DOUBLECLICWALS = 0;
int ACT_REPLACE_CAMERA = 0;

namespace {

enum { KEY_LEFT_SHIFT = 329, KEY_LEFT_CONTROL = 332, WHITE_TEXTURE = 1023, TEXTURE_SLOTS = 448 };
enum { LINE_SIZE = 128 };  // a line of the list: 127 characters and the terminator

// Truncation toward zero that never leaves the int range (a NaN gives 0).
int Trunc(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return 2147483520;
  if (v <= -2147483520.0f) return -2147483520;
  return (int)truncf(v);
}

int Max(int a, int b) { return a > b ? a : b; }
int Min(int a, int b) { return a < b ? a : b; }

int Clamped(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

struct Colour {
  float r, g, b;
};

Colour HeaderColour() {
  if (params_icons_family == 2) return {0.8f, 0.4f, 0.8f};
  if (params_icons_family == 1) return {0.4f, 0.8f, 0.0f};
  return {1.0f, 0.4f, 0.0f};
}

// Sizes in pixels, from the video window height and the script editor's glyph height.
struct Layout {
  float R;            // row height
  float width;        // panel width
  float column;       // scroll column width
  float thumb;        // scroll thumb width
  float thumbIn;      // thumb inset in the column
  float nameScale;    // names and headers
  float numberScale;  // indices and texture counts
  float tagScale;
  int half;  // RENDERY / 2
  int V;     // rows a scrolled half shows
};

Layout MakeLayout() {
  Layout L;
  const float k = (float)Render.height / 1080.0f;
  const float u = k * (float)TextEditor.editorFont.bitmapHeight;
  L.R = u / 2;
  L.width = 5 * u;
  L.column = 24 * k;
  L.thumb = 16 * k;
  L.thumbIn = 4 * k;
  L.nameScale = 0.49f * k;
  L.numberScale = 0.343f * k;
  L.tagScale = 0.26f * k;
  L.half = RENDERY / 2;
  L.V = L.R > 0 ? Max(0, Trunc((float)L.half / L.R - 2)) : 0;
  return L;
}

// One half of the list: its table, count, first shown index and place.
struct Half {
  bool added;
  CObject3D** table;
  int count;
  int* first;
  int top;
  const char* header;
  const char* indexRoom;  // the index column's width, as text at the name scale
};

Half WorldHalf() { return {false, Scene.World, Clamped(Scene.nbWorld), &worldlist, 0, "WORLD OBJECTS", "ww"}; }

Half AddedHalf(const Layout& L) {
  return {true, Scene.Added, Clamped(Scene.nbAdded), &addedlist, L.half, "ADDITIONNALS", "w"};
}

bool ActiveHalf(const Half& h) { return (TOGGLE_ADDED != 0) == h.added; }

CObject3D* ObjectAt(const Half& h, int i) { return i >= 0 && i < h.count ? h.table[i] : nullptr; }

void Box(float x, float y, float w, float h, float r, float g, float b, float a) {
  Render.SetTexture(WHITE_TEXTURE);
  Render.Quad(x, y, w, h, 0, 0, 1, 1, r, g, b, a);
}

bool OverPanel(const Layout& L) { return xMouse > RENDERX - L.width && xMouse < RENDERX; }

bool MouseInHalf(const Layout& L, const Half& h) { return h.added ? yMouse > L.half : yMouse < L.half; }

// The camera around the current object, then the focus on it.
void PlaceCamera() {
  CameraPlacement();
  SetFocus();
}

void DrawHalf(const Layout& L, const Half& h) {
  Fonte& font = TextEditor.editorFont;
  const Colour hc = HeaderColour();
  const int N = h.count;
  if (*h.first < 0 || *h.first > SCENE_OBJECTS) *h.first = 0;
  const int first = *h.first;
  const int e = (float)(N + 1) * L.R <= (float)L.half ? N : L.V;
  const int shown = Max(0, first + e > N ? N - first : e);
  const float left = (float)RENDERX - L.width;

  Box(left, (float)h.top, L.width, L.R, 0, 0, 0, 0.5f);
  font.AffString2(left + 3, (float)h.top, h.header, hc.r, hc.g, hc.b, L.nameScale);

  const bool inHalf = OverPanel(L) && MouseInHalf(L, h);
  const bool counts = inHalf && TabKeys[KEY_LEFT_CONTROL];
  const bool indices = inHalf && TabKeys[KEY_LEFT_SHIFT];
  const bool active = ActiveHalf(h);
  for (int row = 0; row < shown; ++row) {
    const int i = first + row;
    CObject3D* o = ObjectAt(h, i);
    const float y = (float)h.top + (float)(row + 1) * L.R;
    const bool selected = active && TOGGLE_SELECTION && WorldObjectSelected[i] != 0;
    const float b = selected ? 0.3f : 0.0f;
    char text[LINE_SIZE];
    const char* name = o ? o->Name : "";
    // The name field may lack its terminator: at most 127 characters are read.
    if (selected)
      snprintf(text, sizeof text, "*%.*s", OBJECT_NAME_SIZE - 2, name);
    else
      snprintf(text, sizeof text, "%.*s", OBJECT_NAME_SIZE - 1, name);

    Colour c = {0.5f + b, 0.5f + b, 0.5f + b};
    if (active && i == Scene.Focus) {
      Box(left, y, L.width, L.R, 1, 1, 1, 0.3f);
      c = {hc.r + b, hc.g + b, hc.b + b};
    }
    float x = left + 3;
    if (indices) {
      char number[16];
      snprintf(number, sizeof number, "%d", i);
      font.AffString2(x, y, number, 0.5f, 0.5f, 1.0f, L.numberScale);
      x += font.LenStrings(h.indexRoom, L.nameScale);
    }
    font.AffString2(x, y, text, c.r, c.g, c.b, L.nameScale);
    const float end = x + font.LenStrings(text, L.nameScale);
    if (!o) continue;
    if (counts) {
      char number[24];
      snprintf(number, sizeof number, "[%d]", numberTex(o));
      font.AffString2(end, y, number, 0.6f + b, 0.8f + b, 0.8f + b, L.numberScale);
    }
    const char* tags[2] = {nullptr, nullptr};
    if (!h.added) {
      if (Scene.WorldTrees[i]) {
        tags[0] = "TREE";
        if (Scene.WorldNodesCount[i] > 0) tags[1] = "NODES";
      }
    } else {
      if (o->child) tags[0] = "LOD";
      if (o->Impostor != -1) tags[tags[0] ? 1 : 0] = "IMPOSTOR";
    }
    for (const char* tag : tags)
      if (tag) font.AffString2(end - 0.15f * font.LenStrings(tag, L.tagScale), y, tag, 0.7f, 0.3f, 0.3f, L.tagScale);
  }

  if (N > 0) {
    const float span = (float)L.half - L.R;
    const int t = Trunc((float)first * span / (float)N + L.R);
    const int bottom = Trunc((float)(first + shown) * span / (float)N + L.R);
    const float y0 = (float)(h.top + t + 2), y1 = (float)(h.top + Min(L.half, bottom) - 2);
    if (y1 > y0) Box(left - L.column + L.thumbIn, y0, L.thumb, y1 - y0, hc.r, hc.g, hc.b, 0.5f);
  }
}

// Leaves the multiple selection of the table being left and switches tables.
void SwitchTables(bool toAdded) {
  TOGGLE_SELECTION = 0;
  const bool leavingAdded = TOGGLE_ADDED != 0;
  CObject3D** table = leavingAdded ? Scene.Added : Scene.World;
  const int n = Clamped(leavingAdded ? Scene.nbAdded : Scene.nbWorld);
  for (int i = 0; i < n; ++i) {
    if (WorldObjectSelected[i] && table[i]) table[i]->Modified = 1;
    WorldObjectSelected[i] = 0;
  }
  SendMessage(1, 12, 40179, 1);
  SetEnablingStateToolBar();
  TOGGLE_ADDED = toAdded ? 1 : 0;
}

void ClickPanel(const Layout& L, const Half& h, float yPrime) {
  Scene.FocusOld = Scene.Focus;
  const bool active = ActiveHalf(h);
  if (active && TabKeys[KEY_LEFT_CONTROL] && !TOGGLE_SELECTION) {
    const int old = Scene.Focus;
    if (old >= 0 && old < h.count) WorldObjectSelected[old] = 1;
    TOGGLE_SELECTION = 1;
    SendMessage(1, 12, 40179, 3);
    SetEnablingStateToolBar();
  }
  int k = Max(0, Trunc((float)*h.first + yPrime / L.R));
  if (k > h.count - 1) k = h.count - 1;
  Scene.Focus = k;
  if (k < *h.first) *h.first = Max(0, k - 1);

  if (!active) {
    SwitchTables(h.added);
  } else if (TOGGLE_SELECTION) {
    if (k >= 0 && k < h.count) WorldObjectSelected[k] ^= 1;
  } else {
    CObject3D* o = ObjectAt(h, k);
    if (DOUBLECLICWALS && o) {
      Scene.CamZoom = o->Radius + 2;
      PlaceCamera();
    }
    DOUBLECLICWALS = 0;
  }
  if (Scene.Focus != sceneselectedwo) ACT_REPLACE_CAMERA = 1;
  sceneselectedwo = Scene.Focus;
  Bouton[0] = 0;
}

void Mouse(const Layout& L) {
  if (yMouse <= SIZE_FILEBAR_H) return;
  const bool upper = yMouse < L.half;
  const Half h = upper ? WorldHalf() : AddedHalf(L);
  const float yPrime = (float)(yMouse - SIZE_FILEBAR_H) - L.R - (upper ? 0.0f : (float)L.half);
  const float left = (float)RENDERX - L.width;
  if (Bouton[0]) {
    if ((float)xMouse > left - 16 && (float)xMouse < left) {
      const int at = L.half > 0 ? Trunc(yPrime * (float)h.count / (float)L.half) : 0;
      *h.first = Max(0, Min(h.count - L.V, at));
      Bouton[0] = 0;
    } else if (OverPanel(L)) {
      ClickPanel(L, h, yPrime);
    }
  }
  if (WHEEL_VALUE != 0 && (float)xMouse > left - 24 && xMouse < RENDERX) {
    const long long moved = (long long)*h.first + WHEEL_VALUE;
    *h.first = moved < 0 ? 0 : moved > h.count ? h.count : (int)moved;
    if (*h.first + L.V > h.count) *h.first = Max(0, h.count - L.V);
  }
}

// Keeps the current object in view when something else changed it.
void FollowCurrent(const Layout& L) {
  if (Scene.Focus == sceneselectedwo) return;
  sceneselectedwo = Scene.Focus;
  const Half h = TOGGLE_ADDED ? AddedHalf(L) : WorldHalf();
  int first = *h.first;
  if (Scene.Focus > first + L.V || Scene.Focus < first) first = Scene.Focus - 1;
  if (h.count < first + L.V) first = Max(0, h.count - L.V);
  *h.first = first < 0 ? 0 : first;
}

// The double-click timer; a press within 10 frames of a release arms DOUBLECLICWALS.
void DoubleClick() {
  if (COUNTDOUBLECLICWALS > 0)
    --COUNTDOUBLECLICWALS;
  else if (COUNTDOUBLECLICWALS < 0)
    ++COUNTDOUBLECLICWALS;
  const int T = COUNTDOUBLECLICWALS;
  if (T == 0 && ACT_REPLACE_CAMERA) {
    ACT_REPLACE_CAMERA = 0;
    PlaceCamera();
  }
  if (Bouton[0] && T == 0) {
    COUNTDOUBLECLICWALS = 10;
  } else if (!Bouton[0] && T > 0) {
    COUNTDOUBLECLICWALS = -10;
  } else if (Bouton[0] && T < 0) {
    DOUBLECLICWALS = 1;
    COUNTDOUBLECLICWALS = 0;
  }
}

// The slide in or out; returns the panel's x offset.
float Slide(float R) {
  int r = scroll_toggle_list;
  float offset = 0;
  if (r > 0) {
    r = Max(0, Trunc((float)r - 1 - LEVELEDIT_TIME_DT));
    offset = (float)r * R;
  } else if (r < 0) {
    const int v = Trunc((float)r + 1 + LEVELEDIT_TIME_DT);
    r = Min(v, 0);
    if (v >= 0) toggle_list = 0;
    offset = (float)(r + 10) * R;
  }
  scroll_toggle_list = r;
  return offset;
}

}  // namespace

void WorldAddedListSelect() {
  DoubleClick();

  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
  Render.SetParams(4, 5);
  Render.SetParams(6, 1);
  Render.SetTexture(WHITE_TEXTURE);

  const Layout L = MakeLayout();
  // Without a font there is no row height: nothing to draw or to click.
  if (!(L.R > 0)) return;

  Render.SetQuadDecals(Slide(L.R), (float)SIZE_FILEBAR_H);
  const float left = (float)RENDERX - L.width;
  const int rows = Trunc((float)(RENDERY - SIZE_FILEBAR_H) / L.R);
  for (int n = 0; n < rows; ++n) Box(left, (float)n * L.R, L.width, L.R, 0.2f, 0.2f, 0.2f, (n & 1) ? 0.93f : 0.83f);
  Box(left - L.column, 0, L.column, (float)RENDERY, 0, 0, 0, 0.45f);

  DrawHalf(L, WorldHalf());
  DrawHalf(L, AddedHalf(L));
  Mouse(L);
  FollowCurrent(L);
  Render.SetQuadDecals(0, 0);
}

int numberTex(CObject3D* object) {
  if (!object || !object->Faces || object->nFaces <= 0) return 0;
  unsigned char used[TEXTURE_SLOTS];
  memset(used, 0, sizeof used);
  int n = 0;
  for (int f = 0; f < object->nFaces; ++f) {
    const int t = object->Faces[f].nT;
    if (t >= 0 && t < TEXTURE_SLOTS && !used[t]) {
      used[t] = 1;
      ++n;
    }
  }
  return n;
}

void ToggleAmpoules() {
  if (!TOGGLE_AMPOULES) return;
  TOGGLE_AMPOULES = BIDULE_SELECTED = 1 - (TOGGLE_AMPOULES & 1);
  Scene.LightsMode = 1 - (Scene.LightsMode & 1);
  SetEnablingStateToolBar();
  SendMessage(1, 12, 40154, TOGGLE_AMPOULES ? 3 : 1);
}

void VirtualPadIf() {}
