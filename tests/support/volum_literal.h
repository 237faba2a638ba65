// The voxel polygonisation step by step: the grid of m^3 cells, every one of
// its (m + 1)^3 samples from the trilinear field as written, the vertex
// placement with its refinement bound and stop, then the plain cell sweep.
// Also the seeded noisy sphere the tests and the benchmark share.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "isosurface_literal.h"
#include "mesh/volumes/volum.h"

// The voxel bytes' trilinear value at p, without any index test.
inline float VolumLiteralField(const std::vector<unsigned char>& vox, int n, const CVector& p) {
  const int i = (int)p.x, j = (int)p.y, k = (int)p.z;
  const float fx = p.x - (float)(int)p.x, fy = p.y - (float)(int)p.y, fz = p.z - (float)(int)p.z;
  auto V = [&](int a, int b, int c) { return (float)vox[(size_t)a + (size_t)n * b + (size_t)n * n * c]; };
  const float c00 = V(i, j, k) + (V(i + 1, j, k) - V(i, j, k)) * fx;
  const float c10 = V(i, j + 1, k) + (V(i + 1, j + 1, k) - V(i, j + 1, k)) * fx;
  const float c01 = V(i, j, k + 1) + (V(i + 1, j, k + 1) - V(i, j, k + 1)) * fx;
  const float c11 = V(i, j + 1, k + 1) + (V(i + 1, j + 1, k + 1) - V(i, j + 1, k + 1)) * fx;
  const float c0 = c00 + (c10 - c00) * fy, c1 = c01 + (c11 - c01) * fy;
  return c0 + (c1 - c0) * fz;
}

// The vertices and faces of the voxels at the level and cell size, with
// `steps` refinements; cells 0 when the grid has no cells.
inline IsoLiteralResult VolumLiteral(const std::vector<unsigned char>& vox, int n, float iso, float cs, int steps) {
  IsoLiteralResult out;
  const int m = (int)((float)(n - 2) / cs);
  if (m < 1) return out;
  std::vector<float> samples((size_t)(m + 1) * (m + 1) * (m + 1));
  for (int k = 0; k <= m; ++k)
    for (int j = 0; j <= m; ++j)
      for (int i = 0; i <= m; ++i) {
        CVector p;
        p.Init((float)i * cs, (float)j * cs, (float)k * cs);
        samples[((size_t)k * (m + 1) + j) * (m + 1) + i] = VolumLiteralField(vox, n, p);
      }
  auto place = [&](const CVector& P, float vP, const CVector& Q, float vQ) {
    CVector A = P, B = Q;
    float vA = vP, vB = vQ;
    if (vP < iso) A = Q, vA = vQ, B = P, vB = vP;
    if (!((vA > iso && iso > vB) || (vA < iso && iso < vB))) return A;
    CVector X = A + ((iso - vA) / (vB - vA)) * (B - A);
    float f = VolumLiteralField(vox, n, X);
    for (int s = 0; s < steps; ++s) {
      if (std::fabs(f - iso) <= 0.00001f) break;
      if (f >= iso)
        A = X, vA = f;
      else
        B = X, vB = f;
      X = A + ((iso - vA) / (vB - vA)) * (B - A);
      f = VolumLiteralField(vox, n, X);
    }
    if (f >= iso) return X + ((iso - f) / (vB - f)) * (B - X);
    return A + ((iso - vA) / (f - vA)) * (X - A);
  };
  const int mn[3] = {0, 0, 0}, mx[3] = {m, m, m};
  IsoLiteralCells<decltype(place)> cells(mn, mx, cs, iso, samples, place);
  if (!cells.Run(out)) return IsoLiteralResult{};
  return out;
}

// n^3 voxels of a sphere of radius r about the middle whose bytes fall from
// 255 inside by `ramp` a voxel across the boundary, with uniform noise of
// +-noise added (seeded), clamped to 0 .. 255.
inline std::vector<unsigned char> VolumNoisySphere(int n, float r, float ramp, float noise, unsigned seed) {
  std::vector<unsigned char> v((size_t)n * n * n);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-noise, noise);
  const float c = 0.5f * (float)(n - 1);
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float dx = (float)x - c, dy = (float)y - c, dz = (float)z - c;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        float f = 128.0f + ramp * (r - d) + (noise > 0 ? u(rng) : 0.0f);
        f = f < 0 ? 0 : f > 255 ? 255 : f;
        v[(size_t)x + (size_t)n * y + (size_t)n * n * z] = (unsigned char)std::lround(f);
      }
  return v;
}
