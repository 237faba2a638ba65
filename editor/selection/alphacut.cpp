// The alpha cut: the lasso frames, the cut of the texels inside the lasso, the
// take-back of the last cut and the texture re-uploads.
#include "editor/selection/alphacut.h"

#include <math.h>    // Required for: exp2f(), isfinite()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include <vector>  // Required for: std::vector

#include "editor/selection/shapes.h"       // Required for: LassoRows, AppendFaceLassoPoint(), ShapeProject()
#include "editor/selection/textures.h"     // Required for: FaceSampleCountFits(), LogSkippedFace()
#include "editor/state/alphacopies.h"      // Required for: raw_texture_alpha_lasso
#include "editor/state/extra_modes.h"      // Required for: FILTER_CULLING
#include "editor/state/hooks_interface.h"  // Required for: TabContainersOnThroughHook()
#include "editor/state/hooks_viewport.h"   // Required for: CameraFocusThroughHook()
#include "editor/state/modes.h"            // Required for: SELECTION_ALPHA_QUADSELECT
#include "editor/state/view.h"             // Required for: CenterSelected, velZoom, axMouse
#include "editor/text/editinput.h"         // Required for: TabKeys, Bouton, WHEEL, RENDERY
#include "editor/text/shaderhost.h"        // Required for: edscript
#include "editor/toolkit/fonte.h"          // Required for: Rfont2
#include "image/imagedata.h"               // Required for: IMAGE_DATAS
#include "mesh/object/object3d.h"
#include "render/api.h"          // Required for: Render
#include "render/textureslot.h"  // Required for: LoadTextureIM()
#include "scene/qel.h"           // Required for: Scene

namespace {

enum { kLeftShift = 329, kLeftCommand = 338, kLassoFrames = 10, kOrbitPerPixel = 4 };
const float kZoomWheel = 0.04f;
const float kZoomDamping = -0.321928f;  // log2(0.8): the zoom speed keeps 0.8 a time unit
const float kNearest = 0.5f;

bool UsableSlot(int s) {
  if (s < 0 || s >= ALPHA_COPY_SLOTS || s >= SCENE_SLOTS) return false;
  const TextureSlot& t = Scene.Textures[s];
  return t.Present && t.Pixels && t.Width > 0 && t.Height > 0;
}

size_t SlotBytes(const TextureSlot& t) { return (size_t)t.Width * (size_t)t.Height * 4; }

bool CornersOf(const CObject3D* o, const CFace& f, const CVertex* v[3]) {
  const int ids[3] = {f.v0, f.v1, f.v2};
  for (int k = 0; k < 3; ++k) {
    if (ids[k] < 0 || ids[k] >= o->nVertices) return false;
    v[k] = &o->Vertices[ids[k]];
  }
  return true;
}

// Each kept copy back over its slot, when the slot still holds the image the
// cut left (same buffer, same size).
void TakeBack() {
  TabKeys['z'] = TabKeys['Z'] = 0;
  for (int s = 0; s < ALPHA_COPY_SLOTS; ++s) {
    if (!raw_texture_alpha_lasso[s]) continue;
    const AlphaLassoCopyOwner& owner = raw_texture_alpha_lasso_owner[s];
    const TextureSlot& t = Scene.Textures[s];
    const bool fits =
        UsableSlot(s) && t.Pixels == owner.pixels && t.Width == owner.width && t.Height == owner.height;
    if (fits) memcpy(Scene.Textures[s].Pixels, raw_texture_alpha_lasso[s], SlotBytes(Scene.Textures[s]));
    FreeAlphaLassoCopy(s);
    if (fits) ReloadTexture11(s);
  }
}

// Orbit by the drag and the damped wheel zoom while no lasso is drawn.
void ViewControl() {
  if (Bouton[0] && (xMouse != axMouse || yMouse != ayMouse)) {
    // Unsigned sums: a long drag wraps instead of overflowing.
    Scene.CamXDep = (int)((unsigned)Scene.CamXDep + (unsigned)kOrbitPerPixel * (unsigned)(xMouse - axMouse));
    Scene.CamYDep = (int)((unsigned)Scene.CamYDep + (unsigned)kOrbitPerPixel * (unsigned)(yMouse - ayMouse));
  }
  const float dt = LEVELEDIT_TIME_DT;
  const float v = WHEEL * kZoomWheel * dt + velZoom;
  Scene.CamZoom += v * dt;
  velZoom = v * exp2f(kZoomDamping * dt);
  SELECTION_ALPHA_QUADSELECT = 0;
  nLASSO = 0;
  if (!(Scene.CamZoom >= kNearest)) Scene.CamZoom = kNearest;
  CameraFocusThroughHook();
  axMouse = xMouse;
  ayMouse = yMouse;
}

struct Bounds {
  int x0, y0, x1, y1;
  bool empty;
};

// The rows of the view with at least two crossings: the lowest and highest,
// the smallest first and the largest last crossing.
Bounds LassoBounds(LassoRows& rows) {
  Bounds b = {0, 0, 0, 0, true};
  for (int y = 0; y < RENDERY; ++y) {
    int n;
    const int* c = rows.Row(y, &n);
    if (n < 2) continue;
    if (b.empty) {
      b = {c[0], y, c[n - 1], y, false};
      continue;
    }
    b.x0 = c[0] < b.x0 ? c[0] : b.x0;
    b.x1 = c[n - 1] > b.x1 ? c[n - 1] : b.x1;
    b.y1 = y;
  }
  return b;
}

// Tag 1 on the faces whose screen box meets the lasso's (facing ones only
// under FILTER_CULLING), 0 on the others.
void TagFaces(CObject3D* o, float sign, const Bounds& b) {
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.tag = 0;
    const CVertex* v[3];
    if (b.empty || !CornersOf(o, f, v)) continue;
    if (FILTER_CULLING && !ShapeFaceFacing(o, i, sign)) continue;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int k = 0; k < 3; ++k) {
      float sx, sy;
      ShapeProject(v[k]->Calc, &sx, &sy);
      if (k == 0 || sx < x0) x0 = sx;
      if (k == 0 || sx > x1) x1 = sx;
      if (k == 0 || sy < y0) y0 = sy;
      if (k == 0 || sy > y1) y1 = sy;
    }
    if (x0 <= (float)b.x1 && x1 >= (float)b.x0 && y0 <= (float)b.y1 && y1 >= (float)b.y0) f.tag = 1;
  }
}

// Alpha 0 on the texels of face f whose surface point lies inside the lasso.
void CutFace(const CVertex* const v[3], TextureSlot& t, int face, LassoRows& rows) {
  const int W = t.Width, H = t.Height;
  float x[3], y[3];
  for (int k = 0; k < 3; ++k) {
    if (!isfinite(v[k]->Map.x) || !isfinite(v[k]->Map.y)) return;
    x[k] = v[k]->Map.x * (float)W;
    y[k] = v[k]->Map.y * (float)H;
  }
  const float ex = fmaxf(x[0], fmaxf(x[1], x[2])) - fminf(x[0], fminf(x[1], x[2]));
  const float ey = fmaxf(y[0], fmaxf(y[1], y[2])) - fminf(y[0], fminf(y[1], y[2]));
  const float extent = ex > ey ? ex : ey;
  if (!isfinite(extent)) return;
  if (!FaceSampleCountFits(extent, W, H)) {
    LogSkippedFace("alpha cut", face, extent);
    return;
  }
  const int N = (int)extent;
  const int n = N > 0 ? 2 * N : 0;
  const float step = n > 0 ? 1.0f / (float)n : 0.0f;
  const CVector q0 = v[0]->Calc, e1 = v[1]->Calc - v[0]->Calc, e2 = v[2]->Calc - v[1]->Calc;
  for (int j = 0; j <= n; ++j) {
    const float s = (float)j * step;
    for (int i = 0; i <= n; ++i) {
      const float sw = s * ((float)i * step);
      const float tx = x[0] + (x[1] - x[0]) * s + (x[2] - x[1]) * sw;
      const float ty = y[0] + (y[1] - y[0]) * s + (y[2] - y[1]) * sw;
      // (int) truncates towards zero: -1 < tx < W gives a texel of the row.
      if (!(tx > -1.0f && tx < (float)W && ty > -1.0f && ty < (float)H)) continue;
      unsigned char* alpha = t.Pixels + 4 * ((size_t)(int)tx + (size_t)W * (size_t)(int)ty) + 3;
      if (*alpha == 0) continue;
      float sx, sy;
      ShapeProject(q0 + e1 * s + e2 * sw, &sx, &sy);
      if (rows.Inside(sx, sy)) *alpha = 0;
    }
  }
}

// The cut at the lasso's release.
void Cut(LassoRows& rows) {
  SELECTION_ALPHA_QUADSELECT = 0;
  Bouton[0] = 0;
  int index;
  CObject3D* o = ShapeCurrentObject(&index);
  if (!o) return;
  TagFaces(o, ShapeFacingSign(index, true), LassoBounds(rows));

  // A copy of every slot the tagged faces use; the copies of the others go.
  std::vector<unsigned char> used(ALPHA_COPY_SLOTS, 0);
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag && UsableSlot(o->Faces[i].nT)) used[(size_t)o->Faces[i].nT] = 1;
  for (int s = 0; s < ALPHA_COPY_SLOTS; ++s) {
    FreeAlphaLassoCopy(s);
    if (!used[(size_t)s]) continue;
    const TextureSlot& t = Scene.Textures[s];
    unsigned char* copy = (unsigned char*)malloc(SlotBytes(t));
    // Without a copy the cut could not be taken back: the slot is left alone.
    if (!copy) {
      used[(size_t)s] = 0;
      continue;
    }
    memcpy(copy, t.Pixels, SlotBytes(t));
    raw_texture_alpha_lasso[s] = copy;
  }

  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const CVertex* v[3];
    if (!f.tag || f.nT < 0 || f.nT >= ALPHA_COPY_SLOTS || !used[(size_t)f.nT] || !CornersOf(o, f, v)) continue;
    CutFace(v, Scene.Textures[f.nT], i, rows);
  }
  for (int s = 0; s < ALPHA_COPY_SLOTS; ++s) {
    if (!used[(size_t)s]) continue;
    ReloadTexture11(s);
    const TextureSlot& t = Scene.Textures[s];
    raw_texture_alpha_lasso_owner[s] = AlphaLassoCopyOwner{t.Width, t.Height, t.Pixels};
  }
}

// Uploads the slot from a copy of its pixels; bump 1 also rebuilds its bump map.
void Reload(int slot, bool bump) {
  if (!UsableSlot(slot)) return;
  TextureSlot& t = Scene.Textures[slot];
  const size_t bytes = SlotBytes(t);
  unsigned char* copy = (unsigned char*)malloc(bytes);
  if (!copy) return;
  memcpy(copy, t.Pixels, bytes);
  IMAGE_DATAS image = {copy, t.Width, t.Height, 0, 1, 0};
  Render.Flush();
  TabContainersOnThroughHook();
  LoadTextureIM(slot, &image, 100, 0, 0, 0, 0);
  Render.Flush();
  if (bump) {
    TextureSlot& b = Scene.BumpMaps[slot];
    free(b.NormalMap);
    b.NormalMap = nullptr;
    free(b.Packed);
    b.Packed = nullptr;
    b.PackedSize = 0;
    if (b.Present && b.Pixels && b.Width > 0 && b.Height > 0)
      Scene.CreateBumpMap(slot, (char*)b.Pixels, b.Width, b.Height);
  }
  TabContainersOffThroughHook();
  free(copy);
}

}  // namespace

void ReloadTexture11(int slot) { Reload(slot, false); }

void ReloadTexture22(int slot) { Reload(slot, true); }

void SelectingForAlphaLasso() {
  if (edscript || TabKeys[' ']) return;
  Rfont2.AffString(10, 30, "ALPHA PAINT SELECT", 1, 1, 1);
  if (TabKeys[kLeftCommand] && (TabKeys['z'] || TabKeys['Z'])) TakeBack();

  const bool shift = TabKeys[kLeftShift] != 0, button = Bouton[0] != 0;
  int& o = SELECTION_ALPHA_QUADSELECT;
  if (!shift && o == 0) {
    ViewControl();
    return;
  }
  if (!shift && !button) {
    o = 0;
    nLASSO = 0;
    return;
  }
  if (shift && button && o == 0) {
    o = kLassoFrames;
    nLASSO = 0;
  } else if (shift && button && o >= 2) {
    o = o - 1;
  }
  // One scan of the rows serves the cut and, when no point is added, the drawing.
  LassoRows rows;
  const int before = nLASSO;
  if (shift && !button && o == 1) Cut(rows);

  AppendFaceLassoPoint(xMouse, yMouse);
  if (nLASSO > 0) {
    double mx = 0, my = 0;
    for (int i = 0; i < nLASSO; ++i) mx += LASSO[i][0], my += LASSO[i][1];
    CenterSelected[0] = (float)(mx / nLASSO);
    CenterSelected[1] = (float)(my / nLASSO);
  }
  if (nLASSO != before) rows = LassoRows();
  DrawLassoRegion(rows, 0.5f, 0.2f, 0.2f, 0.5f, 1.0f, 0.7f, 0.7f);
  Render.SetParams(1, 1);
}
