// The small sheet the command benchmarks fill their scenes with.
#pragma once

#include "mesh/object/object3d.h"

// A 10 x 10 grid of vertices (162 faces) along x and z, vertex v raised by
// rise * (v % 7).
inline CObject3D* GridSheet(float rise) {
  CObject3D* o = new CObject3D;
  o->Init(100, 162);
  for (int v = 0; v < 100; v++) o->Vertices[v].Stok.Init((float)(v % 10), rise * (float)(v % 7), (float)(v / 10));
  int f = 0;
  for (int j = 0; j < 9; j++)
    for (int k = 0; k < 9; k++) {
      const int a = j * 10 + k;
      o->Faces[f++].Init(a, a + 1, a + 10);
      o->Faces[f++].Init(a + 1, a + 11, a + 10);
    }
  o->SetFaces();
  return o;
}
