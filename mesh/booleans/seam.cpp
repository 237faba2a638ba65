// The seam of two meshes from their crossing triangle pairs: each crossing of
// an edge of one mesh with a face of the other is one point, found by the same
// test and placed by the same formula whichever mesh is being cut; each pair of
// crossing triangles gives one segment between two such points. A face of the
// first mesh is then split along its segments and its pieces are cut into
// triangles.
#include "mesh/booleans/seam.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>  // Required for: std::swap, std::sort, std::max, std::reverse
#include <cstddef>
#include <queue>
#include <unordered_map>
#include <utility>  // Required for: std::pair

#include "mesh/booleans/boxtree.h"
#include "mesh/booleans/doublevec.h"
#include "mesh/object/object3d.h"

namespace {

bool Lower(const CVector& a, const CVector& b) {
  return a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.z < b.z)));
}

using doublevec::Cross;
using doublevec::Dot;
using doublevec::Finite;
using doublevec::Sub;
using doublevec::TightBox;

// A direction in [-1, 1]^3 fixed by a point's position.
void Drift(const CVector& p, double out[3]) {
  uint64_t h = 1469598103934665603ull;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&p);
  for (size_t i = 0; i < sizeof(CVector); ++i) h = (h ^ b[i]) * 1099511628211ull;
  for (int k = 0; k < 3; ++k) {
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    out[k] = double(h >> 11) / double(1ull << 52) - 1.0;
  }
}

// The side of d against the plane through a, b, c: +1 or -1 (0 only when the
// rule for four points on one plane below leaves it undecided). The four
// points are taken in one order whatever order they come in (the sign follows
// the permutation), so that every test of the same four points gives the same
// answer.
int Orientation(const CVector& a, const CVector& b, const CVector& c, const CVector& d) {
  CVector p[4] = {a, b, c, d};
  bool odd = false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3 - i; ++j)
      if (Lower(p[j + 1], p[j])) std::swap(p[j], p[j + 1]), odd = !odd;
  double u[3], v[3], w[3], c2[3];
  Sub(p[0], p[3], u);
  Sub(p[1], p[3], v);
  Sub(p[2], p[3], w);
  Cross(v, w, c2);
  double det = Dot(u, c2);
  if (det == 0) {
    // Four points on one plane: the sign they take when each moves a little
    // along a direction fixed by its own position, the same for every test.
    double n[3][3], x[3];
    Cross(v, w, n[0]);
    Cross(w, u, n[1]);
    Cross(u, v, n[2]);
    det = 0;
    for (int i = 0; i < 4; ++i) {
      Drift(p[i], x);
      for (int k = 0; k < 3; ++k) det += i < 3 ? x[k] * n[i][k] : -x[k] * (n[0][k] + n[1][k] + n[2][k]);
    }
  }
  const int s = det > 0 ? 1 : det < 0 ? -1 : 0;
  return odd ? -s : s;
}

// Whether the segment PQ passes through the triangle G: 1 yes, 0 no, -1 when
// a test stays undecided (the seam is not taken from the pairs).
int Crosses(const CVector& P, const CVector& Q, const CVector G[3]) {
  const int sp = Orientation(G[0], G[1], G[2], P), sq = Orientation(G[0], G[1], G[2], Q);
  if (sp == 0 || sq == 0) return sp == sq ? 0 : -1;
  if (sp == sq) return 0;
  const int a = Orientation(P, Q, G[0], G[1]), b = Orientation(P, Q, G[1], G[2]), c = Orientation(P, Q, G[2], G[0]);
  if (a == 0 || b == 0 || c == 0) {  // through a side or corner, or clear of it
    const bool above = a > 0 || b > 0 || c > 0, below = a < 0 || b < 0 || c < 0;
    return above && below ? 0 : -1;
  }
  return a == b && b == c ? 1 : 0;
}

// A seam point: an edge (its two end positions, lower first) of the first mesh
// (kind 0) crossing face of B, or of B (kind 1) crossing working face face.
struct Key {
  float p[6];
  int face, kind;
  bool operator==(const Key& o) const { return memcmp(this, &o, sizeof(Key)) == 0; }
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&k);
    size_t h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof(Key); ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
  }
};

Key MakeKey(CVector a, CVector b, int face, int kind) {
  if (Lower(b, a)) std::swap(a, b);
  Key k;
  memset(&k, 0, sizeof k);
  const float p[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
  memcpy(k.p, p, sizeof p);
  k.face = face;
  k.kind = kind;
  return k;
}

// The working vertex of a seam point: one for the point inside a face, one
// for each pair of corner vertices along an edge (faces that do not share their
// corners, as along a mapping seam, keep their own).
struct VertexKey {
  int point, lo, hi;
  bool operator==(const VertexKey& o) const { return point == o.point && lo == o.lo && hi == o.hi; }
};
struct VertexKeyHash {
  size_t operator()(const VertexKey& k) const {
    return (size_t(uint32_t(k.point)) * 73856093u) ^ (size_t(uint32_t(k.lo)) * 19349663u) ^ (size_t(uint32_t(k.hi)) * 83492791u);
  }
};

struct SeamPoint {
  CVector at;
  int kind;
};

// A face's share of the seam: its segments (seam point numbers) and the points
// on its sides (side, point).
struct FaceSeam {
  std::vector<std::pair<int, int>> segments;
  std::vector<std::pair<int, int>> sides;
};

// Twice the signed area of the triangle a, b, c in the plane (u, v).
double Area2(const double* a, const double* b, const double* c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Smallest height of the triangle a, b, c in the plane: twice its area over
// its longest side (negative when turned the wrong way).
double Height(const double* a, const double* b, const double* c) {
  const double ab = hypot(b[0] - a[0], b[1] - a[1]), bc = hypot(c[0] - b[0], c[1] - b[1]);
  const double ca = hypot(a[0] - c[0], a[1] - c[1]);
  const double longest = std::max(ab, std::max(bc, ca));
  return longest > 0 ? Area2(a, b, c) / longest : 0;
}

// Cuts the polygon ring (corners in the plane at uv[2 * k]) into triangles, ear
// by ear, the corners counter-clockwise: each time the ear whose smallest
// height is largest (no needles where avoidable). An ear holds no other corner
// (looked up in a grid); when a corner goes, its neighbours and the ears it
// blocked are measured again, every corner again when no ear is left. False
// when none can be found.
bool Ears(const std::vector<int>& corners, const std::vector<double>& uv, std::vector<int>* out) {
  auto at = [&](int v) { return &uv[size_t(v) * 2]; };
  const int total = int(corners.size());
  std::vector<int> prev(static_cast<size_t>(total)), next(static_cast<size_t>(total));
  for (int k = 0; k < total; ++k) prev[size_t(k)] = (k + total - 1) % total, next[size_t(k)] = (k + 1) % total;
  std::vector<double> quality(size_t(total), -1);
  std::vector<unsigned char> gone(size_t(total), 0);
  std::vector<int> version(size_t(total), 0);
  int left = total;
  // The grid of corners.
  double lo[2] = {at(0)[0], at(0)[1]}, hi[2] = {lo[0], lo[1]};
  for (int k = 1; k < total; ++k)
    for (int c = 0; c < 2; ++c) lo[c] = fmin(lo[c], at(k)[c]), hi[c] = fmax(hi[c], at(k)[c]);
  const int side = std::max(1, std::min(1024, int(sqrt(double(total)) / 2)));
  const double cell[2] = {fmax((hi[0] - lo[0]) / side, 1e-300), fmax((hi[1] - lo[1]) / side, 1e-300)};
  auto cellOf = [&](double x, int c) { return std::max(0, std::min(side - 1, int((x - lo[c]) / cell[c]))); };
  std::vector<std::vector<int>> grid(size_t(side) * size_t(side));
  for (int k = 0; k < total; ++k) grid[size_t(cellOf(at(k)[1], 1)) * size_t(side) + size_t(cellOf(at(k)[0], 0))].push_back(k);
  auto same = [&](int p, int q) { return at(p)[0] == at(q)[0] && at(p)[1] == at(q)[1]; };
  std::vector<std::vector<int>> blocking(static_cast<size_t>(total));
  auto measure = [&](int k) {
    const int a = prev[size_t(k)], b = k, c = next[size_t(k)];
    const double area = Area2(at(a), at(b), at(c));
    if (!(area > 0)) return -1.0;
    const double x0 = fmin(at(a)[0], fmin(at(b)[0], at(c)[0])), x1 = fmax(at(a)[0], fmax(at(b)[0], at(c)[0]));
    const double y0 = fmin(at(a)[1], fmin(at(b)[1], at(c)[1])), y1 = fmax(at(a)[1], fmax(at(b)[1], at(c)[1]));
    for (int gy = cellOf(y0, 1); gy <= cellOf(y1, 1); ++gy)
      for (int gx = cellOf(x0, 0); gx <= cellOf(x1, 0); ++gx)
        for (int p : grid[size_t(gy) * size_t(side) + size_t(gx)]) {
          if (gone[size_t(p)] || p == a || p == b || p == c || same(p, a) || same(p, b) || same(p, c)) continue;
          const double* q = at(p);
          if (q[0] < x0 || q[0] > x1 || q[1] < y0 || q[1] > y1) continue;
          if (Area2(at(a), at(b), q) >= 0 && Area2(at(b), at(c), q) >= 0 && Area2(at(c), at(a), q) >= 0) {
            blocking[size_t(p)].push_back(k);
            return -1.0;
          }
        }
    return Height(at(a), at(b), at(c));
  };
  // Ears by quality, stale entries skipped by their version.
  std::priority_queue<std::pair<double, std::pair<int, int>>> heap;
  auto update = [&](int k) {
    quality[size_t(k)] = measure(k);
    ++version[size_t(k)];
    if (quality[size_t(k)] > 0) heap.push({quality[size_t(k)], {k, version[size_t(k)]}});
  };
  for (int k = 0; k < total; ++k) update(k);
  bool fresh = true;
  while (left > 3) {
    int ear = -1;
    while (!heap.empty() && ear < 0) {
      const auto top = heap.top();
      heap.pop();
      const int k = top.second.first;
      if (!gone[size_t(k)] && top.second.second == version[size_t(k)]) ear = k;
    }
    if (ear < 0) {
      if (fresh) {
        // What is left may have no area (corners along one line): the caller
        // checks that the triangles cover the ring.
        return true;
      }
      for (int k = 0; k < total; ++k)
        if (!gone[size_t(k)]) update(k);
      fresh = true;
      continue;
    }
    const int a = prev[size_t(ear)], c = next[size_t(ear)];
    out->push_back(corners[size_t(a)]);
    out->push_back(corners[size_t(ear)]);
    out->push_back(corners[size_t(c)]);
    gone[size_t(ear)] = 1;
    next[size_t(a)] = c;
    prev[size_t(c)] = a;
    --left;
    update(a);
    update(c);
    std::vector<int> freed;
    freed.swap(blocking[size_t(ear)]);
    for (int k : freed)
      if (!gone[size_t(k)]) update(k);
    fresh = false;
  }
  int k = 0;
  while (gone[size_t(k)]) ++k;
  const int a = prev[size_t(k)], c = next[size_t(k)];
  const double area = Area2(at(a), at(k), at(c));
  if (area < 0) return false;
  if (area == 0) return true;
  out->push_back(corners[size_t(a)]);
  out->push_back(corners[size_t(k)]);
  out->push_back(corners[size_t(c)]);
  return true;
}

// Turns inner diagonals of a ring's triangles (corner numbers into uv, three a
// triangle, counter-clockwise), starting from the triangles lower than below:
// a diagonal turns where the two triangles beside it get a larger smallest
// height the other way. The ring's own sides stay, so a piece keeps its
// outline; a bridge stands in the ring twice, under two numbers, and stays
// too.
void Flip(const std::vector<double>& uv, double below, std::vector<int>* triangles) {
  auto at = [&](int v) { return &uv[size_t(v) * 2]; };
  std::vector<int>& t = *triangles;
  const int count = int(t.size() / 3);
  if (count < 2) return;
  auto height = [&](int k) { return Height(at(t[size_t(k) * 3]), at(t[size_t(k) * 3 + 1]), at(t[size_t(k) * 3 + 2])); };
  auto slot = [](int k, int j) { return size_t(k) * 3 + size_t(j % 3); };
  // Side j of triangle k runs from its corner j to the next; across[3k + j]
  // is the slot of the same side the other way, or -1.
  std::vector<int> across(t.size(), -1);
  {
    std::vector<std::pair<uint64_t, int>> sides(t.size());
    for (size_t s = 0; s < t.size(); ++s) {
      const int a = t[s], b = t[s - s % 3 + (s % 3 + 1) % 3];
      sides[s] = {(uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b)), int(s)};
    }
    std::sort(sides.begin(), sides.end());
    for (size_t s = 0; s + 1 < sides.size(); ++s)
      if (sides[s].first == sides[s + 1].first && (s + 2 == sides.size() || sides[s + 2].first != sides[s].first) &&
          (s == 0 || sides[s - 1].first != sides[s].first))
        across[size_t(sides[s].second)] = sides[s + 1].second, across[size_t(sides[s + 1].second)] = sides[s].second;
  }
  std::vector<int> work;
  for (int k = 0; k < count; ++k)
    if (height(k) < below) work.push_back(k);
  // Each turn lifts the lower of its two heights, so the walk ends; long rings
  // (a face with many loops bridged into one) need many turns, the cap only
  // bounds hostile input.
  for (long steps = 0; !work.empty() && steps < 200L * count; ++steps) {
    const int k = work.back();
    work.pop_back();
    // Across the triangle's longest side.
    int j = 0;
    double longest = -1;
    for (int m = 0; m < 3; ++m) {
      const double* p = at(t[slot(k, m)]);
      const double* q = at(t[slot(k, m + 1)]);
      const double l = (q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]);
      if (l > longest) longest = l, j = m;
    }
    const int opposite = across[slot(k, j)];
    if (opposite < 0) continue;
    const int o = opposite / 3, m = opposite % 3;
    const int a = t[slot(k, j)], c = t[slot(k, j + 1)], b = t[slot(k, j + 2)], d = t[slot(o, m + 2)];
    const double one = Height(at(a), at(d), at(b)), two = Height(at(d), at(c), at(b));
    if (!(one > 0 && two > 0 && std::min(one, two) > std::min(height(k), height(o)))) continue;
    // Sides c-b, b-a of k and a-d, d-c of o keep their neighbours.
    const int cb = across[slot(k, j + 1)], ba = across[slot(k, j + 2)];
    const int ad = across[slot(o, m + 1)], dc = across[slot(o, m + 2)];
    const int x = k * 3, y = o * 3;
    t[size_t(x)] = a, t[size_t(x) + 1] = d, t[size_t(x) + 2] = b;
    t[size_t(y)] = d, t[size_t(y) + 1] = c, t[size_t(y) + 2] = b;
    auto link = [&](int s, int other) {
      across[size_t(s)] = other;
      if (other >= 0) across[size_t(other)] = s;
    };
    link(x, ad);
    link(x + 1, y + 2);
    link(x + 2, ba);
    link(y, dc);
    link(y + 1, cb);
    // The triangles around may turn now.
    for (const int s : {ad, ba, dc, cb})
      if (s >= 0) work.push_back(s / 3);
    work.push_back(k);
    work.push_back(o);
  }
}

// Twice the signed area of a ring of vertices in the plane.
template <class Plane>
double RingArea(const std::vector<int>& ring, const Plane& plane) {
  double area = 0, a[2], b[2];
  for (size_t k = 0; k < ring.size(); ++k) {
    plane(ring[k], a);
    plane(ring[(k + 1) % ring.size()], b);
    area += a[0] * b[1] - a[1] * b[0];
  }
  return area;
}

// Whether the point p of the plane lies inside the ring (crossing count).
template <class Plane>
bool Holds(const std::vector<int>& ring, const double p[2], const Plane& plane) {
  double a[2], b[2];
  bool in = false;
  for (size_t k = 0; k < ring.size(); ++k) {
    plane(ring[k], a);
    plane(ring[(k + 1) % ring.size()], b);
    if ((a[1] > p[1]) != (b[1] > p[1]) && p[0] < a[0] + (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1])) in = !in;
  }
  return in;
}

// Whether the vertex v lies inside the ring.
template <class Plane>
bool Holds(const std::vector<int>& ring, int v, const Plane& plane) {
  double p[2];
  plane(v, p);
  return Holds(ring, p, plane);
}

// Whether the open segments pq and ab cross.
bool SegmentsCross(const double* p, const double* q, const double* a, const double* b) {
  const double d1 = Area2(p, q, a), d2 = Area2(p, q, b), d3 = Area2(a, b, p), d4 = Area2(a, b, q);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Joins the hole (clockwise) into the ring around it by a bridge from the
// hole's corner farthest along u to the nearest corner of the ring it can see.
template <class Plane>
bool BridgeFrom(std::vector<int>* ring, const std::vector<std::vector<int>>& holes, size_t which, size_t h,
                const Plane& plane);

template <class Plane>
bool Bridge(std::vector<int>* ring, const std::vector<std::vector<int>>& holes, size_t which, const Plane& plane) {
  // From the hole's corners farthest along u first.
  const std::vector<int>& hole = holes[which];
  std::vector<std::pair<double, size_t>> from;
  double x[2];
  for (size_t k = 0; k < hole.size(); ++k) {
    plane(hole[k], x);
    from.push_back({-x[0], k});
  }
  std::sort(from.begin(), from.end());
  for (const auto& start : from)
    if (BridgeFrom(ring, holes, which, start.second, plane)) return true;
  return false;
}

template <class Plane>
bool BridgeFrom(std::vector<int>* ring, const std::vector<std::vector<int>>& holes, size_t which, size_t h,
                const Plane& plane) {
  const std::vector<int>& hole = holes[which];
  double best[2], x[2];
  plane(hole[h], best);
  // A corner already at a bridge's end stands twice in the ring: not taken.
  std::unordered_map<int, int> count;
  for (int v : *ring) count[v]++;
  std::vector<std::pair<double, size_t>> order;
  for (size_t k = 0; k < ring->size(); ++k) {
    if (count[(*ring)[k]] > 1) continue;
    plane((*ring)[k], x);
    order.push_back({(x[0] - best[0]) * (x[0] - best[0]) + (x[1] - best[1]) * (x[1] - best[1]), k});
  }
  std::sort(order.begin(), order.end());
  for (const auto& candidate : order) {
    const size_t o = candidate.second;
    double q[2], a[2], b[2], mid[2];
    plane((*ring)[o], q);
    bool clear = true;
    for (size_t k = 0; k < ring->size() && clear; ++k) {
      plane((*ring)[k], a);
      plane((*ring)[(k + 1) % ring->size()], b);
      clear = !SegmentsCross(best, q, a, b);
    }
    for (size_t j = which; j < holes.size() && clear; ++j)
      for (size_t k = 0; k < holes[j].size() && clear; ++k) {
        plane(holes[j][k], a);
        plane(holes[j][(k + 1) % holes[j].size()], b);
        clear = !SegmentsCross(best, q, a, b);
      }
    // No corner on the bridge itself (bridges would run along each other).
    const double len2 = (q[0] - best[0]) * (q[0] - best[0]) + (q[1] - best[1]) * (q[1] - best[1]);
    auto onBridge = [&](int v) {
      plane(v, a);
      if (a[0] == q[0] && a[1] == q[1]) return false;
      if (a[0] == best[0] && a[1] == best[1]) return false;
      const double t = ((a[0] - best[0]) * (q[0] - best[0]) + (a[1] - best[1]) * (q[1] - best[1])) / len2;
      return t > 0 && t < 1 && fabs(Area2(best, q, a)) <= 1e-9 * len2;
    };
    for (size_t k = 0; k < ring->size() && clear; ++k) clear = !onBridge((*ring)[k]);
    for (size_t j = which; j < holes.size() && clear; ++j)
      for (size_t k = 0; k < holes[j].size() && clear; ++k) clear = !onBridge(holes[j][k]);
    if (!clear) continue;
    // The bridge runs inside the ring, outside the hole.
    mid[0] = (best[0] + q[0]) / 2, mid[1] = (best[1] + q[1]) / 2;
    if (!Holds(*ring, mid, plane) || Holds(hole, mid, plane)) continue;
    std::vector<int> joined(ring->begin(), ring->begin() + std::ptrdiff_t(o) + 1);
    for (size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(h + k) % hole.size()]);
    joined.insert(joined.end(), ring->begin() + std::ptrdiff_t(o), ring->end());
    *ring = std::move(joined);
    return true;
  }
  return false;
}

}  // namespace

bool EdgeMeetsPlane(CVector P, CVector Q, const CVector G[3], bool clamp, CVector* out) {
  if (Lower(Q, P)) std::swap(P, Q);
  CVector g[3] = {G[0], G[1], G[2]};
  if (Lower(g[1], g[0])) std::swap(g[0], g[1]);
  if (Lower(g[2], g[1])) std::swap(g[1], g[2]);
  if (Lower(g[1], g[0])) std::swap(g[0], g[1]);
  double u[3], v[3], n[3], p[3], q[3];
  Sub(g[1], g[0], u);
  Sub(g[2], g[0], v);
  Cross(u, v, n);
  Sub(P, g[0], p);
  Sub(Q, g[0], q);
  const double dp = Dot(n, p), dq = Dot(n, q);
  if (!(dp != dq) || !isfinite(dp - dq)) return false;
  double t = dp / (dp - dq);
  if (!clamp && !(t >= 0 && t <= 1)) return false;  // the lines meet beyond the edge
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  *out = CVector{float(P.x + (double(Q.x) - P.x) * t), float(P.y + (double(Q.y) - P.y) * t),
                 float(P.z + (double(Q.z) - P.z) * t)};
  return true;
}

bool FlatTriangle(const CVector& x, const CVector& y, const CVector& z, float tolerance) {
  double u[3], v[3], w[3], c[3];
  Sub(y, x, u);
  Sub(z, x, v);
  Sub(z, y, w);
  Cross(u, v, c);
  const double longest = std::max(Dot(u, u), std::max(Dot(v, v), Dot(w, w)));
  const double shortest = std::min(Dot(u, u), std::min(Dot(v, v), Dot(w, w)));
  // Two corners within tolerance weld, and the triangle with them: it stays,
  // so that a point only such triangles hold is not lost to its neighbours.
  if (!(shortest > double(tolerance) * tolerance)) return false;
  return !(sqrt(Dot(c, c)) > tolerance * sqrt(longest));
}

namespace {

bool Split(CBSPVolumic* bsp, CObject3D* B, const CBoxTree* given, float flat, std::vector<int>* polygon,
           std::vector<CVector>* probes) {
  if (!bsp || !B || !bsp->Faces || !bsp->Vertices || B->nFaces <= 0) return false;
  const int nW = bsp->nFaces;
  auto corner = [B](int g, int k) -> const CVector& {
    const CFace& f = B->Faces[g];
    return B->Vertices[k == 0 ? f.v0 : k == 1 ? f.v1 : f.v2].Calc;
  };
  auto tight = [&](int g) {
    const CVector G[3] = {corner(g, 0), corner(g, 1), corner(g, 2)};
    return TightBox(G);
  };
  // The given tree holds B's finite faces; the others are tried with every
  // face, as a tree of tight boxes would hold them.
  CBoxTree own;
  std::vector<int> left;
  if (given) {
    for (int g = 0; g < B->nFaces; ++g) {
      if (Finite(corner(g, 0)) && Finite(corner(g, 1)) && Finite(corner(g, 2))) continue;
      const CBox b = tight(g);
      if (b.lo[0] <= b.hi[0] && b.lo[1] <= b.hi[1] && b.lo[2] <= b.hi[2]) left.push_back(g);
    }
  } else {
    std::vector<CBox> boxes(size_t(B->nFaces));
    for (int g = 0; g < B->nFaces; ++g) boxes[size_t(g)] = tight(g);
    own.Build(std::move(boxes));
  }
  const CBoxTree& tree = given ? *given : own;
  std::vector<int> near;  // the faces of B met by a working face, in order

  // The seam points and each face's segments.
  std::unordered_map<Key, int, KeyHash> index;
  std::vector<SeamPoint> points;
  std::vector<int> uses;  // segments ending at each point
  std::vector<FaceSeam> seams(static_cast<size_t>(nW));
  bool degenerate = false;
  for (int w = 0; w < nW && !degenerate; ++w) {
    const CShortFaceMap& face = bsp->Faces[w];
    const CVector F[3] = {bsp->Vertices[face.v0].Calc, bsp->Vertices[face.v1].Calc, bsp->Vertices[face.v2].Calc};
    const CBox box = TightBox(F);
    near.clear();
    tree.Query(box.lo, box.hi, [&](int g) {
      if (!given || CBoxTree::Meets(tight(g), box.lo, box.hi)) near.push_back(g);
    });
    for (int g : left)
      if (CBoxTree::Meets(tight(g), box.lo, box.hi)) near.push_back(g);
    // In the order of B's faces, whatever tree found them: the points are
    // numbered and placed as they are first met.
    std::sort(near.begin(), near.end());
    for (int g : near) {
      if (degenerate) break;
      const CVector G[3] = {corner(g, 0), corner(g, 1), corner(g, 2)};
      int hit[2], side[2], n = 0;
      for (int k = 0; k < 3 && !degenerate; ++k) {
        for (int kind = 0; kind < 2; ++kind) {
          const CVector& P = kind == 0 ? F[k] : G[k];
          const CVector& Q = kind == 0 ? F[(k + 1) % 3] : G[(k + 1) % 3];
          const int r = Crosses(P, Q, kind == 0 ? G : F);
          if (r < 0) degenerate = true;
          if (r <= 0) continue;
          if (n == 2) {
            degenerate = true;
            break;
          }
          const Key key = MakeKey(P, Q, kind == 0 ? g : w, kind);
          auto found = index.find(key);
          int id;
          if (found != index.end()) {
            id = found->second;
          } else {
            SeamPoint s;
            s.kind = kind;
            if (!EdgeMeetsPlane(P, Q, kind == 0 ? G : F, true, &s.at)) {
              degenerate = true;
              break;
            }
            id = int(points.size());
            points.push_back(s);
            uses.push_back(0);
            index.emplace(key, id);
          }
          hit[n] = id;
          side[n] = kind == 0 ? k : -1;
          n++;
        }
      }
      if (degenerate || n == 0) continue;
      if (n != 2) {
        degenerate = true;
        break;
      }
      FaceSeam& s = seams[size_t(w)];
      s.segments.push_back({hit[0], hit[1]});
      for (int j = 0; j < 2; ++j) {
        uses[size_t(hit[j])]++;
        if (side[j] >= 0) s.sides.push_back({side[j], hit[j]});
      }
    }
  }
  if (degenerate) return false;
  // Every point ends two segments: in the two faces beside a crossed edge of
  // the first mesh, or in the one face a crossing edge of B passes through.
  for (int u : uses)
    if (u != 2) return false;

  // Split each face with segments; new vertices go after the working ones.
  std::vector<CShortVertexMap> added;
  std::unordered_map<VertexKey, int, VertexKeyHash> made;
  std::vector<CShortFaceMap> faces;
  faces.reserve(size_t(nW) * 2);
  polygon->reserve(size_t(nW) * 2);
  const int base = bsp->nVertices;
  for (int w = 0; w < nW; ++w) {
    const CShortFaceMap& face = bsp->Faces[w];
    const FaceSeam& s = seams[size_t(w)];
    const int c[3] = {face.v0, face.v1, face.v2};
    const CShortVertexMap* V[3] = {&bsp->Vertices[c[0]], &bsp->Vertices[c[1]], &bsp->Vertices[c[2]]};
    if (s.segments.empty()) {
      faces.push_back(face);
      polygon->push_back(int(probes->size()));
      probes->push_back((V[0]->Calc + V[1]->Calc + V[2]->Calc) * (1.0f / 3.0f));
      continue;
    }
    // The working vertex of a seam point in this face.
    auto vertex = [&](int point, int sideOf) {
      const SeamPoint& p = points[size_t(point)];
      VertexKey key{point, -1, -1};
      if (sideOf >= 0) key.lo = std::min(c[sideOf], c[(sideOf + 1) % 3]), key.hi = std::max(c[sideOf], c[(sideOf + 1) % 3]);
      auto found = made.find(key);
      if (found != made.end()) return found->second;
      // Weights of the corners at the point.
      double weight[3] = {0, 0, 0};
      if (sideOf >= 0) {
        const int a = sideOf, b = (sideOf + 1) % 3;
        double e[3], r[3];
        Sub(V[b]->Calc, V[a]->Calc, e);
        Sub(p.at, V[a]->Calc, r);
        const double l2 = Dot(e, e);
        const double t = l2 > 0 ? fmin(1.0, fmax(0.0, Dot(e, r) / l2)) : 0.0;
        weight[a] = 1 - t;
        weight[b] = t;
      } else {
        double e1[3], e2[3], r[3], n[3], x[3];
        Sub(V[1]->Calc, V[0]->Calc, e1);
        Sub(V[2]->Calc, V[0]->Calc, e2);
        Sub(p.at, V[0]->Calc, r);
        Cross(e1, e2, n);
        const double nn = Dot(n, n);
        Cross(r, e2, x);
        const double b1 = nn > 0 ? Dot(x, n) / nn : 0;
        Cross(e1, r, x);
        const double b2 = nn > 0 ? Dot(x, n) / nn : 0;
        weight[0] = 1 - b1 - b2;
        weight[1] = b1;
        weight[2] = b2;
      }
      CShortVertexMap m{};
      bool same = true;
      double stok[3] = {0, 0, 0}, map[2] = {0, 0};
      int strongest = 0;
      for (int k = 0; k < 3; ++k) {
        const CShortVertexMap& x = *V[k];
        same = same && x.Stok.x == x.Calc.x && x.Stok.y == x.Calc.y && x.Stok.z == x.Calc.z;
        stok[0] += weight[k] * x.Stok.x, stok[1] += weight[k] * x.Stok.y, stok[2] += weight[k] * x.Stok.z;
        map[0] += weight[k] * x.Map.x, map[1] += weight[k] * x.Map.y;
        if (weight[k] > weight[strongest]) strongest = k;
      }
      m.Calc = p.at;
      m.Stok = same ? p.at : CVector{float(stok[0]), float(stok[1]), float(stok[2])};
      m.Map = CVector2{{float(map[0])}, {float(map[1])}};
      m.Source = V[strongest]->Source;  // the nearest corner's colour and bones
      added.push_back(m);
      const int id = base + int(added.size()) - 1;
      made.emplace(key, id);
      return id;
    };
    // The face's outline with the points on its sides, in order along each.
    std::vector<std::pair<double, int>> along[3];
    for (const auto& x : s.sides) {
      double e[3], r[3];
      Sub(V[(x.first + 1) % 3]->Calc, V[x.first]->Calc, e);
      Sub(points[size_t(x.second)].at, V[x.first]->Calc, r);
      along[x.first].push_back({Dot(e, r), x.second});
    }
    std::vector<int> outline;
    std::unordered_map<int, int> vertexOf;  // seam point -> vertex, in this face
    for (int k = 0; k < 3; ++k) {
      outline.push_back(c[k]);
      std::sort(along[k].begin(), along[k].end());
      for (const auto& x : along[k]) {
        const int v = vertex(x.second, k);
        vertexOf[x.second] = v;
        outline.push_back(v);
      }
    }
    // The chains of segments from side to side.
    std::unordered_map<int, std::vector<int>> next;
    for (const auto& g : s.segments) {
      next[g.first].push_back(g.second);
      next[g.second].push_back(g.first);
    }
    std::vector<std::vector<int>> rings(1, outline);
    std::unordered_map<int, bool> walked;
    for (const auto& start : s.sides) {
      if (walked[start.second]) continue;
      std::vector<int> chain(1, start.second);
      int previous = start.second, at = next[start.second].size() == 1 ? next[start.second][0] : -1;
      if (at < 0) return false;
      for (int steps = 0; vertexOf.find(at) == vertexOf.end(); ++steps) {
        const std::vector<int>& around = next[at];
        if (around.size() != 2 || steps > int(s.segments.size())) return false;
        chain.push_back(at);
        const int following = around[0] == previous ? around[1] : around[0];
        previous = at;
        at = following;
      }
      chain.push_back(at);
      for (int x : chain) walked[x] = true;
      if (at == start.second) return false;
      // The ring holding both ends, split in two along the chain.
      const int first = vertexOf[chain.front()], last = vertexOf[chain.back()];
      bool split = false;
      for (size_t r = 0; r < rings.size() && !split; ++r) {
        std::vector<int>& ring = rings[r];
        const auto i = std::find(ring.begin(), ring.end(), first);
        const auto j = std::find(ring.begin(), ring.end(), last);
        if (i == ring.end() || j == ring.end()) continue;
        const size_t a = size_t(i - ring.begin()), b = size_t(j - ring.begin()), n = ring.size();
        std::vector<int> one, two;
        for (size_t k = a;; k = (k + 1) % n) {
          one.push_back(ring[k]);
          if (k == b) break;
        }
        for (size_t k = chain.size() - 1; k-- > 1;) one.push_back(vertex(chain[k], -1));
        for (size_t k = b;; k = (k + 1) % n) {
          two.push_back(ring[k]);
          if (k == a) break;
        }
        for (size_t k = 1; k + 1 < chain.size(); ++k) two.push_back(vertex(chain[k], -1));
        ring = std::move(one);
        rings.push_back(std::move(two));
        split = true;
      }
      if (!split) return false;
    }
    // The face's plane: rings are taken counter-clockwise in (ua, va).
    double n[3];
    {
      double e1[3], e2[3];
      Sub(V[1]->Calc, V[0]->Calc, e1);
      Sub(V[2]->Calc, V[0]->Calc, e2);
      Cross(e1, e2, n);
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (fabs(n[k]) > fabs(n[axis])) axis = k;
    const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
    const bool flip = n[axis] < 0;
    auto position = [&](int v) -> const CVector& {
      return v < base ? bsp->Vertices[v].Calc : added[size_t(v - base)].Calc;
    };
    auto plane = [&](int v, double* q) {
      const CVector& x = position(v);
      q[0] = (&x.x)[ua];
      q[1] = flip ? -double((&x.x)[va]) : double((&x.x)[va]);
    };
    // Closed loops of the seam inside the face: each a piece of its own, and a
    // hole in the piece around it, joined to its outline by a bridge that
    // crosses neither the outline nor any hole of the same piece.
    std::vector<std::vector<int>> loops;
    for (const auto& g : s.segments)
      for (const int start : {g.first, g.second}) {
        if (walked[start] || vertexOf.find(start) != vertexOf.end()) continue;
        std::vector<int> loop;
        int previous = -1, at = start;
        do {
          const std::vector<int>& around = next[at];
          if (around.size() != 2 || loop.size() > s.segments.size()) return false;
          walked[at] = true;
          loop.push_back(vertex(at, -1));
          const int following = around[0] == previous ? around[1] : around[0];
          previous = at;
          at = following;
        } while (at != start);
        if (RingArea(loop, plane) < 0) std::reverse(loop.begin(), loop.end());
        loops.push_back(std::move(loop));
      }
    if (!loops.empty()) {
      // The holder of each loop: the smallest outline or loop around it.
      std::vector<std::vector<int>> holes(rings.size() + loops.size());
      std::vector<double> areas;
      for (size_t r = 0; r < rings.size() + loops.size(); ++r)
        areas.push_back(RingArea(r < rings.size() ? rings[r] : loops[r - rings.size()], plane));
      for (size_t l = 0; l < loops.size(); ++l) {
        int holder = -1;
        double smallest = 0;
        for (size_t r = 0; r < rings.size() + loops.size(); ++r) {
          if (r == rings.size() + l) continue;
          const std::vector<int>& around = r < rings.size() ? rings[r] : loops[r - rings.size()];
          if (Holds(around, loops[l][0], plane) && (holder < 0 || areas[r] < smallest))
            holder = int(r), smallest = areas[r];
        }
        if (holder < 0) return false;
        holes[size_t(holder)].push_back(int(l));
      }
      for (const auto& loop : loops) rings.push_back(loop);
      for (size_t r = 0; r < rings.size(); ++r) {
        std::vector<std::vector<int>> pending;
        for (int l : holes[r]) pending.emplace_back(loops[size_t(l)].rbegin(), loops[size_t(l)].rend());
        // The holes reaching farthest along u first: each bridge then runs
        // clear of the holes still to come, whatever order the seam met them in.
        std::vector<std::pair<double, size_t>> reach;
        for (size_t k = 0; k < pending.size(); ++k) {
          double far = -HUGE_VAL, x[2];
          for (int v : pending[k]) {
            plane(v, x);
            far = std::max(far, x[0]);
          }
          reach.push_back({-far, k});
        }
        std::sort(reach.begin(), reach.end());  // ties in the order met
        std::vector<std::vector<int>> sorted;
        for (const auto& e : reach) sorted.push_back(std::move(pending[e.second]));
        pending.swap(sorted);
        for (size_t k = 0; k < pending.size(); ++k)
          if (!Bridge(&rings[r], pending, k, plane)) return false;
      }
    }
    for (const std::vector<int>& ring : rings) {
      if (ring.size() < 3) return false;
      std::vector<double> uv(ring.size() * 2);
      std::vector<int> local(ring.size());
      for (size_t k = 0; k < ring.size(); ++k) {
        const CVector& q = position(ring[k]);
        uv[2 * k] = (&q.x)[ua];
        uv[2 * k + 1] = flip ? -double((&q.x)[va]) : double((&q.x)[va]);
        local[k] = int(k);
      }
      std::vector<int> triangles;
      if (!Ears(local, uv, &triangles)) return false;
      Flip(uv, 8.0 * flat, &triangles);
      // The triangles must cover the ring exactly once (their areas add up
      // to its area), or the piece is not cut here.
      double ringArea = 0, covered = 0, scale = 0;
      for (size_t k = 0; k < ring.size(); ++k) {
        const double* a = &uv[2 * k];
        const double* b = &uv[2 * ((k + 1) % ring.size())];
        ringArea += a[0] * b[1] - a[1] * b[0];
        scale = std::max(scale, std::max(fabs(a[0]), fabs(a[1])));
      }
      for (size_t k = 0; k < triangles.size(); k += 3)
        covered += Area2(&uv[size_t(triangles[k]) * 2], &uv[size_t(triangles[k + 1]) * 2], &uv[size_t(triangles[k + 2]) * 2]);
      if (!(fabs(covered - ringArea) <= 1e-9 * scale * scale * double(ring.size()) + 1e-12 * fabs(ringArea))) return false;
      const int id = int(probes->size());
      double largest = -1;
      CVector probe;
      for (size_t k = 0; k < triangles.size(); k += 3) {
        CShortFaceMap piece = face;
        piece.v0 = ring[size_t(triangles[k])];
        piece.v1 = ring[size_t(triangles[k + 1])];
        piece.v2 = ring[size_t(triangles[k + 2])];
        piece.Cut = 1;
        faces.push_back(piece);
        polygon->push_back(id);
        const double area = Area2(&uv[size_t(triangles[k]) * 2], &uv[size_t(triangles[k + 1]) * 2],
                                  &uv[size_t(triangles[k + 2]) * 2]);
        if (area > largest) {
          largest = area;
          probe = (position(piece.v0) + position(piece.v1) + position(piece.v2)) * (1.0f / 3.0f);
        }
      }
      probes->push_back(probe);
    }
  }
  // Room for the new vertices and pieces, then the pieces in place.
  if (!bsp->Reserve(int(added.size()), int(faces.size()) > nW ? int(faces.size()) - nW : 0)) {
    polygon->clear();
    probes->clear();
    return false;
  }
  for (size_t k = 0; k < added.size(); ++k) bsp->Vertices[base + int(k)] = added[k];
  bsp->nVertices = base + int(added.size());
  for (size_t k = 0; k < faces.size(); ++k) {
    CShortFaceMap f = faces[k];
    f.vp0 = &bsp->Vertices[f.v0], f.vp1 = &bsp->Vertices[f.v1], f.vp2 = &bsp->Vertices[f.v2];
    bsp->Faces[k] = f;
  }
  bsp->nFaces = int(faces.size());
  return true;
}

}  // namespace

bool CutAlongSeam(CBSPVolumic* bsp, CObject3D* B, float flat, std::vector<int>* polygon, std::vector<CVector>* probes,
                  const CBoxTree* faces) {
  polygon->clear();
  probes->clear();
  if (Split(bsp, B, faces, flat, polygon, probes)) return true;
  polygon->clear();
  probes->clear();
  return false;
}
