// The boolean tables' definition of a closed surface, for the tests of other
// operations that must leave closed pieces: the faces as a soup of world
// triangles, corners welded within a distance; the edges not met once each
// way whole (the rim) split at the rim's corners lying on them; then every
// edge appears once each way. A closed surface with needles (a corner within
// the distance of an edge it is not on) is closed. The strict form splits
// every edge at every corner lying on it, as the fracture's clean-up
// settles them; the welded form splits none.
#pragma once

#include <math.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "mesh/booleans/boxtree.h"
#include "mesh/object/object3d.h"

// World triangles of several objects, three points a face.
struct ClosedSoup {
  std::vector<CVector> p;
  void Add(CObject3D* o) {
    if (!o) return;
    o->Calculate();
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      p.push_back(o->Vertices[f.v0].Calc);
      p.push_back(o->Vertices[f.v1].Calc);
      p.push_back(o->Vertices[f.v2].Calc);
    }
  }
  int Faces() const { return int(p.size() / 3); }
  // Outward normal (P2 - P0) x (P1 - P0).
  double Volume() const {
    double v = 0;
    for (size_t i = 0; i < p.size(); i += 3) {
      const double a[3] = {p[i].x, p[i].y, p[i].z}, b[3] = {p[i + 1].x, p[i + 1].y, p[i + 1].z},
                   c[3] = {p[i + 2].x, p[i + 2].y, p[i + 2].z};
      v += a[0] * (c[1] * b[2] - c[2] * b[1]) + a[1] * (c[2] * b[0] - c[0] * b[2]) + a[2] * (c[0] * b[1] - c[1] * b[0]);
    }
    return v / 6;
  }
};

// The corners welded within weld of one another (each to the lowest of its
// chain): p holds three corners a face.
inline std::vector<int> WeldedSoupCorners(const std::vector<CVector>& p, float weld) {
  const int n = int(p.size());
  std::vector<CBox> boxes;
  for (const CVector& c : p) boxes.push_back(CBox{{c.x, c.y, c.z}, {c.x, c.y, c.z}});
  CBoxTree points;
  points.Build(boxes);
  std::vector<int> id(n);
  for (int i = 0; i < n; ++i) id[i] = i;
  auto root = [&](int i) {
    while (id[i] != i) i = id[i] = id[id[i]];
    return i;
  };
  for (int i = 0; i < n; ++i) {
    const float lo[3] = {p[i].x - weld, p[i].y - weld, p[i].z - weld}, hi[3] = {p[i].x + weld, p[i].y + weld, p[i].z + weld};
    points.Query(lo, hi, [&](int j) {
      if ((p[j] - p[i]).Norme() > weld) return;
      const int a = root(i), b = root(j);
      if (a != b) id[std::max(a, b)] = std::min(a, b);
    });
  }
  for (int i = 0; i < n; ++i) id[i] = root(i);
  return id;
}

// The edges not used once each way once the corners are welded within weld
// and collapsed faces dropped, with no edge split at the corners lying on it:
// a T-junction counts as open.
inline int OpenWeldedEdges(const ClosedSoup& s, float weld) {
  const std::vector<int> id = WeldedSoupCorners(s.p, weld);
  std::map<std::pair<int, int>, int> count;
  for (size_t f = 0; f + 2 < id.size(); f += 3) {
    const int c[3] = {id[f], id[f + 1], id[f + 2]};
    if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
    for (int k = 0; k < 3; ++k) count[{c[k], c[(k + 1) % 3]}]++;
  }
  int open = 0;
  for (const auto& e : count) {
    auto back = count.find({e.first.second, e.first.first});
    if (e.second != 1 || back == count.end() || back->second != 1) open++;
  }
  return open;
}

// How often each directed edge is used, corners welded within weld, collapsed
// faces dropped and the rim's edges split at the rim's welded corners lying on
// them (strict: every edge at every corner): p holds three corners a face.
inline std::map<std::pair<int, int>, int> SoupEdgeUses(const std::vector<CVector>& corners, float weld,
                                                       bool strict = false) {
  auto box = [](const CVector& c, float r) {
    return CBox{{c.x - r, c.y - r, c.z - r}, {c.x + r, c.y + r, c.z + r}};
  };
  const struct {
    const std::vector<CVector>& p;
  } s{corners};
  const int n = int(s.p.size());
  std::vector<CBox> boxes;
  for (const CVector& p : s.p) boxes.push_back(box(p, 0));
  CBoxTree points;
  points.Build(boxes);
  const std::vector<int> id = WeldedSoupCorners(s.p, weld);
  auto collapsed = [&](int f) { return id[f] == id[f + 1] || id[f + 1] == id[f + 2] || id[f + 2] == id[f]; };
  // The edges met once each way whole stand; the others and their corners
  // are the rim.
  std::map<std::pair<int, int>, int> whole;
  for (int f = 0; f < n; f += 3)
    for (int k = 0; k < 3 && !collapsed(f); ++k) whole[{id[f + k], id[f + (k + 1) % 3]}]++;
  auto matched = [&](int a, int b) {
    if (strict) return false;
    auto there = whole.find({a, b}), back = whole.find({b, a});
    return there != whole.end() && there->second == 1 && back != whole.end() && back->second == 1;
  };
  std::vector<char> rim(size_t(n), strict ? 1 : 0);
  for (const auto& e : whole)
    if (!matched(e.first.first, e.first.second)) rim[size_t(e.first.first)] = rim[size_t(e.first.second)] = 1;
  std::map<std::pair<int, int>, int> count;
  for (int f = 0; f < n; f += 3)
    for (int k = 0; k < 3 && !collapsed(f); ++k) {
      const int a = id[f + k], b = id[f + (k + 1) % 3];
      if (matched(a, b)) {
        count[{a, b}]++;
        continue;
      }
      const CVector pa = s.p[f + k], pb = s.p[f + (k + 1) % 3];
      std::vector<std::pair<float, int>> inner;
      CBox q = box(pa, weld);
      for (int c = 0; c < 3; ++c) {
        q.lo[c] = std::min(q.lo[c], (&pb.x)[c] - weld);
        q.hi[c] = std::max(q.hi[c], (&pb.x)[c] + weld);
      }
      const CVector ab = pb - pa;
      const float l2 = ab.Norme2();
      points.Query(q.lo, q.hi, [&](int j) {
        if (id[j] != j || j == a || j == b || !rim[size_t(j)]) return;
        const float t = l2 > 0 ? (s.p[j] - pa).dot(ab) / l2 : 0;
        const float c = t < 0 ? 0 : t > 1 ? 1 : t;
        if ((s.p[j] - (pa + ab * c)).Norme() <= weld && t > 0 && t < 1) inner.push_back({t, j});
      });
      std::sort(inner.begin(), inner.end());
      int from = a;
      for (const auto& c : inner) {
        if (c.second == from) continue;
        count[{from, c.second}]++;
        from = c.second;
      }
      if (from != b) count[{from, b}]++;
    }
  return count;
}

// The number of edges failing the test (once each way).
inline int OpenSoupEdges(const std::vector<CVector>& corners, float weld, bool strict = false) {
  const std::map<std::pair<int, int>, int> count = SoupEdgeUses(corners, weld, strict);
  int open = 0;
  for (const auto& e : count) {
    auto back = count.find({e.first.second, e.first.first});
    if (e.second != 1 || back == count.end() || back->second != 1) open++;
  }
  return open;
}

inline int OpenSoupEdges(const ClosedSoup& s, float weld, bool strict = false) {
  return OpenSoupEdges(s.p, weld, strict);
}

// The number of edges used more often one way than the other: the rim of the
// surface, which is empty for a closed surface even where more than two faces
// meet at an edge (or where corners a little more than a weld apart make
// several faces' edges split at the same points).
inline int RimSoupEdges(const ClosedSoup& s, float weld, bool strict = false) {
  const std::map<std::pair<int, int>, int> count = SoupEdgeUses(s.p, weld, strict);
  int rim = 0;
  for (const auto& e : count) {
    auto back = count.find({e.first.second, e.first.first});
    if (e.second != (back == count.end() ? 0 : back->second)) rim++;
  }
  return rim;
}
