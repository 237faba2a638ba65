// Point markers: the dots are depth-tested quads of the soft spot, the label a
// line of the view font, the crosses go into the 3D line batch.
#include "editor/viewport/points.h"

#include <math.h>   // Required for: truncf()
#include <stdio.h>  // Required for: snprintf()

#include "editor/toolkit/fonte.h"     // Required for: font
#include "editor/viewport/project.h"  // Required for: ViewScreenPoint(), PulledDepthView()
#include "render/api.h"               // Required for: Render

namespace {

const int kSpotSlot = 1022;
const float kDotPull = 0.2f;

void Dot(const CVector& p, float side, float r, float g, float b) {
  float x, y;
  if (!ViewScreenPoint(p, &x, &y)) return;
  const float depth = PulledDepthView(p, kDotPull);
  Render.SetTexture(kSpotSlot);
  const float half = 0.5f * side;
  Render.QuadZ(depth, 0, x - half, y - half, side, side, 0, 0, 1, 1, r, g, b, 1);
}

void Cross(const CVector& p, float h, float r, float g, float b) {
  const CVector axes[3] = {{h, 0, 0}, {0, h, 0}, {0, 0, h}};
  for (const CVector& e : axes) Render.Line(p - e, p + e, r, g, b);
}

// truncf, not a cast to int: no overflow for coordinates beyond the int range.
float Snap(float x, float q, float step) { return truncf(x * q) * step; }

}  // namespace

void Point(CVector p, float r, float g, float b) { Dot(p, 16, r, g, b); }

void Point2x(CVector p, float r, float g, float b) { Dot(p, 0.032f * (float)Render.height, r, g, b); }

void TextPoint(CVector p) {
  float x, y;
  if (!ViewScreenPoint(p, &x, &y)) return;
  char label[128];
  snprintf(label, sizeof label, "%3.3f %3.3f %3.3f", p.x, p.y, p.z);
  font.AffString2(x, y, label, 1, 1, 1, 0.75f);
}

void Point3D(CVector p, float r, float g, float b) { Cross(p, 0.2f, r, g, b); }
void DrawPoint2(CVector p, float r, float g, float b) { Cross(p, 0.1f, r, g, b); }
void DrawPoint3(CVector p, float r, float g, float b) { Cross(p, 0.2f, r, g, b); }
void DrawPoint22(CVector p, float r, float g, float b) { Cross(p, 0.5f, r, g, b); }

CVector Magnet(CVector& v, float step) {
  const float q = 1 / step;
  return CVector{Snap(v.x, q, step), Snap(v.y, q, step), Snap(v.z, q, step)};
}
