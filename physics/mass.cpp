// Volume and sampled inertia of a whole oriented-box volume tree.
#include <vector>

#include "physics/physic.h"

namespace {

float BoxVolume(const CPOB* b) { return 8 * b->extentMax[0] * b->extentMax[1] * b->extentMax[2]; }

// Calls box(node) for every leaf and chain box of the tree, in tree order:
// chains and multi heads are followed in place; the two subtrees of a tree
// node wait on a stack.
template <class Box>
void EachVolumeBox(CPOB* node, Box box) {
  std::vector<CPOB*> pending;
  if (node) pending.push_back(node);
  while (!pending.empty()) {
    CPOB* n = pending.back();
    pending.pop_back();
    while (n) {
      if (n->kind == 2 || n->kind == 3) {
        box(n);
        n = n->kind == 3 ? n->first : nullptr;
      } else if (n->kind == 1) {
        if (n->second) pending.push_back(n->second);
        n = n->first;
      } else if (n->kind == 4) {
        n = n->first;
      } else {
        n = nullptr;
      }
    }
  }
}

}  // namespace

float CPhysic::CalculateVolumePOB(CPOB* node) {
  float sum = 0;
  EachVolumeBox(node, [&](const CPOB* b) { sum += BoxVolume(b); });
  return sum;
}

void CPhysic::CalculateMatriceInertiePOB(CPOB* node, CMatrix* result, float density) {
  if (!result) return;
  EachVolumeBox(node, [&](const CPOB* n) {
    const float e0 = n->extentMax[0], e1 = n->extentMax[1], e2 = n->extentMax[2];
    const float dm = density * e1 * e2 * e0 / 32768.0f;
    float xx = 0, yy = 0, zz = 0;
    for (int i = 0; i < 64; ++i) {
      const float x = e0 * i / 32 - e0;
      for (int j = 0; j < 64; ++j) {
        const float y = e1 * j / 32 - e1;
        for (int k = 0; k < 64; ++k) {
          const float z = e2 * k / 32 - e2;
          const CVector p = n->centre + n->axis[0] * x + n->axis[1] * y + n->axis[2] * z;
          xx += (p.y * p.y + p.z * p.z) * dm;
          yy += (p.x * p.x + p.z * p.z) * dm;
          zz += (p.x * p.x + p.y * p.y) * dm;
        }
      }
    }
    result->m[0] += xx;
    result->m[5] += yy;
    result->m[10] += zz;
  });
}
