// A ragged, overlapping scan for the re-meshing benchmarks: two closed bumpy
// ellipsoids that cross each other, each a latitude-longitude grid of
// 2 x segments x (rings - 1) faces, their vertices pushed in or out by a seeded
// noise of 2 %.
#pragma once

#include <math.h>

#include "mesh/object/object3d.h"

namespace scan_blobs {

inline float Noise(unsigned k) {
  k = k * 2654435761u ^ (k >> 13) * 40503u;
  k ^= k >> 16;
  return (float)(k & 0xFFFF) / 32767.5f - 1.0f;
}

// Blob b of the object at vertex v0 and face f0.
inline void Blob(CObject3D* o, int v0, int f0, int rings, int segments, CVector centre, CVector axes, unsigned seed) {
  const float pi = 3.14159265358979f;
  CVertex* V = o->Vertices + v0;
  auto put = [&](int k, float theta, float phi) {
    const float r = 1.0f + 0.02f * Noise(seed + (unsigned)k);
    V[k].Stok = CVector{centre.x + axes.x * r * sinf(theta) * cosf(phi), centre.y + axes.y * r * sinf(theta) * sinf(phi),
                        centre.z + axes.z * r * cosf(theta)};
    V[k].Diffuse.Init(1, 1, 1, 1);
  };
  // 0: north pole, 1: south pole, then ring i (1 .. rings - 1), segment j at 2 + (i - 1) segments + j.
  put(0, 0, 0);
  put(1, pi, 0);
  auto at = [&](int i, int j) { return i == 0 ? 0 : i == rings ? 1 : 2 + (i - 1) * segments + j % segments; };
  for (int i = 1; i < rings; ++i)
    for (int j = 0; j < segments; ++j) put(at(i, j), pi * (float)i / (float)rings, 2 * pi * (float)j / (float)segments);
  CFace* F = o->Faces + f0;
  int f = 0;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      if (i != rings - 1) F[f++].Init(v0 + a, v0 + c, v0 + b);
      if (i != 0) F[f++].Init(v0 + a, v0 + d, v0 + c);
    }
}

// The two blobs, faces each; faces = 2 segments (rings - 1) with segments = 2 (rings - 1).
inline CObject3D* Scan(int rings) {
  const int segments = 2 * (rings - 1), nv = 2 + (rings - 1) * segments, nf = 2 * segments * (rings - 1);
  CObject3D* o = new CObject3D;
  o->Init(2 * nv, 2 * nf);
  Blob(o, 0, 0, rings, segments, CVector{0.013f, 0.007f, -0.011f}, CVector{1.0f, 0.9f, 0.8f}, 17u);
  Blob(o, nv, nf, rings, segments, CVector{0.71f, 0.33f, 0.19f}, CVector{0.7f, 0.8f, 0.6f}, 9191u);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = 0;
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

}  // namespace scan_blobs
