// The plain walk of a light's shadow trees: every tree of Roots in order, and
// seeded query points, for checking the indexed Lighted on any set of trees.
#pragma once

#include <math.h>
#include <stddef.h>

#include <random>
#include <vector>

#include "scene/lighting/lightbsp.h"
#include "tests/support/lightbsp_segment.h"

namespace lbsp_literal {

inline bool TreeLit(const CBSPLightNode* n, const CVector& p) {
  while (n->Type == 255) {
    const CBSPLightNode* next = n->Child[n->a * p.x + n->b * p.y + n->c * p.z + n->d >= -SMALLF ? 0 : 1];
    if (!next) break;
    n = next;
  }
  return n->Type == 1;
}

inline bool Lighted(const CBSPLight& light, const CVector& p) {
  for (const CElement<CBSPLightNode*>* e = light.Roots.First; e; e = e->next)
    if (e->data && !TreeLit(e->data, p)) return false;
  return true;
}

// Index of the first point where light.Lighted differs from the plain walk, or
// points.size() when none does.
inline size_t FirstMismatch(const CBSPLight& light, const std::vector<CVector>& points) {
  for (size_t i = 0; i < points.size(); ++i)
    if (light.Lighted(points[i]) != Lighted(light, points[i])) return i;
  return points.size();
}

using lbsp_ref::Add;
using lbsp_ref::Mul;
using lbsp_ref::V3;

inline CVector ToFloat(V3 v) { return CVector{(float)v.x, (float)v.y, (float)v.z}; }

inline V3 RandomUnit(std::mt19937& rng) {
  std::normal_distribution<double> n(0, 1);
  for (;;) {
    V3 v{n(rng), n(rng), n(rng)};
    const double l = lbsp_ref::Len(v);
    if (l > 1e-3) return Mul(v, 1 / l);
  }
}

// The inner nodes below n (an explicit stack: trees may be deep).
inline void Planes(const CBSPLightNode* n, std::vector<const CBSPLightNode*>* out) {
  std::vector<const CBSPLightNode*> stack;
  if (n) stack.push_back(n);
  while (!stack.empty()) {
    const CBSPLightNode* m = stack.back();
    stack.pop_back();
    if (m->Type != 255) continue;
    out->push_back(m);
    for (const CBSPLightNode* c : m->Child)
      if (c) stack.push_back(c);
  }
}

// Seeded points for any set of trees: spread over the cube of half size
// `spread` around the origin, far from the light, on the trees' planes and up
// to a few tolerances off them, near the light, on cube cell borders around
// the light, far along the day light, and not finite.
inline std::vector<CVector> Points(const CBSPLight& set, V3 light, V3 dayDirection, unsigned seed, size_t count,
                                   double spread = 25) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1), box(-spread, spread);
  std::vector<const CBSPLightNode*> planes;
  for (const CElement<CBSPLightNode*>* e = set.Roots.First; e; e = e->next) Planes(e->data, &planes);
  const float offsets[] = {0, -1, -0.999f, -1.001f, -0.5f, -2, 1, -1e-3f};
  std::vector<CVector> pts;
  const float inf = INFINITY;
  for (float bad : {NAN, inf, -inf, 3e38f, 2e12f})
    for (int k = 0; k < 3; ++k) {
      CVector p = ToFloat(light);
      (k == 0 ? p.x : (k == 1 ? p.y : p.z)) = bad;
      pts.push_back(p);
    }
  while (pts.size() < count) {
    const int kind = (int)(unit(rng) * 10);
    V3 q{box(rng), box(rng), box(rng)};
    if (kind <= 2) {
      pts.push_back(ToFloat(q));
    } else if (kind == 3) {
      pts.push_back(ToFloat(Add(light, Mul(RandomUnit(rng), pow(10, 1.5 + 10.5 * unit(rng))))));
    } else if (kind <= 6 && !planes.empty()) {
      const CBSPLightNode* n = planes[(size_t)(unit(rng) * planes.size()) % planes.size()];
      if (unit(rng) < 0.5) q = Add(light, Mul(RandomUnit(rng), 0.01 + 0.2 * unit(rng)));
      CVector p = ToFloat(q);
      const float f = n->a * p.x + n->b * p.y + n->c * p.z + n->d;
      const float off = offsets[(size_t)(unit(rng) * 8) % 8] * SMALLF;
      const float k = (f - off) / (n->a * n->a + n->b * n->b + n->c * n->c);
      p = CVector{p.x - n->a * k, p.y - n->b * k, p.z - n->c * k};
      pts.push_back(p);
    } else if (kind == 7) {
      const double radii[] = {0, 1e-4, 0.004, 0.0057, 0.0099, 0.01, 0.0100001, 0.0101, 0.02, 0.1};
      pts.push_back(ToFloat(Add(light, Mul(RandomUnit(rng), radii[(size_t)(unit(rng) * 10) % 10]))));
    } else if (kind == 8) {
      double d[3];
      const int axis = (int)(unit(rng) * 3) % 3;
      d[axis] = unit(rng) < 0.5 ? -1 : 1;
      d[(axis + 1) % 3] = -1 + 2.0 * (int)(unit(rng) * 33) / 32;
      d[(axis + 2) % 3] = unit(rng) < 0.5 ? -1 + 2.0 * (int)(unit(rng) * 33) / 32 : 2 * unit(rng) - 1;
      const double s = pow(10, -1 + 3 * unit(rng));
      pts.push_back(ToFloat(Add(light, V3{d[0] * s, d[1] * s, d[2] * s})));
    } else {
      pts.push_back(ToFloat(Add(q, Mul(dayDirection, (unit(rng) < 0.5 ? -1 : 1) * pow(10, 1 + 5 * unit(rng))))));
    }
  }
  return pts;
}

}  // namespace lbsp_literal
