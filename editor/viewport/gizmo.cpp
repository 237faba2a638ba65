// Gizmo handles: one set of 33 screen samples serves the band, the head and the
// hover test, so that a test sees exactly what the drawing shows.
#include "editor/viewport/gizmo.h"

#include <math.h>  // Required for: cosf(), sinf(), sqrtf(), fabsf()

#include "editor/state/extra_viewport.h"  // Required for: CircleOrientation, CircleOrientationSign
#include "editor/text/editinput.h"        // Required for: xMouse, yMouse
#include "editor/viewport/project.h"      // Required for: ProjectView()
#include "foundation/matrix.h"            // Required for: CMatrix, CVector4
#include "render/api.h"                   // Required for: Render
#include "scene/qel.h"                    // Required for: Scene
#include "scriptapi/script_interface.h"   // Required for: Drawlinestuff()

float GizmoHoverTolerance = 16.0f * 1024.0f / 1920.0f;

namespace {

const float kScale = 0.1875f;
const float kAxisStep = 0.01171875f;  // 0.375 / 32
const float kPi = 3.14159265f;

struct Samples {
  float x[GIZMO_SAMPLES], y[GIZMO_SAMPLES];
};

// Offset k turned by the world matrix, put at c, then through the view chain;
// samples behind the eye are projected as they come.
void Place(const CVector& c, const CVector& offset, Samples* s, int k) {
  CVector4 v;
  v.Init(offset);
  CVector4 w = v * Render.world;
  if (w.w != 0) {
    w.x /= w.w;
    w.y /= w.w;
    w.z /= w.w;
  }
  const ScreenPoint p = ProjectView(CVector{w.x, w.y, w.z} + c);
  s->x[k] = p.x;
  s->y[k] = p.y;
}

Samples Ring(const CVector& c, CVector n) {
  const float R = kScale * Scene.CamZoom;
  CVector b0, b1;
  b0.Base(n, 0);
  b1.Base(n, 1);
  Samples s;
  for (int k = 0; k < GIZMO_SAMPLES; ++k) {
    const float a = (float)k * kPi / 32 - kPi / 3;
    Place(c, (b0 * cosf(a) + b1 * sinf(a)) * R, &s, k);
  }
  return s;
}

Samples Axis(const CVector& c, const CVector& v) {
  const float Z = Scene.CamZoom;
  Samples s;
  for (int k = 0; k < GIZMO_SAMPLES; ++k) Place(c, v * (kAxisStep * (float)k * Z - kScale * Z), &s, k);
  return s;
}

void Band(const Samples& s, float r, float g, float b, float thickness, float dim) {
  if (dim == 0) dim = 1;  // no division by zero: an undimmed band
  for (int i = 0; i < 31; ++i) {
    const float w1 = i <= 1 ? 0 : 8 * thickness * (float)(i - 1) / 31;
    const float w2 = 8 * thickness * (float)i / 31;
    const float k = (0.5f + (float)i / 64) / dim;
    Drawlinestuff(s.x[i], s.y[i], s.x[i + 1], s.y[i + 1], w1, w2, r * k, g * k, b * k, 1);
  }
  if (!(thickness > 0.9f)) return;
  // The head: a filled triangle, base through sample 31 twice the last piece
  // long, tip at sample 32, drawn as seven strokes.
  const float ax = s.x[31], ay = s.y[31], tx = s.x[32], ty = s.y[32];
  const float ux = ty - ay, uy = ax - tx;
  const float hw = 4 * thickness;
  const float cr = r / dim, cg = g / dim, cb = b / dim;
  Drawlinestuff(ax, ay, ax + ux, ay + uy, hw, hw, cr, cg, cb, 1);
  Drawlinestuff(ax, ay, ax - ux, ay - uy, hw, hw, cr, cg, cb, 1);
  Drawlinestuff(tx, ty, ax + ux, ay + uy, hw, hw, cr, cg, cb, 1);
  Drawlinestuff(tx, ty, ax - ux, ay - uy, hw, hw, cr, cg, cb, 1);
  const float at[3] = {0.25f, 0.5f, 0.75f}, across[3] = {0.6f, 0.36f, 0.18f};
  for (int k = 0; k < 3; ++k) {
    const float qx = ax + (tx - ax) * at[k], qy = ay + (ty - ay) * at[k];
    Drawlinestuff(qx + across[k] * ux, qy + across[k] * uy, qx - across[k] * ux, qy - across[k] * uy, hw, hw, cr, cg,
                  cb, 1);
  }
}

float Distance(float x0, float y0, float x1, float y1) {
  const float dx = x1 - x0, dy = y1 - y0;
  return sqrtf(dx * dx + dy * dy);
}

bool Hover(const Samples& s, bool axis) {
  const float mx = (float)xMouse, my = (float)yMouse;
  bool hit = false;
  int sign = CircleOrientationSign;
  float x0 = 10000, x1 = -10000, y0 = 10000, y1 = -10000;
  for (int i = 0; i < GIZMO_PIECES; ++i) {
    const float T = GizmoHoverTolerance * (float)i / 31;
    const float midx = 0.5f * (s.x[i] + s.x[i + 1]), midy = 0.5f * (s.y[i] + s.y[i + 1]);
    if (Distance(mx, my, midx, midy) < T || Distance(mx, my, s.x[i], s.y[i]) < T ||
        Distance(mx, my, s.x[i + 1], s.y[i + 1]) < T)
      hit = true;
    if (axis && hit) sign = s.x[i] >= s.x[i + 1] ? 1 : -1;
    if (s.x[i] < x0) x0 = s.x[i];
    if (s.x[i] > x1) x1 = s.x[i];
    if (s.y[i] < y0) y0 = s.y[i];
    if (s.y[i] > y1) y1 = s.y[i];
  }
  if (!hit) return false;
  if (axis) CircleOrientationSign = sign;
  CircleOrientation = fabsf(x1 - x0) <= fabsf(y1 - y0) ? 1 : 0;
  return true;
}

}  // namespace

void DrawCircle3D(CVector c, CVector n, float r, float g, float b, float thickness, float dim) {
  Band(Ring(c, n), r, g, b, thickness, dim);
}

void DrawSegment3D(CVector c, CVector v, float r, float g, float b, float thickness, float dim) {
  Band(Axis(c, v), r, g, b, thickness, dim);
}

bool TestDrawCircle3D(CVector c, CVector n) { return Hover(Ring(c, n), false); }

bool TestDrawSegment3D(CVector c, CVector v) { return Hover(Axis(c, v), true); }

