// Gizmo handles: the segment and half-ring geometry shared by the drawing and
// the hover tests, projected without the world matrix so that the centre stays
// in world space while the world matrix turns the handle's axis.
#include "editor/viewport/gizmo.h"

#include <math.h>  // Required for: cosf(), sinf(), atan2f(), fabsf(), sqrtf()

#include "editor/state/extra_viewport.h"  // Required for: CircleOrientation, CircleOrientationSign
#include "editor/text/editinput.h"        // Required for: xMouse, yMouse
#include "foundation/matrix.h"
#include "render/api.h"
#include "scene/qel.h"

float GIZMO_TOLERANCE = 16.0f / 1920.0f * 1024.0f;

void InitGizmoTolerance(int windowWidth) {
  if (windowWidth > 0) GIZMO_TOLERANCE = 16.0f / 1920.0f * (float)windowWidth;
}

namespace {

const float kHandleScale = 0.1875f;
const float kRingFrom = -60.0f, kRingSpan = 180.0f;
const float kDegree = 0.017453292f;

struct ScreenPoint {
  float x, y;
  bool valid;
};

// p x m divided by its w; false when w is not positive.
bool Through(CVector4* p, const CMatrix& m) {
  CVector4 r = *p * m;
  if (!(r.w > 1e-6f)) return false;
  const float k = 1 / r.w;
  *p = CVector4{r.x * k, r.y * k, r.z * k, 1};
  return true;
}

ScreenPoint Project(const CVector& p) {
  ScreenPoint s = {0, 0, false};
  s.valid = GizmoScreenPoint(p, &s.x, &s.y);
  return s;
}

// The direction turned by the rendering interface's world matrix (no translation).
CVector Turned(const CVector& d) { return d * Render.world.Transform(); }

float HandleLength() { return kHandleScale * Scene.CamZoom; }

// Segment point k of n along the handle.
CVector SegmentPoint(const CVector& centre, const CVector& axis, int k, int n) {
  const float L = HandleLength();
  return centre + axis * (L * (2.0f * (float)k / (float)n - 1.0f));
}

// Ring point k of n.
CVector RingPoint(const CVector& centre, const CVector& u, const CVector& v, int k, int n) {
  const float a = (kRingFrom + kRingSpan * (float)k / (float)n) * kDegree;
  const float R = HandleLength();
  return centre + u * (R * cosf(a)) + v * (R * sinf(a));
}

void RingAxes(const CVector& normal, CVector* u, CVector* v) {
  const CVector n = Turned(normal);
  u->Base(n, 0);
  v->Base(n, 1);
}

float Distance(float x0, float y0, float x1, float y1) {
  const float dx = x1 - x0, dy = y1 - y0;
  return sqrtf(dx * dx + dy * dy);
}

// One piece of the strip: a quad from a to b of the given width.
void Piece(const ScreenPoint& a, const ScreenPoint& b, float width, float r, float g, float bl) {
  if (!a.valid || !b.valid) return;
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float half = 0.5f * sqrtf(dx * dx + dy * dy);
  if (!(half > 0)) return;
  const float angle = atan2f(-dy, dx) / kDegree;
  Render.QuadRot(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), half, 0.5f * width, angle, 0, 0, 1, 1, r, g, bl, 1);
}

// A tick across the strip at p, the strip running along (dx, dy).
void Tick(const ScreenPoint& p, float dx, float dy, float length, float r, float g, float bl) {
  if (!p.valid) return;
  const float angle = atan2f(dx, dy) / kDegree;  // a quarter turn from the strip
  Render.QuadRot(p.x, p.y, 0.5f * length, 1.0f, angle, 0, 0, 1, 1, r, g, bl, 1);
}

float PieceWidth(int k, int pieces, float emphasis) { return 1.0f + 8.0f * emphasis * (float)(k + 1) / (float)pieces; }
float PieceShade(int k, float divisor) { return (0.5f + (float)k / 64.0f) / (divisor != 0 ? divisor : 1.0f); }

// The hover test over pieces whose ends are the given screen points; the sign
// is set from the hit piece's direction when `sign` is set.
bool TestPieces(const ScreenPoint* p, int pieces, bool sign) {
  bool hit = false;
  const float mx = (float)xMouse, my = (float)yMouse;
  for (int n = 0; n < pieces; ++n) {
    const ScreenPoint& a = p[n];
    const ScreenPoint& b = p[n + 1];
    if (!a.valid || !b.valid) continue;
    const float reach = (float)n / 31.0f * GIZMO_TOLERANCE;
    const float mid_x = 0.5f * (a.x + b.x), mid_y = 0.5f * (a.y + b.y);
    if (Distance(mx, my, a.x, a.y) < reach || Distance(mx, my, b.x, b.y) < reach ||
        Distance(mx, my, mid_x, mid_y) < reach) {
      hit = true;
      if (sign) CircleOrientationSign = b.x < a.x ? 1 : -1;
    }
  }
  if (!hit) return false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool first = true;
  for (int k = 0; k <= pieces; ++k) {
    if (!p[k].valid) continue;
    if (first || p[k].x < x0) x0 = p[k].x;
    if (first || p[k].x > x1) x1 = p[k].x;
    if (first || p[k].y < y0) y0 = p[k].y;
    if (first || p[k].y > y1) y1 = p[k].y;
    first = false;
  }
  CircleOrientation = (x1 - x0) > (y1 - y0) ? 0 : 1;
  return true;
}

}  // namespace

bool GizmoScreenPoint(const CVector& p, float* x, float* y) {
  CVector4 v = {p.x, p.y, p.z, 1};
  if (!Through(&v, Render.view) || !Through(&v, Render.proj)) return false;
  v = v * Render.screen;
  *x = v.x;
  *y = v.y;
  return true;
}

void DrawSegment3D(CVector centre, CVector direction, float r, float g, float b, float emphasis, float divisor) {
  const CVector axis = Turned(direction);
  ScreenPoint p[GIZMO_SEGMENT_PIECES + 1];
  for (int k = 0; k <= GIZMO_SEGMENT_PIECES; ++k) p[k] = Project(SegmentPoint(centre, axis, k, GIZMO_SEGMENT_PIECES));
  Render.SetTexture(1023);
  for (int k = 0; k < GIZMO_SEGMENT_PIECES; ++k) {
    const float s = PieceShade(k, divisor);
    Piece(p[k], p[k + 1], PieceWidth(k, GIZMO_SEGMENT_PIECES, emphasis), r * s, g * s, b * s);
  }
  if (emphasis > 0.9f) {
    const ScreenPoint& a = p[GIZMO_SEGMENT_PIECES - 1];
    const ScreenPoint& e = p[GIZMO_SEGMENT_PIECES];
    if (a.valid && e.valid) {
      const float s = PieceShade(GIZMO_SEGMENT_PIECES, divisor);
      const float length = 2.0f * PieceWidth(GIZMO_SEGMENT_PIECES - 1, GIZMO_SEGMENT_PIECES, emphasis);
      Tick(e, e.x - a.x, e.y - a.y, length, r * s, g * s, b * s);
      Tick(p[GIZMO_SEGMENT_PIECES - 3], e.x - a.x, e.y - a.y, 0.75f * length, r * s, g * s, b * s);
    }
  }
}

void DrawCircle3D(CVector centre, CVector normal, float r, float g, float b, float emphasis, float divisor) {
  CVector u, v;
  RingAxes(normal, &u, &v);
  ScreenPoint p[GIZMO_RING_PIECES + 1];
  for (int k = 0; k <= GIZMO_RING_PIECES; ++k) p[k] = Project(RingPoint(centre, u, v, k, GIZMO_RING_PIECES));
  Render.SetTexture(1023);
  for (int k = 0; k < GIZMO_RING_PIECES; ++k) {
    const float s = PieceShade(k, divisor);
    Piece(p[k], p[k + 1], PieceWidth(k, GIZMO_RING_PIECES, emphasis), r * s, g * s, b * s);
  }
}

bool TestDrawSegment3D(CVector centre, CVector direction) {
  const CVector axis = Turned(direction);
  ScreenPoint p[GIZMO_TEST_PIECES + 1];
  for (int k = 0; k <= GIZMO_TEST_PIECES; ++k) p[k] = Project(SegmentPoint(centre, axis, k, GIZMO_TEST_PIECES));
  return TestPieces(p, GIZMO_TEST_PIECES, true);
}

bool TestDrawCircle3D(CVector centre, CVector normal) {
  CVector u, v;
  RingAxes(normal, &u, &v);
  ScreenPoint p[GIZMO_RING_PIECES + 1];
  for (int k = 0; k <= GIZMO_RING_PIECES; ++k) p[k] = Project(RingPoint(centre, u, v, k, GIZMO_RING_PIECES));
  return TestPieces(p, GIZMO_RING_PIECES, false);
}
