// A wavy height field of cols x rows quads of side `step`, for the picking and
// collision benchmarks: heights wave sin(0.37 i + phase) + wave cos(0.23 j), the
// vertices moved by shift, each face wound with its normal up, faces set.
#pragma once

#include <math.h>

#include "mesh/object/object3d.h"

inline CObject3D* WavyField(int cols, int rows, float step, float wave, const CVector& shift, float phase) {
  CObject3D* o = new CObject3D;
  const int n = cols + 1, m = rows + 1;
  o->Init(n * m, 2 * cols * rows);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      o->Vertices[i * n + j].Stok =
          shift + CVector{j * step, wave * sinf(i * 0.37f + phase) + wave * cosf(j * 0.23f), i * step};
  int f = 0;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const int a = i * n + j, b = a + 1, c = a + n, d = c + 1;
      o->Faces[f++].Init(a, c, b);
      o->Faces[f++].Init(b, c, d);
    }
  for (int k = 0; k < o->nFaces; ++k) {
    CFace& face = o->Faces[k];
    const CVector p0 = o->Vertices[face.v0].Stok;
    face.Norm.cross(o->Vertices[face.v2].Stok - p0, o->Vertices[face.v1].Stok - p0);
    if (face.Norm.y < 0) {  // wound the other way round, the normal up
      face.Init(face.v0, face.v2, face.v1);
      face.Norm = face.Norm * -1.0f;
    }
    face.Norm.Normalise();
  }
  o->SetFaces();
  return o;
}
