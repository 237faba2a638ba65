// Bend and taper of the current object: per-vertex blend factors from the axis
// weights, the rebuild from the rest copy while the right button drags, the
// camera turn of a left drag and the end of both modes on an empty scene.
// Per vertex: Stok0 holds the rest copy, flags the axis weight, coef the blend
// factor and tag the selection tag (the one vertex picking sets).
#include "editor/core/view/bendtaper.h"

#include <float.h>  // Required for: FLT_MAX
#include <math.h>   // Required for: sqrtf()

#include "editor/core/interface/toolbar.h"
#include "editor/core/view/camera.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/state/view.h"
#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

enum { KEY_SPACE = 32, KEY_X = 88, KEY_x = 120 };

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D* CurrentObject() {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED) return i >= 0 && i < Count(Scene.nbAdded) ? Scene.Added[i] : nullptr;
  return i >= 0 && i < Count(Scene.nbWorld) ? Scene.World[i] : nullptr;
}

int VertexCount(const CObject3D* o) { return o->Vertices ? o->nVertices : 0; }

float Root(float v) { return v < 1.1754944e-38f ? 0.0f : sqrtf(v); }

// The mouse across half the view: -1 at the left (top) edge, 1 at the right
// (bottom); 0 without a surface. Halves are whole pixels.
float Across(int mouse, int size) {
  const int half = size / 2;
  return half > 0 ? (float)(mouse - half) / (float)half : 0.0f;
}

// pos = a × p + (1 − a) × p·M (rest positions; the matrix carries no translation).
inline CVector Mix(const CVector& p, const CMatrix& M, float a) {
  const CVector q = p * M;
  return p * a + q * (1.0f - a);
}

void Taper(CObject3D* o, int tagsOnly) {
  const int axis = GEOMETRY_TAPING < 0 ? -GEOMETRY_TAPING : GEOMETRY_TAPING;
  const int W = Render.width, H = Render.height;
  float sx = TabKeys[KeyLeftControl()] ? 1.0f : Across(xMouse, W) * 5.0f;
  float sy = TabKeys[KeyLeftShift()] ? 1.0f : Across(yMouse, H) * 5.0f;
  if (W / 2 <= 0) sx = 1.0f;
  if (H / 2 <= 0) sy = 1.0f;
  if (!(sx >= SMALLF)) sx = SMALLF;
  if (!(sy >= SMALLF)) sy = SMALLF;
  CMatrix S;
  S.Id();
  if (axis == 1)
    S.Scaling(1.0f, sx, sy);
  else if (axis == 2)
    S.Scaling(sx, 1.0f, sy);
  else
    S.Scaling(sx, sy, 1.0f);
  const bool lowEnd = GEOMETRY_TAPING > 0;
  const int n = VertexCount(o);
  for (int k = 0; k < n; ++k) {
    CVertex& v = o->Vertices[k];
    if (tagsOnly && !v.tag) {
      v.Stok = v.Stok0;
      continue;
    }
    // Positive: the low-weight end is scaled; negative: the high-weight end.
    v.Stok = Mix(v.Stok0, S, lowEnd ? v.coef : 1.0f - v.coef);
  }
}

void Bend(CObject3D* o, int tagsOnly) {
  const int axis = GEOMETRY_BLENDING < 0 ? -GEOMETRY_BLENDING : GEOMETRY_BLENDING;
  const float s = GEOMETRY_BLENDING > 0 ? 1.0f : -1.0f;
  const float ax = TabKeys[KeyLeftControl()] ? 0.0f : 2.0f * Across(xMouse, Render.width) * s;
  const float ay = TabKeys[KeyLeftShift()] ? 0.0f : 2.0f * Across(yMouse, Render.height) * s;
  const bool twist = TabKeys[KEY_x] || TabKeys[KEY_X];
  // A twist turns about the mode's own axis by the horizontal angle alone.
  CVector angles;
  if (axis == 1)
    angles = twist ? CVector{ax, 0, 0} : CVector{0, ax, ay};
  else if (axis == 2)
    angles = twist ? CVector{0, ax, 0} : CVector{ax, 0, ay};
  else
    angles = twist ? CVector{0, 0, ax} : CVector{ax, ay, 0};
  CMatrix R;
  R.Id();
  R.Rotation(angles.x, angles.y, angles.z);
  const bool lowEnd = GEOMETRY_BLENDING > 0;
  const int n = VertexCount(o);
  for (int k = 0; k < n; ++k) {
    CVertex& v = o->Vertices[k];
    if (tagsOnly && !v.tag) {
      v.Stok = v.Stok0;
      continue;
    }
    v.Stok = Mix(v.Stok0, R, lowEnd ? v.coef : 1.0f - v.coef);
  }
}

bool AxisMode(int mode) { return mode >= -3 && mode <= 3 && mode != 0; }

}  // namespace

float BendTaperFactor(int weight, int sign, int curve) {
  if (weight < 0) weight = 0;
  if (weight > BENDTAPER_WEIGHT_MAX) weight = BENDTAPER_WEIGHT_MAX;
  const float w = (float)weight * 0.00003125f;
  if (curve == 1) return sign > 0 ? Root(w) : w * w;
  if (curve == 2) return sign > 0 ? Root(Root(w)) : w * w * w;
  return w;
}

void BlendingandTaping(int force) {
  if ((GEOMETRY_BLENDING || GEOMETRY_TAPING) && WhereIsItTheMouse() == ZONE_VIEW) {
    if (TabKeys[KEY_SPACE]) {
      TabKeys[KEY_SPACE] = 0;
      GEOMETRY_BLENDING = -GEOMETRY_BLENDING;
      GEOMETRY_TAPING = -GEOMETRY_TAPING;
      Oldx = xMouse;
      Oldy = yMouse;
    }

    CObject3D* o = CurrentObject();
    if (o) {
      const int mode = GEOMETRY_TAPING ? GEOMETRY_TAPING : GEOMETRY_BLENDING;
      const int sign = mode > 0 ? 1 : -1;
      const int n = VertexCount(o);
      for (int k = 0; k < n; ++k) o->Vertices[k].coef = BendTaperFactor(o->Vertices[k].flags, sign, BENDTAP);
    }

    if (o && (force || Bouton[1])) {
      const int tagsOnly = Scene.VertexTagsMode;
      if (AxisMode(GEOMETRY_TAPING)) {
        o->Modified = 1;
        Taper(o, tagsOnly);
      }
      // With both modes on, the bend rebuilds from the rest copy over the taper.
      if (AxisMode(GEOMETRY_BLENDING)) {
        o->Modified = 1;
        Bend(o, tagsOnly);
      }
    }

    if (Bouton[0]) {
      if ((xMouse != axMouse || yMouse != ayMouse) && !MAINSEL && MOVING_SUBWINDOWS == 0) {
        CameraDragStep(2);
        if (PREVIOUS_CLICK > 0) PREVIOUS_CLICK--;
      }
      axMouse = xMouse;
      ayMouse = yMouse;
    }
    activated = 0;
  }

  if ((GEOMETRY_BLENDING || GEOMETRY_TAPING) && Scene.nbWorld <= 0 && Scene.nbAdded <= 0) {
    GEOMETRY_BLENDING = 0;
    GEOMETRY_TAPING = 0;
    const int buttons[6] = {TAPER_X_BUTTON, TAPER_Y_BUTTON, TAPER_Z_BUTTON,
                            BEND_X_BUTTON,  BEND_Y_BUTTON,  BEND_Z_BUTTON};
    for (int id : buttons) SendMessage(1, 12, id, 1);
    SetEnablingStateToolBar();
  }
}

void PrepareBendTaper(CObject3D* obj, int axis, int tagsOnly) {
  if (!obj || axis < 1 || axis > 3) return;
  obj->Modified = 1;
  const int n = VertexCount(obj);
  auto along = [axis](const CVector& p) { return axis == 1 ? p.x : axis == 2 ? p.y : p.z; };
  float mn = FLT_MAX, mx = -FLT_MAX;
  for (int k = 0; k < n; ++k) {
    CVertex& v = obj->Vertices[k];
    v.Stok0 = v.Stok;
    if (tagsOnly && !v.tag) continue;
    const float c = along(v.Stok);
    if (c < mn) mn = c;
    if (c > mx) mx = c;
  }
  // In double, so that the far end weighs exactly 32000.
  const double extent = (double)mx - (double)mn;
  for (int k = 0; k < n; ++k) {
    CVertex& v = obj->Vertices[k];
    double w = 0;
    if (!(tagsOnly && !v.tag) && extent > 0)
      w = ((double)along(v.Stok) - (double)mn) * BENDTAPER_WEIGHT_MAX / extent;
    // NaN coordinates and anything outside the extremes stay in 0..32000.
    if (!(w >= 0)) w = 0;
    if (w > BENDTAPER_WEIGHT_MAX) w = BENDTAPER_WEIGHT_MAX;
    v.flags = (short)(int)w;
  }
}

void PrepareBendTaperCurrent(int axis) { PrepareBendTaper(CurrentObject(), axis, Scene.VertexTagsMode); }
