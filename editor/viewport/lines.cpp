// Line markers: every stroke goes into the 2D line batch, at the fixed depth or
// with a depth at each end.
#include "editor/viewport/lines.h"

#include "editor/viewport/project.h"  // Required for: ProjectFull(), PulledDepthFull()
#include "render/api.h"               // Required for: Render

namespace {

// The rim, inner pair and core of a glow line; the rim and inner strokes are
// shortened along x and moved along y, forming a border above and below.
void Glow(float x1, float y1, float x2, float y2, float ir, float ig, float ib) {
  Render.Line(x1 + 2, y1 - 2, x2 - 2, y2 - 2, 0, 0, 1);
  Render.Line(x1 + 2, y1 + 2, x2 - 2, y2 + 2, 0, 0, 1);
  Render.Line(x1 + 1, y1 - 1, x2 - 1, y2 - 1, ir, ig, ib);
  Render.Line(x1 + 1, y1 + 1, x2 - 1, y2 + 1, ir, ig, ib);
  Render.Line(x1, y1, x2, y2, 1, 1, 1);
}

}  // namespace

void DrawLine(float x1, float y1, float x2, float y2, float r, float g, float b) {
  Render.Line(x1 + 1, y1, x2 - 1, y2, r, g, b);
  Render.Line(x1, y1 - 1, x2, y2 - 1, r, g, b);
  Render.Line(x1, y1 + 1, x2, y2 + 1, r, g, b);
  Render.Line(x1, y1, x2, y2, r, g, b);
}

void DrawLine(float x1, float y1, float x2, float y2) { Glow(x1, y1, x2, y2, 0, 1, 1); }

void DrawLineSel(float x1, float y1, float x2, float y2) { Glow(x1, y1, x2, y2, 1, 0, 1); }

void Line(CVector a, CVector b, float r, float g, float bl) {
  const ScreenPoint p = ProjectFull(a), q = ProjectFull(b);
  if (!(p.depth > 0) || !(q.depth > 0)) return;
  DrawLine(p.x, p.y, q.x, q.y, r, g, bl);
}

void DrawLine2(CVector a, CVector b, float r, float g, float bl, float pull) {
  const ScreenPoint p = ProjectFull(a), q = ProjectFull(b);
  const float za = PulledDepthFull(a, pull), zb = PulledDepthFull(b, pull);
  Render.Line(p.x, p.y, za, 1, q.x, q.y, zb, 1, r, g, bl);
}

void DrawStrongLine(CVector a, CVector b, float r, float g, float bl) {
  const ScreenPoint p = ProjectFull(a), q = ProjectFull(b);
  if (!(p.depth > 0) || !(q.depth > 0)) return;
  const float shifts[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& s : shifts)
    Render.Line(p.x + s[0], p.y + s[1], p.z + SMALLF, 1, q.x + s[0], q.y + s[1], q.z + SMALLF, 1, 0.5f * r, 0.5f * g,
                0.5f * bl);
  Render.Line(p.x, p.y, p.z, 1, q.x, q.y, q.z, 1, r, g, bl);
}
