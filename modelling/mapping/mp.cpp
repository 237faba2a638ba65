// The mapping relaxer: its copy of the object, the linear and relaxation
// steps over one group's mapping edges, and the fit into a rectangle.
#include "modelling/mapping/mp.h"

#include <stddef.h>  // Required for: size_t

#include <algorithm>  // Required for: std::sort
#include <new>        // Required for: std::nothrow
#include <vector>

#include "foundation/vector.h"  // Required for: CVector2, SMALLF
#include "mesh/object/object3d.h"

namespace {

// The three edges of a face as corner pairs: first-second, second-third,
// third-first.
const int kEdges[3][2] = {{0, 1}, {1, 2}, {2, 0}};

// Below this many group vertices the shifts run over the table as it is.
const int kFewVertices = 64;

}  // namespace

namespace mp_detail {

// One axis (u or v) of a group's vertices during a linear step, kept sorted.
// A shift adds one non-negative amount to every value above a threshold, and
// rounding is monotone, so the order never changes: the values shifted are a
// tail of the sorted array, found by bisection, and each value takes the same
// additions in the same order as in the table.
struct SortedAxis {
  const float* table = nullptr;
  int component = 3;
  std::vector<int> order;  // rank -> vertex
  std::vector<int> rank;   // vertex -> rank, -1 outside the group
  std::vector<float> value;

  // False when a value is not finite (no order to keep).
  bool Build(const float* vertices, const int* groups, int nv, int group, int axis) {
    table = vertices;
    component = axis;
    order.clear();
    rank.assign((size_t)nv, -1);
    for (int i = 0; i < nv; ++i)
      if (groups[i] == group) {
        const float x = vertices[6 * (size_t)i + axis];
        if (!(x - x == 0.0f)) return false;
        order.push_back(i);
      }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      const float x = vertices[6 * (size_t)a + axis], y = vertices[6 * (size_t)b + axis];
      return x < y || (x == y && a < b);
    });
    value.resize(order.size());
    for (size_t r = 0; r < order.size(); ++r) {
      rank[order[r]] = (int)r;
      value[r] = vertices[6 * (size_t)order[r] + axis];
    }
    return true;
  }
  float Current(int vertex) const {
    const int r = rank[vertex];
    return r < 0 ? table[6 * (size_t)vertex + component] : value[r];
  }
  void ShiftAbove(float t, float amount) {
    const size_t first = std::upper_bound(value.begin(), value.end(), t) - value.begin();
    float* x = value.data();
    for (size_t r = first, n = value.size(); r < n; ++r) x[r] += amount;
  }
  void WriteBack(float* vertices) const {
    for (size_t r = 0; r < order.size(); ++r) vertices[6 * (size_t)order[r] + component] = value[r];
  }
};

}  // namespace mp_detail

void MP::Free() {
  delete[] vertices;
  delete[] groups;
  delete[] faces;
  vertices = nullptr;
  groups = nullptr;
  faces = nullptr;
  nv = nf = 0;
  longest = 0.0f;
}

bool MP::init(CObject3D* obj) { return Copy(obj, false); }

bool MP::init2(CObject3D* obj) { return Copy(obj, true); }

bool MP::Copy(CObject3D* obj, bool selection) {
  Free();
  if (!obj || !AllFaceCornersValid(*obj)) return false;
  const int n = obj->nVertices, m = obj->nFaces;
  vertices = new (std::nothrow) float[6 * (size_t)n + 1];
  groups = new (std::nothrow) int[(size_t)n + 1];
  faces = new (std::nothrow) int[4 * (size_t)m + 1];
  if (!vertices || !groups || !faces) {
    Free();
    return false;
  }
  nv = n;
  nf = m;
  for (int i = 0; i < n; ++i) {
    const CVertex& s = obj->Vertices[i];
    float* d = vertices + 6 * (size_t)i;
    d[0] = s.Stok.x, d[1] = s.Stok.y, d[2] = s.Stok.z;
    d[3] = s.Map.x, d[4] = s.Map.y, d[5] = 0.0f;
    groups[i] = 0;
  }
  for (int j = 0; j < m; ++j) {
    const CFace& f = obj->Faces[j];
    int* d = faces + 4 * (size_t)j;
    const int group = selection ? (f.tag2 != 0 ? 1 : 0) : f.tag;
    d[0] = f.v0, d[1] = f.v1, d[2] = f.v2, d[3] = group;
    groups[f.v0] = groups[f.v1] = groups[f.v2] = group;
  }
  return true;
}

void MP::decal(CVector2 a, CVector2 b, float amount, int group) {
  const float lu = (a.u < b.u ? a.u : b.u) + SMALLF, lv = (a.v < b.v ? a.v : b.v) + SMALLF;
  for (int i = 0; i < nv; ++i) {
    if (groups[i] != group) continue;
    float* p = vertices + 6 * (size_t)i;
    if (p[3] > lu) p[3] += amount;
    if (p[4] > lv) p[4] += amount;
  }
}

void MP::linear(float minLength, float factor, int group) {
  using mp_detail::SortedAxis;
  int count = 0;
  for (int i = 0; i < nv; ++i) count += groups[i] == group;
  SortedAxis u, v;
  // A negative factor would shift backwards and break the order; infinite
  // arguments could make amounts that are not numbers.
  if (!(factor >= 0.0f) || !(factor - factor == 0.0f) || !(minLength - minLength == 0.0f) || count < kFewVertices || !u.Build(vertices, groups, nv, group, 3) ||
      !v.Build(vertices, groups, nv, group, 4)) {
    LinearInPlace(minLength, factor, group);
    return;
  }
  for (int j = 0; j < nf; ++j) {
    const int* f = faces + 4 * (size_t)j;
    if (f[3] != group) continue;
    for (const auto& e : kEdges) {
      const CVector2 a{{u.Current(f[e[0]])}, {v.Current(f[e[0]])}};
      const CVector2 b{{u.Current(f[e[1]])}, {v.Current(f[e[1]])}};
      const float length = (a - b).Norme();
      if (!(length < minLength)) continue;
      // The shifts of decal (a, b), on the sorted tails.
      const float amount = (minLength - length) * factor;
      u.ShiftAbove((a.u < b.u ? a.u : b.u) + SMALLF, amount);
      v.ShiftAbove((a.v < b.v ? a.v : b.v) + SMALLF, amount);
    }
  }
  u.WriteBack(vertices);
  v.WriteBack(vertices);
}

void MP::LinearInPlace(float minLength, float factor, int group) {
  for (int j = 0; j < nf; ++j) {
    const int* f = faces + 4 * (size_t)j;
    if (f[3] != group) continue;
    for (const auto& e : kEdges) {
      const float* p = vertices + 6 * (size_t)f[e[0]];
      const float* q = vertices + 6 * (size_t)f[e[1]];
      const CVector2 a{{p[3]}, {p[4]}}, b{{q[3]}, {q[4]}};
      const float length = (a - b).Norme();
      if (length < minLength) decal(a, b, (minLength - length) * factor, group);
    }
  }
}

void MP::iterrelax(float maxLength, float factor, int group) {
  for (int j = 0; j < nf; ++j) {
    const int* f = faces + 4 * (size_t)j;
    if (f[3] != group) continue;
    for (const auto& e : kEdges) {
      float* p = vertices + 6 * (size_t)f[e[0]];
      float* q = vertices + 6 * (size_t)f[e[1]];
      const CVector2 a{{p[3]}, {p[4]}}, b{{q[3]}, {q[4]}};
      const float length = (a - b).Norme();
      if (!(length > maxLength)) continue;
      const CVector2 dir = (a - b) / length;
      const CVector2 m = (a + b) * 0.5f;
      const CVector2 na = (m + a + dir * (factor * maxLength * 0.5f)) * 0.5f;
      const CVector2 nb = na - dir * (factor * maxLength);
      p[3] = na.u, p[4] = na.v;
      q[3] = nb.u, q[4] = nb.v;
    }
  }
}

void MP::act(int iterations, int passes, int g, float uA, float vA, float uB, float vB) {
  longest = 0.0f;
  for (int j = 0; j < nf; ++j) {
    const int* f = faces + 4 * (size_t)j;
    if (f[3] != g) continue;
    for (const auto& e : kEdges) {
      const float* p = vertices + 6 * (size_t)f[e[0]];
      const float* q = vertices + 6 * (size_t)f[e[1]];
      const float du = p[3] - q[3], dv = p[4] - q[4];
      const float length = __builtin_sqrtf(du * du + dv * dv);
      if (length > longest) longest = length;
    }
  }
  for (int r = 0; r < iterations; ++r) {
    linear(0.9f * longest, 0.002f, g);
    for (int k = 0; k < passes; ++k) iterrelax(longest, 1.0f, g);
  }
  if (g < 1) return;

  float minU = 10000000.0f, maxU = -10000000.0f, minV = 10000000.0f, maxV = -10000000.0f;
  for (int i = 0; i < nv; ++i) {
    if (groups[i] != g) continue;
    const float* p = vertices + 6 * (size_t)i;
    if (p[3] < minU) minU = p[3];
    if (p[3] > maxU) maxU = p[3];
    if (p[4] < minV) minV = p[4];
    if (p[4] > maxV) maxV = p[4];
  }
  // A coordinate without range takes the rectangle's low end.
  const bool spanU = maxU > minU, spanV = maxV > minV;
  for (int i = 0; i < nv; ++i) {
    if (groups[i] != g) continue;
    float* p = vertices + 6 * (size_t)i;
    p[3] = spanU ? (p[3] - minU) * (uB - uA) / (maxU - minU) + uA : uA;
    p[4] = spanV ? (p[4] - minV) * (vB - vA) / (maxV - minV) + vA : vA;
  }
}
