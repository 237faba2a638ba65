// A flat grid facing the fixed camera for the placing tools' tests.
#pragma once

#include "mesh/object/object3d.h"

// n x n vertices, cells of side h, its first corner at (x0, y0) at depth 3,
// normal -z, mapped 0 to 1 across; neighbours and radius made.
inline CObject3D* FacingGrid(int n, float h, float x0, float y0) {
  CObject3D* o = new CObject3D;
  o->Init(n * n, 2 * (n - 1) * (n - 1));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      CVertex& v = o->Vertices[j * n + i];
      v.Stok = CVector{x0 + h * i, y0 + h * j, 3};
      v.Norm = CVector{0, 0, -1};
      v.Map.Init(i / (float)(n - 1), j / (float)(n - 1));
    }
  int f = 0;
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const int a = j * n + i;
      o->Faces[f++].Init(a, a + 1, a + n);
      o->Faces[f++].Init(a + 1, a + n + 1, a + n);
    }
  for (int k = 0; k < o->nFaces; ++k) o->Faces[k].Norm = CVector{0, 0, -1};
  o->SetFaces();
  o->SetF012();
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  o->Radius = o->RadiusCalc = o->CalculateRadius();
  return o;
}
