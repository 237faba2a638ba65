// Closed iso-surfaces for the tests: vertices welded, faces that close up
// dropped, then every edge once in each direction; the Euler characteristic per
// component and the signed volume.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"

inline float ClosedSquaredDistance(const CVector& a, const CVector& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

// Welds, drops the faces that close up, then checks that every edge appears
// once in each direction; gives the Euler characteristic per component. The
// sweep gives an edge the most recent vertex within sqrt(SMALLF) of its place,
// so two cells may give one edge two vertices up to twice that apart: the weld
// joins vertices closer than 2 sqrt(SMALLF).
struct IsoClosedCheck {
  bool closed = true;    // every edge once in each direction
  bool balanced = true;  // every edge as often in each direction
  std::vector<int> euler;
  int faces = 0;
};

inline IsoClosedCheck IsoCheckClosed(const CObject3D& o) {
  const int nv = o.nVertices;
  std::vector<int> parent(nv);
  for (int i = 0; i < nv; ++i) parent[i] = i;
  std::function<int(int)> find = [&](int i) { return parent[i] == i ? i : parent[i] = find(parent[i]); };
  const float h = 2 * std::sqrt(SMALLF);
  std::map<std::tuple<long, long, long>, std::vector<int>> grid;
  auto key = [&](const CVector& p) {
    return std::make_tuple((long)std::floor(p.x / h), (long)std::floor(p.y / h), (long)std::floor(p.z / h));
  };
  for (int i = 0; i < nv; ++i) grid[key(o.Vertices[i].Stok)].push_back(i);
  for (int i = 0; i < nv; ++i) {
    const auto [kx, ky, kz] = key(o.Vertices[i].Stok);
    for (long dx = -1; dx <= 1; ++dx)
      for (long dy = -1; dy <= 1; ++dy)
        for (long dz = -1; dz <= 1; ++dz) {
          auto it = grid.find(std::make_tuple(kx + dx, ky + dy, kz + dz));
          if (it == grid.end()) continue;
          for (int j : it->second)
            if (j != i && ClosedSquaredDistance(o.Vertices[i].Stok, o.Vertices[j].Stok) < 4 * SMALLF) parent[find(i)] = find(j);
        }
  }
  IsoClosedCheck r;
  std::map<std::pair<int, int>, int> edges;
  std::vector<std::array<int, 3>> kept;
  for (int f = 0; f < o.nFaces; ++f) {
    const int a = find(o.Faces[f].v0), b = find(o.Faces[f].v1), c = find(o.Faces[f].v2);
    if (a == b || b == c || c == a) continue;
    kept.push_back({a, b, c});
    ++edges[{a, b}], ++edges[{b, c}], ++edges[{c, a}];
  }
  r.faces = (int)kept.size();
  for (const auto& [e, n] : edges) {
    auto back = edges.find({e.second, e.first});
    const int m = back == edges.end() ? 0 : back->second;
    if (n != m) r.balanced = false;
    if (n != 1 || m != 1) r.closed = false;
  }
  // Components over the welded vertices.
  std::vector<int> comp(nv);
  for (int i = 0; i < nv; ++i) comp[i] = i;
  std::function<int(int)> cf = [&](int i) { return comp[i] == i ? i : comp[i] = cf(comp[i]); };
  for (const auto& t : kept) comp[cf(t[0])] = cf(t[1]), comp[cf(t[1])] = cf(t[2]);
  std::map<int, std::array<long, 3>> vef;  // vertices, directed edges, faces
  std::map<int, bool> seen;
  for (const auto& t : kept) {
    for (int v : t)
      if (!seen[v]) seen[v] = true, vef[cf(v)][0]++;
    vef[cf(t[0])][1] += 3;
    vef[cf(t[0])][2]++;
  }
  for (const auto& [c, n] : vef) r.euler.push_back((int)(n[0] - n[1] / 2 + n[2]));
  return r;
}

inline double IsoSignedVolume(const CObject3D& o) {
  double v = 0;
  for (int f = 0; f < o.nFaces; ++f) {
    const CVector &a = o.Vertices[o.Faces[f].v0].Stok, &b = o.Vertices[o.Faces[f].v1].Stok,
                  &c = o.Vertices[o.Faces[f].v2].Stok;
    v += ((double)a.x * (b.y * (double)c.z - b.z * (double)c.y) - a.y * ((double)b.x * c.z - (double)b.z * c.x) +
          a.z * ((double)b.x * c.y - (double)b.y * c.x)) /
         6;
  }
  return v;
}
