// Ordering of a mesh along its longest axis: faces and vertices bucketed into
// 512 slices (stable within a slice) so that elements at the same place sit
// within a small window of indices, which the result reports.
#include <math.h>    // Required for: sqrtf()
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "mesh/object3d.h"

namespace {

enum {
  BUCKETS = 512,
  SMALL_MESH = 256,  // fewer vertices than this are left as they are
};

// Slice of a coordinate on [lo, lo + 1 / inv]; outside 0..511 (or NaN) slice 256.
inline int Bucket(float k, float lo, float inv) {
  const float f = (k - lo) * 511.0f * inv;
  return f > -1.0f && f < (float)BUCKETS ? (int)f : BUCKETS / 2;
}

inline float Coord(const CVector& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Stable counting sort of n records by their slices: the reordered copy, and
// the count of the fullest slice.
template <class T>
T* Scatter(const T* from, int n, const std::vector<int>& slice, int* where, int& fullest) {
  int count[BUCKETS + 1] = {};
  for (int i = 0; i < n; ++i) ++count[slice[i] + 1];
  fullest = 0;
  for (int b = 0; b < BUCKETS; ++b) {
    if (count[b + 1] > fullest) fullest = count[b + 1];
    count[b + 1] += count[b];
  }
  T* to = new T[n];
  for (int i = 0; i < n; ++i) {
    const int k = count[slice[i]]++;
    if (where) where[i] = k;
    memcpy(static_cast<void*>(to + k), from + i, sizeof(T));
  }
  return to;
}

// Both orderings; with faceWindow the result is the window from the face slices
// and the edge lengths, otherwise the fullest vertex slice.
int Reorder(CObject3D* o, bool faceWindow) {
  const int nv = o->nVertices, nf = o->nFaces;
  if (nv < SMALL_MESH || !o->Vertices) return nv;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    // A face with a corner outside the vertex array leaves the mesh as it is.
    if ((unsigned)f.v0 >= (unsigned)nv || (unsigned)f.v1 >= (unsigned)nv || (unsigned)f.v2 >= (unsigned)nv)
      return nv;
  }
  CVertex* V = o->Vertices;
  CVector mn{10000000.0f, 10000000.0f, 10000000.0f}, mx{-10000000.0f, -10000000.0f, -10000000.0f};
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    if (p.x < mn.x) mn.x = p.x;
    if (p.y < mn.y) mn.y = p.y;
    if (p.z < mn.z) mn.z = p.z;
    if (p.x > mx.x) mx.x = p.x;
    if (p.y > mx.y) mx.y = p.y;
    if (p.z > mx.z) mx.z = p.z;
  }
  const float dx = mx.x - mn.x, dy = mx.y - mn.y, dz = mx.z - mn.z;
  const int axis = dx >= dy && dx >= dz ? 0 : dy >= dz ? 1 : 2;

  // Face keys: the mean of the corner coordinates.
  float u = 10000000.0f, w = -10000000.0f;
  for (int i = 0; i < nf; ++i) {
    CFace& f = o->Faces[i];
    const float c0 = Coord(V[f.v0].Stok, axis), c1 = Coord(V[f.v1].Stok, axis), c2 = Coord(V[f.v2].Stok, axis);
    f.coef = (c1 + c0 + c2) * 0.33333334f;
    if (faceWindow) {
      for (float c : {c0, c1, c2}) {
        if (c < u) u = c;
        if (c > w) w = c;
      }
    } else {
      if (f.coef < u) u = f.coef;
      if (f.coef > w) w = f.coef;
    }
  }
  if (faceWindow)
    for (int i = 0; i < nv; ++i) V[i].coef = Coord(V[i].Stok, axis);
  const float small = SMALLF2;
  if (!(w - u > small)) return nv;

  // Faces by slice.
  const float lo = u - small, inv = 1.0f / (w + small - lo);
  std::vector<int> slice(nf > nv ? nf : nv);
  int corners[BUCKETS] = {};
  float longest = 0.0f, shortest = 100000.0f;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    slice[i] = Bucket(f.coef, lo, inv);
    if (faceWindow) {
      const CVector &p0 = V[f.v0].Stok, &p1 = V[f.v1].Stok, &p2 = V[f.v2].Stok;
      for (int c : {f.v0, f.v1, f.v2}) ++corners[Bucket(V[c].coef, lo, inv)];
      const CVector e[3] = {p1 - p0, p2 - p0, p2 - p1};
      for (const CVector& d : e) {
        const float s = d.x * d.x + d.y * d.y + d.z * d.z;
        if (s > longest) longest = s;
        if (s < shortest) shortest = s;
      }
    }
  }
  int fullestFaces = 0;
  CFace* faces = Scatter(o->Faces, nf, slice, nullptr, fullestFaces);
  delete[] o->Faces;
  o->Faces = faces;

  long long window = 0;
  if (faceWindow) {
    // W: the fullest slice counting faces or corners; F: the spread of edge lengths.
    int W = fullestFaces;
    for (int b = 0; b < BUCKETS; ++b)
      if (corners[b] > W) W = corners[b];
    // Not positive, not finite (a shortest edge of length 0) or past an int: 1.
    const float x = sqrtf(longest) * 0.01f * (1.0f / sqrtf(shortest));
    const long long F = x >= 1.0f && x < 2147483648.0f ? (long long)x : 1;
    window = W * F;
    if (window > 0x7FFFFFFF) window = 0x7FFFFFFF;
  }

  // Vertices by slice of their own coordinate.
  float m = 10000000.0f, M = -10000000.0f;
  for (int i = 0; i < nv; ++i) {
    const float c = Coord(V[i].Stok, axis);
    if (c < m) m = c;
    if (c > M) M = c;
  }
  const float vlo = m - small, vinv = 1.0f / (M + small - vlo);
  for (int i = 0; i < nv; ++i) slice[i] = Bucket(Coord(V[i].Stok, axis), vlo, vinv);
  std::vector<int> map(nv);
  int fullest = 0;
  CVertex* vertices = Scatter(V, nv, slice, map.data(), fullest);
  delete[] o->Vertices;
  o->Vertices = vertices;

  // Everything that names vertices follows the new order.
  const int nk = o->nKeys < 0 ? 0 : o->nKeys > MAX_KEYS ? MAX_KEYS : o->nKeys;
  for (int k = 0; k < nk; ++k) {
    CShortVertex* old = o->Keys[k];
    if (!old) continue;
    CShortVertex* key = new CShortVertex[nv];
    for (int i = 0; i < nv; ++i) key[map[i]] = old[i];
    delete[] old;
    o->Keys[k] = key;
  }
  for (int i = 0; i < nf; ++i) {
    CFace& f = o->Faces[i];
    f.v0 = map[f.v0];
    f.v1 = map[f.v1];
    f.v2 = map[f.v2];
    f.v[0] = vertices + f.v0;
    f.v[1] = vertices + f.v1;
    f.v[2] = vertices + f.v2;
  }
  return faceWindow ? (int)window : fullest;
}

}  // namespace

int CObject3D::ReorderY() { return Reorder(this, false); }

int CObject3D::ReorderYFaces() { return Reorder(this, true); }
