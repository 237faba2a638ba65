// Triangle sets of the CPU rasteriser's benchmarks: 100,000 triangles of about 50
// pixels each inside a 1024 x 1024 surface, from a fixed seed.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <vector>

constexpr int kSoftBenchSize = 1024;
constexpr int kSoftBenchTriangles = 100000;

struct SoftBenchTriangle {
  float x[3], y[3], z[3], u[3], v[3];
};

struct SoftBenchRandom {
  uint32_t s;
  explicit SoftBenchRandom(uint32_t seed) : s(seed) {}
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  int Int(int n) { return (int)((Next() >> 8) % (uint32_t)n); }
  float Float(float lo, float hi) { return lo + (hi - lo) * (float)(Next() >> 8) / 16777216.0f; }
};

// Clockwise on the surface (y downward), the side the rasteriser draws.
inline void SoftBenchClockwise(SoftBenchTriangle& t) {
  const float cross = (t.y[2] - t.y[0]) * (t.x[1] - t.x[0]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[0]);
  if (cross >= 0) return;
  float* f[] = {t.x, t.y, t.z, t.u, t.v};
  for (float* a : f) {
    const float k = a[1];
    a[1] = a[2];
    a[2] = k;
  }
}

// Right isosceles triangles with legs of 10 pixels along the axes, in the four
// orientations, at whole-pixel corners: every edge crosses each row at a whole column.
// In random order, or in bands of 32 rows swept left to right, the way a mesh's
// neighbouring faces follow one another.
inline std::vector<SoftBenchTriangle> SoftBenchAxisTriangles(bool banded) {
  SoftBenchRandom r(12345);
  std::vector<SoftBenchTriangle> out(kSoftBenchTriangles);
  for (SoftBenchTriangle& t : out) {
    const int cx = 10 + r.Int(kSoftBenchSize - 20), cy = 10 + r.Int(kSoftBenchSize - 20);
    const int sx = r.Int(2) ? 10 : -10, sy = r.Int(2) ? 10 : -10;
    const float xs[3] = {(float)cx, (float)(cx + sx), (float)cx}, ys[3] = {(float)cy, (float)cy, (float)(cy + sy)};
    for (int k = 0; k < 3; k++) t.x[k] = xs[k], t.y[k] = ys[k], t.z[k] = 1.5f, t.u[k] = t.v[k] = 0;
    SoftBenchClockwise(t);
  }
  if (banded)
    std::stable_sort(out.begin(), out.end(), [](const SoftBenchTriangle& a, const SoftBenchTriangle& b) {
      const int ba = (int)a.y[0] / 32, bb = (int)b.y[0] / 32;
      return ba != bb ? ba < bb : a.x[0] < b.x[0];
    });
  return out;
}

// Triangles of any shape with whole-pixel vertices and an area of 40 to 60 pixels;
// depths in 1 to 2, texture coordinates near the surface position over the texture.
inline std::vector<SoftBenchTriangle> SoftBenchTriangles() {
  SoftBenchRandom r(777);
  std::vector<SoftBenchTriangle> out;
  out.reserve(kSoftBenchTriangles);
  while ((int)out.size() < kSoftBenchTriangles) {
    SoftBenchTriangle t;
    const int cx = 12 + r.Int(kSoftBenchSize - 24), cy = 12 + r.Int(kSoftBenchSize - 24);
    for (int k = 0; k < 3; k++) {
      t.x[k] = (float)(cx + r.Int(21) - 10);
      t.y[k] = (float)(cy + r.Int(21) - 10);
      t.z[k] = r.Float(1.0f, 2.0f);
      t.u[k] = t.x[k] / kSoftBenchSize + r.Float(-0.01f, 0.01f);
      t.v[k] = t.y[k] / kSoftBenchSize + r.Float(-0.01f, 0.01f);
    }
    const float area = 0.5f * ((t.y[2] - t.y[0]) * (t.x[1] - t.x[0]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[0]));
    if (!(area >= 40 && area <= 60) && !(area <= -40 && area >= -60)) continue;
    SoftBenchClockwise(t);
    out.push_back(t);
  }
  return out;
}
