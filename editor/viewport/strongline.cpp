// The outlined line: both ends through the world, view, projection and
// viewport matrices of the renderer, then five strokes of the 2D line batch.
#include "editor/viewport/strongline.h"

#include "foundation/matrix.h"
#include "render/api.h"

namespace {

// p x m divided by its w; false when w is not positive.
bool Through(CVector4* p, const CMatrix& m) {
  const CVector4 q = *p * m;
  if (!(q.w > 1e-6f)) return false;
  *p = CVector4{q.x / q.w, q.y / q.w, q.z / q.w, 1};
  return true;
}

// Pixels and depth of p; false when p is not in front of the eye.
bool ScreenOf(const CVector& p, CVector* out) {
  CVector4 v = {p.x, p.y, p.z, 1};
  if (!Through(&v, Render.world) || !Through(&v, Render.view) || !(v.z > 0)) return false;
  if (!Through(&v, Render.proj) || !Through(&v, Render.screen)) return false;
  *out = CVector{v.x, v.y, v.z};
  return true;
}

}  // namespace

void DrawStrongLine(CVector a, CVector b, float r, float g, float bl) {
  CVector p, q;
  if (!ScreenOf(a, &p) || !ScreenOf(b, &q)) return;
  static const float kShift[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& s : kShift)
    Render.Line(p.x + s[0], p.y + s[1], p.z + SMALLF, 0, q.x + s[0], q.y + s[1], q.z + SMALLF, 0, 0.5f * r,
                0.5f * g, 0.5f * bl);
  Render.Line(p.x, p.y, p.z, 0, q.x, q.y, q.z, 0, r, g, bl);
}
