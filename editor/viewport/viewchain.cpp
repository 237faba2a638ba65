// Step-by-step projection of marker points through the view chain.
#include "editor/viewport/viewchain.h"

#include "render/api.h"

namespace {

// p x m, divided by its w (kept when w is 0).
CVector4 Step(const CVector4& p, const CMatrix& m) {
  CVector4 r = p * m;
  if (r.w != 0) {
    const float k = 1 / r.w;
    r.x *= k;
    r.y *= k;
    r.z *= k;
    r.w = 1;
  }
  return r;
}

}  // namespace

ViewPoint ViewChain(const CVector& p, float pull) {
  CVector4 v = {p.x, p.y, p.z, 1};
  v = Step(v, Render.view);
  ViewPoint out;
  out.depth = v.z;
  v.z -= pull;
  v = Step(v, Render.proj);
  v = Step(v, Render.screen);
  out.x = v.x;
  out.y = v.y;
  out.z = v.z;
  return out;
}
