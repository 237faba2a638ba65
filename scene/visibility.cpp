// Visibility tests of boxes, cubes and spheres against the renderer's current view
// and projection, the shadow-map view and the camera's view volume. They read the
// scene and the renderer and change nothing; without a renderer every volume may
// be visible.
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"

namespace {

const float kNoFar = -1.0f;

// A point in view coordinates (row vector times V, translation in the fourth row).
struct ViewPoint {
  float x, y, z;
};

ViewPoint ToView(const CMatrix& V, float x, float y, float z) {
  const float* m = V.m;
  return {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
          x * m[2] + y * m[6] + z * m[10] + m[14]};
}

// Screen position of a view point through P; false when its w is 0.
bool ToScreen(const CMatrix& P, const ViewPoint& v, float* sx, float* sy) {
  const float* m = P.m;
  const float w = v.x * m[3] + v.y * m[7] + v.z * m[11] + m[15];
  if (w == 0) return false;
  *sx = (v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12]) / w;
  *sy = (v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13]) / w;
  return true;
}

bool StrictlyInside(const CVector& c, const CVector& lo, const CVector& hi) {
  return lo.x < c.x && c.x < hi.x && lo.y < c.y && c.y < hi.y && lo.z < c.z && c.z < hi.z;
}

// The eight corners of the box (lo, hi) against the view. A corner deeper than
// `behind` below the eye counts as behind; only corners in front of the eye
// (depth above 0) are projected and placed in the half-planes, so a box that
// reaches behind the eye is never dropped by the screen bounds. far < 0: no limit.
bool BoxInView(const C3DAPIBASE& api, const CVector& lo, const CVector& hi, float far, float behind, float bx,
               float by) {
  int behindCount = 0, beyond = 0, left = 0, right = 0, below = 0, above = 0;
  for (int i = 0; i < 8; ++i) {
    const ViewPoint v = ToView(api.view, (i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    if (v.z < behind) ++behindCount;
    if (far >= 0 && v.z > far) ++beyond;
    float sx, sy;
    if (v.z <= 0 || !ToScreen(api.proj, v, &sx, &sy)) continue;
    left += sx < -bx;
    right += sx > bx;
    below += sy < -by;
    above += sy > by;
  }
  if (behindCount == 8) return false;
  if (far >= 0 && beyond == 8) return false;
  return left < 8 && right < 8 && below < 8 && above < 8;
}

// The sphere's screen circle against the clipping square; a centre on or behind
// the eye plane is left to the box test.
bool SphereInView(const C3DAPIBASE& api, const CVector& p, float r, float far, float clipping) {
  const ViewPoint v = ToView(api.view, p.x, p.y, p.z);
  if (far >= 0 && v.z - r > far) return false;
  if (v.z + r < 0) return false;
  float sx, sy;
  if (v.z <= 0 || !ToScreen(api.proj, v, &sx, &sy)) return true;
  const float sr = r * api.focal / v.z;
  return !(sx + sr < -clipping || sy + sr < -clipping || sx - sr > clipping || sy - sr > clipping);
}

// Width over height of the last SetProjection(w, h), at least 1.
float Aspect(const C3DAPIBASE& api) {
  if (api.projSize[0] <= 0 || api.projSize[1] <= 0) return 1.0f;
  const float a = static_cast<float>(api.projSize[0]) / static_cast<float>(api.projSize[1]);
  return a > 1.0f ? a : 1.0f;
}

CVector Cube(const CVector& p, float r) { return CVector{p.x + r, p.y + r, p.z + r}; }

}  // namespace

// ---------------------------------------------------------------------------
// Boxes and cubes.

bool QEL::OcclusionWO(int n, int mode) {
  if (n < 0 || n >= nbWorld || n >= SCENE_OBJECTS || !World[n]) return false;
  if (!Renderer) return true;
  const float* b = World[n]->Bounds;
  const CVector lo{b[0], b[2], b[4]}, hi{b[1], b[3], b[5]};
  if (StrictlyInside(Camera, lo, hi) || StrictlyInside(Target, lo, hi)) return true;
  const float bound = mode == 666 ? exteriorReflectionOcclusion : Clipping;
  return BoxInView(*Renderer, lo, hi, SC_VR_SCALINGFACTOR * ZFar, 0, bound, bound);
}

bool QEL::OcclusionADDED(int n, int) {
  if (n < 0 || n >= nbAdded || n >= SCENE_OBJECTS || !Added[n]) return false;
  if (!Renderer) return true;
  const CObject3D* o = Added[n];
  const CVector c = (o->Flags == 512 ? o->M.Translation() : o->Coo) + o->BoxCenter;
  const CVector lo = Cube(c, -o->BoxRadius), hi = Cube(c, o->BoxRadius);
  if (StrictlyInside(Camera, lo, hi) || StrictlyInside(Target, lo, hi)) return true;
  return BoxInView(*Renderer, lo, hi, SC_VR_SCALINGFACTOR * ZFar, 0, Aspect(*Renderer), 1.0f);
}

bool QEL::OcclusionM(CObject3D* obj, int) {
  if (!obj) return false;
  if (!Renderer) return true;
  const CVector c = obj->M.Translation() + obj->BoxCenter;
  const CVector lo = Cube(c, -obj->BoxRadius), hi = Cube(c, obj->BoxRadius);
  if (StrictlyInside(Camera, lo, hi) || StrictlyInside(Target, lo, hi)) return true;
  return BoxInView(*Renderer, lo, hi, SC_VR_SCALINGFACTOR * ZFar, 0, Clipping, Clipping);
}

bool QEL::Occlusion(const CVector& a, const CVector& b) {
  if (!Renderer || StrictlyInside(Camera, a, b) || StrictlyInside(Target, a, b)) return true;
  return BoxInView(*Renderer, a, b, SC_VR_SCALINGFACTOR * ZFar, 0, Clipping, Clipping);
}

bool QEL::OcclusionNoZFAR(const CVector& a, const CVector& b) {
  if (!Renderer || StrictlyInside(Camera, a, b) || StrictlyInside(Target, a, b)) return true;
  return BoxInView(*Renderer, a, b, kNoFar, 0, Clipping, Clipping);
}

bool QEL::OcclusionNoZFAR(const CVector& p, float r) {
  const CVector lo = Cube(p, -r), hi = Cube(p, r);
  if (!Renderer || StrictlyInside(Camera, lo, hi) || StrictlyInside(Target, lo, hi)) return true;
  if (!SphereInView(*Renderer, p, r, kNoFar, Clipping)) return false;
  return BoxInView(*Renderer, lo, hi, kNoFar, 0, Clipping, Clipping);
}

bool QEL::OcclusionFr(const CVector& p, float r) {
  const CVector lo = Cube(p, -r), hi = Cube(p, r);
  if (!Renderer || StrictlyInside(Camera, lo, hi) || StrictlyInside(Target, lo, hi)) return true;
  const float far = SC_VR_SCALINGFACTOR * ZFar;
  if (!SphereInView(*Renderer, p, r, far, Clipping)) return false;
  return BoxInView(*Renderer, lo, hi, far, -shadowMapExtent, Clipping, Clipping);
}

bool QEL::OcclusionSpe(const CVector& p, float r, float R) {
  const CVector lo = Cube(p, -r), hi = Cube(p, r);
  if (!Renderer || StrictlyInside(Camera, Cube(p, -R), Cube(p, R)) || StrictlyInside(Target, lo, hi)) return true;
  return BoxInView(*Renderer, lo, hi, SC_VR_SCALINGFACTOR * ZFar, 0, Clipping, Clipping);
}

bool QEL::OcclusionSpeNoZFAR(const CVector& p, float r, float R) {
  const CVector lo = Cube(p, -r), hi = Cube(p, r);
  if (!Renderer || StrictlyInside(Camera, Cube(p, -R), Cube(p, R)) || StrictlyInside(Target, lo, hi)) return true;
  return BoxInView(*Renderer, lo, hi, kNoFar, 0, Clipping, Clipping);
}

bool QEL::OcclusionShd(const CVector& p, float r) {
  const CVector lo = Cube(p, -r), hi = Cube(p, r);
  if (!Renderer || StrictlyInside(Camera, lo, hi) || StrictlyInside(Target, lo, hi)) return true;
  return BoxInView(*Renderer, lo, hi, SC_VR_SCALINGFACTOR * ZFarShadows, 0, Clipping, Clipping);
}

// ---------------------------------------------------------------------------
// Points and spheres.

bool QEL::OcclusionShadows(const CVector& p, const CMatrix& view) {
  const float* m = view.m;
  return p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14] <= SC_VR_SCALINGFACTOR * ZFarShadows;
}

bool QEL::OcclusionShadowMap(const CVector& p, float r) {
  if (shadowMapDirection.dot(p - shadowMapEye) < -r) return false;
  if (!Renderer) return true;
  const ViewPoint v = ToView(Renderer->view, p.x, p.y, p.z);
  if (v.z < -r) return false;
  if (v.z <= 0) return true;
  const float sx = v.x / v.z, sy = v.y / v.z, sr = r / v.z;
  return sx + sr >= -1.5f && sx - sr <= 1.5f && sy + sr >= -1.5f && sy - sr <= 1.5f;
}

float QEL::DistanceFromView(const CVector& p, float r) {
  if (r <= 0) return 0;
  if (!Renderer) return r;
  const ViewPoint v = ToView(Renderer->view, p.x, p.y, p.z);
  // A centre on or behind the eye plane: the whole sphere when it reaches in front.
  if (v.z <= 0) return v.z + r > 0 ? r : 0;
  const float sx = v.x / v.z, sy = v.y / v.z, sr = Renderer->focal * r / v.z;
  if (sx + sr < -1 || sx - sr > 1 || sy + sr < -1 || sy - sr > 1) return 0;
  if (sr <= 0) return r;
  float ex = sr, ey = sr;
  if (sx - sr < -1) ex = sx + 1;
  if (sx + sr > 1) ex = 1 - sx;
  if (sy - sr < -1) ey = sy + 1;
  if (sy + sr > 1) ey = 1 - sy;
  return (ex > ey ? ex : ey) * r / sr;
}

bool QEL::OcclusionSimple(const CVector& p, float radius) {
  if (!Renderer) return true;
  const float r = radius * SC_VR_SCALINGFACTOR;
  const ViewPoint v = ToView(Renderer->view, p.x, p.y, p.z);
  if (v.z < -r) return false;
  if (v.z <= r) return true;
  const float c = Aspect(*Renderer);
  const float X = v.x / v.z, Y = v.y / v.z, R = r / v.z;
  return X + R >= -c && X - R <= c && Y + R >= -1 && Y - R <= 1;
}

// The shadow is the cylinder of the sphere along direction: false when all five
// points of viewPyramid lie strictly beyond one of its four tangent planes.
bool QEL::BallShadowVisible(const CVector& direction, const CVector& centre, float radius) {
  CVector b0, b1;
  b0.Base(direction, 0);
  b1.Base(direction, 1);
  const CVector* axes[2] = {&b0, &b1};
  for (const CVector* b : axes) {
    const float high = b->dot(centre + radius * *b), low = b->dot(centre - radius * *b);
    int plus = 0, minus = 0;
    for (const CVector& v : viewPyramid) {
      const float d = b->dot(v);
      plus += d > high;
      minus += d < low;
    }
    if (plus == 5 || minus == 5) return false;
  }
  return true;
}
