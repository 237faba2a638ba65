// The scene-group tabs: their sizes, slide, drawing, the current group's mask
// check boxes and the switch of the current group with its remembered object.
#include "editor/frame/grouptabs.h"

#include "editor/state/messages.h"  // Required for: WhereIsItTheMouse
#include "editor/text/editinput.h"  // Required for: xMouse, yMouse, Bouton, RENDERY, SIZE_TRENDER_Y
#include "editor/toolkit/fonte.h"   // Required for: font, fontz, NotifyEditQuad
#include "foundation/globals.h"     // Required for: ANIM, FONT_SCALING_TEMP
#include "mesh/object/object3d.h"
#include "render/api.h"             // Required for: Render
#include "scene/qel.h"              // Required for: Scene
#include "scene/savestate.h"        // Required for: TOGGLE_ADDED

float scrollonglet = -32.0f;

namespace {

const int kGroups = 4;
const float kSlideStep = 1.5f;

void Quad(float x, float y, float w, float h, float r, float g, float b, float a) {
  Render.Quad(x, y, w, h, 0, 0, 1, 1, r, g, b, a);
  NotifyEditQuad(x, y, w, h, Render.textures[0], r, g, b, a);
}

int CurrentGroup() {
  if (Scene.CurrentGroup < 0 || Scene.CurrentGroup >= kGroups) Scene.CurrentGroup = 0;
  return Scene.CurrentGroup;
}

void FaceColour(bool hovered, float* c) {
  static const float kFamilies[3][3] = {{1.0f, 0.4f, 0}, {0.4f, 0.8f, 0}, {0.8f, 0.4f, 0.8f}};
  const int f = params_icons_family == 1 || params_icons_family == 2 ? params_icons_family : 0;
  for (int k = 0; k < 3; ++k) c[k] = hovered ? kFamilies[f][k] : 0.15f;
}

void Slide(int T) {
  if (WhereIsItTheMouse() != ZONE_VIEW || yMouse <= SIZE_FILEBAR_H_TMP) return;
  if (xMouse < T) {
    if (scrollonglet < 0) scrollonglet = scrollonglet + kSlideStep < T ? scrollonglet + kSlideStep : T;
    if (scrollonglet > T) scrollonglet = (float)T;
  } else if (scrollonglet > -T) {
    scrollonglet -= kSlideStep;
  }
}

// The current group's four mask boxes; a press strictly inside one flips its bit.
void CheckBoxes(const OngletsLayout& l, int y) {
  const float s = FONT_SCALING_TEMP, u = l.c;
  const float X = scrollonglet + 5 * s - 5;
  const int Y0 = (int)(y - 0.5f + 2 * s);
  int& mask = Scene.GroupMasks[CurrentGroup()];
  for (int k = 0; k < kGroups; ++k) {
    const float a = (k & 1) ? 17 * u : 3 * u, b = (k & 2) ? 17 * u : 3 * u;
    const float x0 = X + a, y0 = Y0 + b;
    const int bit = 1 << k;
    Quad(x0, y0, 12 * u, 12 * u, 1, 1, 1, 1);
    Quad(x0 + u, y0 + u, 10 * u, 10 * u, 0, 0, 0, 1);
    if (mask & bit) Quad(x0 + 3 * u, y0 + 3 * u, 6 * u, 6 * u, 1, 0, 0, 1);
    if (Bouton[0] == 1 && xMouse > x0 && xMouse < x0 + 12 * u && yMouse > y0 && yMouse < y0 + 12 * u) mask ^= bit;
  }
  scrollonglet = (float)(int)scrollonglet;
}

// The new group's remembered object becomes current; the camera frames it.
void SwitchTo(int group) {
  const int from = CurrentGroup();
  Scene.TabObjects[from] = Scene.Focus;
  Scene.TabModes[from] = (unsigned char)(TOGGLE_ADDED ? 1 : 0);
  Scene.CurrentGroup = group;
  Scene.Focus = Scene.FocusOld = Scene.TabObjects[group];
  TOGGLE_ADDED = Scene.TabModes[group];
  CObject3D* const* table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  if (count > SCENE_OBJECTS) count = SCENE_OBJECTS;
  const int i = Scene.Focus;
  if (i < 0 || i >= count || !table[i]) return;
  const float radius = table[i]->CalculateRadius();
  if (radius > 0.1f) Scene.CamZoom = 2 * radius;
}

}  // namespace

const char* OngletLabel(int i, bool shortLabel) {
  static const char* const kLong[kGroups] = {"First Group", "Second Group", "Third Group", "Fourth Group"};
  static const char* const kShort[kGroups] = {"First", "Second", "Third", "Fourth"};
  if (i < 0 || i >= kGroups) return "";
  return shortLabel ? kShort[i] : kLong[i];
}

OngletsLayout OngletsMeasure() {
  OngletsLayout l;
  const float r = Render.displayScale, s = FONT_SCALING_TEMP;
  l.c = (0.35f * s + 0.65f) * (0.5f * r + 0.5f);
  l.T = (int)(32 * l.c);
  l.E = RENDERY - TOGGLE_SHOWTEXTURES * SIZE_TRENDER_Y;
  l.S = l.E - SIZE_FILEBAR_H_TMP;
  const int current = CurrentGroup();
  int y = (int)(24 * l.c);
  for (int i = 0; i < kGroups; ++i) {
    l.height[i] = i == current ? (int)(0.31350115f * l.S) : (int)(0.22883296f * l.S);
    l.top[i] = y;
    y += l.height[i];
  }
  float scale = r * s * RENDERY / 2160;
  l.labelScale = scale > 1.5f ? 1.5f : scale < 0.5f ? 0.5f : scale;
  l.shortLabels = TOGGLE_SHOWTEXTURES && (int)((l.E - (SIZE_FILEBAR_H_TMP + l.T)) * 0.25f) < 110;
  return l;
}

void Onglets() {
  if (ANIM) return;
  const OngletsLayout l = OngletsMeasure();
  const int T = l.T, current = CurrentGroup();
  const float narrow = 0.7f * T;
  Slide(T);
  Render.SetParams(4, 5);
  Render.SetParams(1, 0);
  Render.SetTexture(1023);
  int hovered = -1;
  for (int i = 0; i < kGroups; ++i) {
    const int y = l.top[i], h = l.height[i];
    const float X = scrollonglet;
    const bool over = xMouse < T && y < yMouse && yMouse < y + h;
    if (over) hovered = i;
    float face[3];
    FaceColour(over, face);
    if (i == current) {
      Render.SetParams(6, 1);
      Quad(X - 2, (float)(y - 2), (float)T, (float)h, 0, 0, 0, 0.1f);
      Quad(X - 2, (float)(y - 2), (float)(T - 1), (float)(h - 1), 0, 0, 0, 0.15f);
      Render.SetParams(6, 0);
      Quad(X, (float)y, (float)T, (float)h, 0.7f, 0.7f, 0.7f, 1);
      Quad(X + 1, (float)(y + 1), (float)(T - 2), (float)(h - 2), face[0], face[1], face[2], 1);
      CheckBoxes(l, y);
    } else {
      const int tall = i == kGroups - 1 ? (int)(l.E - y) : h;
      const int g = i == current - 1 ? -1 : 0;
      Render.SetParams(6, 1);
      Quad(X - 2, (float)(y - 3), narrow, (float)(h + 1), 0, 0, 0, 0.1f);
      Quad(X - 2, (float)(y - 2), narrow - 1, (float)(h - 1), 0, 0, 0, 0.15f);
      Render.SetParams(6, 0);
      Quad(X, (float)y, narrow, (float)(tall + 1), 0, 0, 0, 1);
      Quad(X + 1, (float)(y + 1), narrow - 2, (float)(tall + g - (over ? 1 : 0)), face[0], face[1], face[2], 1);
    }
    Render.SetParams(6, 1);
    Fonte& f = over ? font : fontz;
    const float x = i == current ? scrollonglet + 2 : scrollonglet - 3;
    f.AffStringYY2(x, y + 0.95f * h, OngletLabel(i, l.shortLabels), 0.75f, 0.75f, 0.75f, l.labelScale);
    Render.SetTexture(1023);
  }
  if (hovered >= 0 && Bouton[0] == 1) {
    Bouton[0] = 0;
    if (hovered != current) SwitchTo(hovered);
  }
  Render.SetParams(6, 0);
}
