// The closed-path queries and the warp along the path.
#include "modelling/deform/warp.h"

#include <math.h>  // Required for: isfinite()

#include <algorithm>  // Required for: std::upper_bound()
#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF3
#include "mesh/object/object3d.h"

namespace {

inline float SegmentLength(const CVector* path, int n, int i) { return (path[(i + 1) % n] - path[i]).Norme(); }

// The segment index the queries walk to, -1 when none; *start receives the
// running length at its start.
int WalkTo(const CVector* path, int n, float t, float* start) {
  *start = 0.0f;
  if (!path || n <= 0) return -1;
  const float target = t * getShapinglen(path, n);
  float run = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float before = run;
    run += SegmentLength(path, n, i);
    if (run > target) {
      *start = before;
      return i;
    }
  }
  return -1;
}

}  // namespace

float getShapinglen(const CVector* path, int n) {
  if (!path || n <= 0) return 0.0f;
  float len = 0.0f;
  for (int i = 0; i < n; ++i) len += SegmentLength(path, n, i);
  return len;
}

CVector getMiddle(const CVector* path, int n, float t) {
  float start;
  const int i = WalkTo(path, n, t, &start);
  return i < 0 ? CVector{0.0f, 0.0f, 0.0f} : path[i];
}

CVector getMiddleNext(const CVector* path, int n, float t) {
  float start;
  const int i = WalkTo(path, n, t, &start);
  return i < 0 ? CVector{0.0f, 0.0f, 0.0f} : path[(i + 1) % n];
}

float getMiddleWeight(const CVector* path, int n, float t) {
  float start;
  const int i = WalkTo(path, n, t, &start);
  return i < 0 ? 0.0f : start / getShapinglen(path, n);
}

int TransformWarpObject(CObject3D* obj, const CVector* path, int n, int axis) {
  if (!obj || !path || n < 2 || axis < 0 || axis > 2) return 0;
  // The running lengths after each segment, summed as the queries sum them, so
  // that a search over them finds the segment their walk finds.
  std::vector<float> run((size_t)n);
  float len = 0.0f;
  for (int i = 0; i < n; ++i) run[(size_t)i] = len += SegmentLength(path, n, i);
  if (!(len > 0.0f) || !isfinite(len)) return 0;

  CVertex* V = obj->Vertices;
  const int nv = V ? obj->nVertices : 0;
  auto coord = [axis](const CVector& p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
  float lo = 0.0f, hi = 0.0f;
  for (int i = 0; i < nv; ++i) {
    const float a = coord(V[i].Stok);
    if (i == 0 || a < lo) lo = a;
    if (i == 0 || a > hi) hi = a;
  }
  const float c = lo - SMALLF3;
  const float d = hi + SMALLF3 - c;
  for (int i = 0; i < nv; ++i) V[i].coef = (coord(V[i].Stok) - c) / d;

  CVector C{0.0f, 0.0f, 0.0f};
  for (int i = 0; i < n; ++i) C += path[i];
  C = C / (float)n;

  for (int i = 0; i < nv; ++i) {
    CVertex& v = V[i];
    const float target = v.coef * len;
    const int s = (int)(std::upper_bound(run.begin(), run.end(), target) - run.begin());
    CVector A{0.0f, 0.0f, 0.0f}, B{0.0f, 0.0f, 0.0f};
    float w = 0.0f;
    if (s < n) {
      A = path[s];
      B = path[(s + 1) % n];
      w = (s ? run[(size_t)s - 1] : 0.0f) / len;
    }
    CVector D = B - A;
    D.Normalise();
    CVector E0, E1;
    E0.Base(D, 0);
    E1.Base(D, 1);
    const float x = v.Stok.x, y = v.Stok.y - (w * d + c), z = v.Stok.z;
    CVector R0, R1, R2;
    if (axis == 0) R0 = E0, R1 = E1, R2 = D;
    else if (axis == 1) R0 = E1, R1 = D, R2 = E0;
    else R0 = D, R1 = E0, R2 = E1;
    v.Stok = (A - C) + R0 * x + R1 * y + R2 * z;
  }
  obj->CalculateNormals(-1);
  obj->Modified = 1;
  return 1;
}
