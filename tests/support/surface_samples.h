// Seeded points on a triangle surface, spread by area, and the mean distance
// from such points to another surface (a grid of the triangles' boxes, exact
// point-triangle distances). The decimation's distance table and its test
// sample alike.
#pragma once

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <array>
#include <vector>

#include "mesh/object/object3d.h"

typedef std::array<double, 3> SamplePoint;
typedef std::array<SamplePoint, 3> SampleTri;

inline std::vector<SampleTri> SampleTriangles(const CObject3D& o) {
  std::vector<SampleTri> t;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    SampleTri tri;
    const int v[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k) {
      const CVector& p = o.Vertices[v[k]].Stok;
      tri[k] = {p.x, p.y, p.z};
    }
    t.push_back(tri);
  }
  return t;
}

inline double SampleNext(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return (s >> 8) * (1.0 / 16777216.0);
}

// count points, each on a triangle picked by area, uniform inside it.
inline std::vector<SamplePoint> SurfaceSamples(const std::vector<SampleTri>& tris, int count, uint32_t seed) {
  std::vector<double> sum;
  double total = 0;
  for (const SampleTri& t : tris) {
    const double a[3] = {t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
    const double b[3] = {t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    total += 0.5 * sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    sum.push_back(total);
  }
  std::vector<SamplePoint> out;
  if (tris.empty()) return out;
  for (int i = 0; i < count; ++i) {
    const double pick = SampleNext(seed) * total;
    const size_t f = std::min(tris.size() - 1, (size_t)(std::upper_bound(sum.begin(), sum.end(), pick) - sum.begin()));
    double u = SampleNext(seed), v = SampleNext(seed);
    if (u + v > 1) u = 1 - u, v = 1 - v;
    const SampleTri& t = tris[f];
    SamplePoint p;
    for (int k = 0; k < 3; ++k) p[k] = t[0][k] + u * (t[1][k] - t[0][k]) + v * (t[2][k] - t[0][k]);
    out.push_back(p);
  }
  return out;
}

// Squared distance from p to the triangle (the closest-point regions of a,
// b, c, its edges and its inside).
inline double SampleDistance2(const SamplePoint& p, const SampleTri& t) {
  auto sub = [](const SamplePoint& x, const SamplePoint& y) { return SamplePoint{x[0] - y[0], x[1] - y[1], x[2] - y[2]}; };
  auto dot = [](const SamplePoint& x, const SamplePoint& y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  auto at = [&](double v, double w) {
    SamplePoint q;
    for (int k = 0; k < 3; ++k) q[k] = t[0][k] + v * (t[1][k] - t[0][k]) + w * (t[2][k] - t[0][k]);
    const SamplePoint d = sub(p, q);
    return dot(d, d);
  };
  const SamplePoint ab = sub(t[1], t[0]), ac = sub(t[2], t[0]), ap = sub(p, t[0]);
  const double d1 = dot(ab, ap), d2 = dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return at(0, 0);
  const SamplePoint bp = sub(p, t[1]);
  const double d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return at(1, 0);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return at(d1 / (d1 - d3), 0);
  const SamplePoint cp = sub(p, t[2]);
  const double d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return at(0, 1);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return at(0, d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return at(1 - w, w);
  }
  const double den = 1 / (va + vb + vc);
  return at(vb * den, vc * den);
}

// Mean distance from the points to the surface of tris. Triangles go in the
// cells their boxes, grown by reach, touch; a point whose cell holds nothing
// within reach is measured against every triangle.
inline double MeanSurfaceDistance(const std::vector<SamplePoint>& points, const std::vector<SampleTri>& tris,
                                  double reach) {
  if (points.empty() || tris.empty()) return 0;
  SamplePoint lo = tris[0][0], hi = tris[0][0];
  for (const SampleTri& t : tris)
    for (const SamplePoint& c : t)
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
  for (int k = 0; k < 3; ++k) lo[k] -= reach, hi[k] += reach;
  const int n = 48;
  auto cell = [&](double v, int k) {
    return std::max(0, std::min(n - 1, (int)((v - lo[k]) / (hi[k] - lo[k] + 1e-300) * n)));
  };
  std::vector<std::vector<int>> grid((size_t)n * n * n);
  for (size_t i = 0; i < tris.size(); ++i) {
    int a[3], b[3];
    for (int k = 0; k < 3; ++k) {
      const double mn = std::min({tris[i][0][k], tris[i][1][k], tris[i][2][k]});
      const double mx = std::max({tris[i][0][k], tris[i][1][k], tris[i][2][k]});
      a[k] = cell(mn - reach, k), b[k] = cell(mx + reach, k);
    }
    for (int x = a[0]; x <= b[0]; ++x)
      for (int y = a[1]; y <= b[1]; ++y)
        for (int z = a[2]; z <= b[2]; ++z) grid[((size_t)x * n + y) * n + z].push_back((int)i);
  }
  double sum = 0;
  for (const SamplePoint& p : points) {
    double best = reach * reach;
    bool found = false;
    for (int i : grid[((size_t)cell(p[0], 0) * n + cell(p[1], 1)) * n + cell(p[2], 2)]) {
      const double d = SampleDistance2(p, tris[i]);
      if (d <= best) best = d, found = true;
    }
    if (!found) {
      best = SampleDistance2(p, tris[0]);
      for (const SampleTri& t : tris) best = std::min(best, SampleDistance2(p, t));
    }
    sum += sqrt(best);
  }
  return sum / points.size();
}
