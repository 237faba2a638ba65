// The plain walk of a light's shadow trees: every tree of Roots in order, for
// checking the indexed Lighted against it on any set of trees.
#pragma once

#include <stddef.h>

#include <vector>

#include "scene/lighting/lightbsp.h"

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

}  // namespace lbsp_literal
