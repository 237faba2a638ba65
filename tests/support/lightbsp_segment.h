// Double-precision shadow test for light BSP checks: a point is shadowed when
// the segment from it to the light crosses a convex face that does not face
// the light. Faces are wound counter-clockwise seen from outside.
#pragma once

#include <math.h>

#include <vector>

namespace lbsp_ref {

struct V3 {
  double x, y, z;
};
inline V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 Mul(V3 a, double f) { return {a.x * f, a.y * f, a.z * f}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Len(V3 a) { return sqrt(Dot(a, a)); }

using Face = std::vector<V3>;

inline V3 FaceNormal(const Face& f) { return Cross(Sub(f[1], f[0]), Sub(f[2], f[0])); }
inline bool FacesLight(const Face& f, V3 light) { return Dot(FaceNormal(f), Sub(light, f[0])) > 0; }

inline bool SegmentShadowed(const std::vector<Face>& faces, V3 light, V3 p) {
  for (const Face& f : faces) {
    if (FacesLight(f, light)) continue;
    const V3 n = FaceNormal(f);
    const double dp = Dot(n, Sub(p, f[0]));
    const double dl = Dot(n, Sub(light, f[0]));
    if (!(dp > 0 && dl < 0)) continue;
    const V3 x = Add(p, Mul(Sub(light, p), dp / (dp - dl)));
    bool inside = true;
    for (size_t i = 0; i < f.size() && inside; ++i) {
      const V3 a = f[i], b = f[(i + 1) % f.size()];
      if (Dot(Cross(Sub(b, a), Sub(x, a)), n) < 0) inside = false;
    }
    if (inside) return true;
  }
  return false;
}

// Distance from p to the nearest plane of the shadow volumes of the faces that
// do not face the light: each face's plane and the planes through the light and
// its edges. Points nearer than a tolerance are left out of comparisons.
inline double BoundaryDistance(const std::vector<Face>& faces, V3 light, V3 p) {
  double best = INFINITY;
  for (const Face& f : faces) {
    if (FacesLight(f, light)) continue;
    V3 n = FaceNormal(f);
    best = fmin(best, fabs(Dot(n, Sub(p, f[0]))) / Len(n));
    for (size_t i = 0; i < f.size(); ++i) {
      const V3 a = f[i], b = f[(i + 1) % f.size()];
      const V3 m = Cross(Sub(a, light), Sub(b, light));
      best = fmin(best, fabs(Dot(m, Sub(p, light))) / Len(m));
    }
  }
  return best;
}

}  // namespace lbsp_ref
