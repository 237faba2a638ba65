// A patch that looks scanned: a bumpy height field over a grid, its faces wound
// upward, its mapping spread over [0, 1].
#pragma once

#include <math.h>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"

// side x side quads of the given step from the origin along x and z; every local
// position then goes through `move` (points as row vectors). relief scales the
// heights.
inline void ScanPatch(CObject3D& o, int side, float step, const CMatrix* move = nullptr, float relief = 1.0f) {
  const int n = side + 1;
  o.Init(n * n, 2 * side * side);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const float px = x * step, pz = z * step;
      CVertex& v = o.Vertices[z * n + x];
      const float h = 0.3f * sinf(1.3f * px) * cosf(0.9f * pz) + 0.15f * sinf(2.1f * px + 0.7f * pz);
      v.Stok.Init(px, relief * h, pz);
      if (move) v.Stok = v.Stok * *move;
      v.Map.x = (float)x / side;
      v.Map.y = (float)z / side;
    }
  int f = 0;
  for (int z = 0; z < side; ++z)
    for (int x = 0; x < side; ++x) {
      const int a = z * n + x, b = a + 1, c = a + n, d = c + 1;
      o.Faces[f++].Init(a, c, b);
      o.Faces[f++].Init(b, c, d);
    }
  o.SetFaces();
  o.CalculateNormals(-1);
}

// Rotation (degrees) then shift, for points as row vectors.
inline CMatrix Move(CVector rot, CVector shift) {
  CMatrix M;
  M.Id();
  M.RotationDegre(rot);
  M.Translation(shift);
  return M;
}

// The largest distance between the world positions of the same vertex of a and b.
inline float WorstGap(CObject3D& a, CObject3D& b) {
  a.Calculate();
  b.Calculate();
  float worst = 0;
  for (int i = 0; i < a.nVertices && i < b.nVertices; ++i)
    worst = fmaxf(worst, (a.Vertices[i].Calc - b.Vertices[i].Calc).Norme());
  return worst;
}
