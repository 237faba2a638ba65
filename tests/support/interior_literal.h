// The inside test as first written: every face of the object on each of the
// three rays, for comparison with the fast path.
#pragma once

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/volumes/scene/interior.h"

inline bool InteriorLiteral(CObject3D* object, float x, float y, float z, int flag) {
  if (!object || object->nFaces <= 0) return false;
  const float p[3] = {x, y, z};
  for (int axis = 0; axis < 3; axis++) {
    CVector a{x, y, z}, b{x, y, z};
    (&a.x)[axis] = -1000000.0f;
    (&b.x)[axis] = 1000000.0f;
    std::vector<float> hits(object->nFaces + 1);
    std::vector<int> signs(object->nFaces + 1);
    int n = 0;
    for (int i = 0; i < object->nFaces; i++)
      n = RaycastHorizontal(object, i, a, b, hits.data(), signs.data(), n, flag, axis);
    for (int i = 0; i < n; i++)
      for (int j = i + 1; j < n; j++)
        if (hits[j] < hits[i]) {
          std::swap(hits[i], hits[j]);
          std::swap(signs[i], signs[j]);
        }
    int i = 0;
    while (i + 1 < n) {
      if (signs[i] > 0 && signs[i + 1] > 0) {
        hits.erase(hits.begin() + i + 1);
        signs.erase(signs.begin() + i + 1);
        n--;
      } else if (signs[i] < 0 && signs[i + 1] < 0) {
        hits.erase(hits.begin() + i);
        signs.erase(signs.begin() + i);
        n--;
      } else {
        i++;
      }
    }
    for (int k = 0; 2 * k + 1 < n; k++)
      if (hits[2 * k] < p[axis] && p[axis] < hits[2 * k + 1]) return true;
  }
  return false;
}
