// Seeded inputs shared by the boolean tests, their reference generator and the
// benchmarks: closed meshes, query points and a checksum of both, so that a
// reference table is only compared with the inputs it was made from.
#pragma once

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "mesh/object3d.h"
#include "test_rng.h"

// A torus (radii 1 and 0.4) of about 2,000 faces at the origin; its normals
// point into the tube.
inline void BooleanTorus(CObject3D* o) {
  o->Tore(1.0f, 0.4f, 26);
  o->Calculate();
}

// A sphere of radius 1 of about 2,000 faces pushed in and out by a smooth
// function of position (seam duplicates move alike).
inline void BooleanNoisySphere(CObject3D* o) {
  o->Sphere(1.0f, 32);
  for (int i = 0; i < o->nVertices; ++i) {
    CVector& p = o->Vertices[i].Stok;
    const float k = 1.0f + 0.08f * sinf(5.0f * p.x + 1.0f) * sinf(4.0f * p.y + 2.0f) * sinf(3.0f * p.z + 0.5f);
    p = p * k;
  }
  o->CalculateNormals(-1);
  o->Calculate();
}

// count points spread evenly over the box [lo, hi].
inline std::vector<CVector> BooleanPoints(uint32_t seed, int count, CVector lo, CVector hi) {
  Rng rng{seed};
  std::vector<CVector> points;
  for (int i = 0; i < count; ++i) {
    CVector p;
    p.x = lo.x + (hi.x - lo.x) * float(rng.Below(1u << 20)) / float(1u << 20);
    p.y = lo.y + (hi.y - lo.y) * float(rng.Below(1u << 20)) / float(1u << 20);
    p.z = lo.z + (hi.z - lo.z) * float(rng.Below(1u << 20)) / float(1u << 20);
    points.push_back(p);
  }
  return points;
}

// FNV-1a over the world positions, the face corners and the points.
inline uint32_t BooleanChecksum(const CObject3D* o, const std::vector<CVector>& points) {
  uint32_t h = 2166136261u;
  auto mix = [&h](const void* data, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
  };
  for (int i = 0; i < o->nVertices; ++i) mix(&o->Vertices[i].Calc, sizeof(CVector));
  for (int i = 0; i < o->nFaces; ++i) {
    const int v[3] = {o->Faces[i].v0, o->Faces[i].v1, o->Faces[i].v2};
    mix(v, sizeof v);
  }
  for (const CVector& p : points) mix(&p, sizeof p);
  return h;
}
