// The projection chain of the view's markers: row vectors through one matrix
// after another, divided by w after each step.
#include "editor/viewport/project.h"

#include "foundation/matrix.h"  // Required for: CMatrix, CVector4
#include "render/api.h"         // Required for: Render

namespace {

// p x m, divided by the resulting w (left as it is when w is 0). Written out
// here so that the chain inlines; w of 1 (every affine step) needs no division.
inline CVector4 Step(const CVector4& p, const CMatrix& M) {
  const float* m = M.m;
  CVector4 r = {p.x * m[0] + p.y * m[4] + p.z * m[8] + p.w * m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + p.w * m[13],
                p.x * m[2] + p.y * m[6] + p.z * m[10] + p.w * m[14], p.x * m[3] + p.y * m[7] + p.z * m[11] + p.w * m[15]};
  if (r.w != 0 && r.w != 1) {
    const float k = 1 / r.w;
    r.x *= k;
    r.y *= k;
    r.z *= k;
    r.w = 1;
  }
  return r;
}

CVector4 ViewSpace(const CVector& p, bool world) {
  CVector4 v;
  v.Init(p);
  if (world) v = Step(v, Render.world);
  return Step(v, Render.view);
}

ScreenPoint FromView(CVector4 v) {
  const float depth = v.z;
  v = Step(v, Render.proj);
  v = Step(v, Render.screen);
  return ScreenPoint{v.x, v.y, v.z, depth};
}

float Pulled(const CVector& p, bool world, float pull) {
  CVector4 v = ViewSpace(p, world);
  v.z -= pull;
  return FromView(v).z;
}

}  // namespace

ScreenPoint ProjectFull(const CVector& p) { return FromView(ViewSpace(p, true)); }
ScreenPoint ProjectView(const CVector& p) { return FromView(ViewSpace(p, false)); }
float PulledDepthFull(const CVector& p, float pull) { return Pulled(p, true, pull); }
float PulledDepthView(const CVector& p, float pull) { return Pulled(p, false, pull); }

bool ViewScreenPoint(const CVector& p, float* x, float* y) {
  const CVector4 v = ViewSpace(p, false);
  if (!(v.z > 0)) return false;
  const ScreenPoint s = FromView(v);
  *x = s.x;
  *y = s.y;
  return true;
}
