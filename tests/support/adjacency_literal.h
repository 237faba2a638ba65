// The object contact tests as literal loops over every pair of vertices (a of
// A outer, b of B ascending), kept as the oracle of the grid forms.
#pragma once

#include "mesh/object/object3d.h"

inline bool LiteralOBJAdjacent(const CObject3D* A, const CObject3D* B, CVector* corres) {
  *corres = CVector{0, 0, 0};
  CVector sum{0, 0, 0};
  int pairs = 0;
  for (int i = 0; i < A->nVertices; ++i)
    for (int j = 0; j < B->nVertices; ++j) {
      const CVector& a = A->Vertices[i].Calc;
      if ((a - B->Vertices[j].Calc).Norme2() < 0.001f) sum = sum + a, ++pairs;
    }
  if (!pairs) return false;
  *corres = sum * (1.0f / (float)pairs);
  return true;
}

inline bool LiteralOBJNear(CObject3D* A, CObject3D* B, CVector* corres) {
  const float ra = A->CalculateRadius(), rb = B->CalculateRadius();
  const float r = ra < rb ? ra : rb;
  *corres = CVector{0, 0, 0};
  float dmin = 100000.0f;
  for (int i = 0; i < A->nVertices; ++i)
    for (int j = 0; j < B->nVertices; ++j) {
      const float d = (A->Vertices[i].Calc - B->Vertices[j].Calc).Norme();
      if (d < dmin) dmin = d;
    }
  if (!(dmin < r)) return false;
  CVector sum{0, 0, 0};
  int pairs = 0;
  for (int i = 0; i < A->nVertices; ++i)
    for (int j = 0; j < B->nVertices; ++j) {
      const CVector& b = B->Vertices[j].Calc;
      const float d = (A->Vertices[i].Calc - b).Norme();
      if (dmin == 0 ? d == 0 : d < 2.0f * dmin) sum = sum + b, ++pairs;
    }
  if (pairs) *corres = sum * (1.0f / (float)pairs);
  return true;
}
