// Height fields of a surface seen from above, their cone-weighted means and the
// vertical blends of the smoothing commands. The filtered field is computed
// only at the cells that vertices read: the same values as a full pass.
#include "modelling/raster/heights.h"

#include <math.h>  // Required for: sqrtf()

#include <algorithm>  // Required for: std::min, std::max
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/raster/depth.h"

namespace {

float ConeWeight(int i, int j, int rx, int ry, bool squared) {
  const float u = rx >= 1 ? (float)i / (float)rx : 0.0f;
  const float v = ry >= 1 ? (float)j / (float)ry : 0.0f;
  const float t = 1.0f - 0.70710677f * sqrtf(u * u + v * v);
  return squared ? 8.0f * t * t : t;
}

// Mean over the offsets of radii rx, ry (0 for the cell alone) of the cells
// inside the grid.
template <class Weight>
float ClipMean(const float* g, int x, int y, int rx, int ry, int w, int h, const Weight& weight) {
  const int i0 = std::max(-rx, -x), i1 = std::min(rx, w - 1 - x);
  const int j0 = std::max(-ry, -y), j1 = std::min(ry, h - 1 - y);
  double sum = 0.0, total = 0.0;
  for (int j = j0; j <= j1; ++j) {
    const float* row = g + (size_t)(y + j) * (size_t)w;
    for (int i = i0; i <= i1; ++i) {
      const float k = weight(i, j);
      sum += (double)k * row[x + i];
      total += k;
    }
  }
  return total > 0.0 ? (float)(sum / total) : g[(size_t)y * w + x];
}

int Wrap(long long v, int n) {
  const long long m = v % n;
  return (int)(m < 0 ? m + n : m);
}

// The same with indices wrapping around the grid (radii at most w and h).
template <class Weight>
float WrapMean(const float* g, int x, int y, int rx, int ry, int w, int h, const Weight& weight) {
  double sum = 0.0, total = 0.0;
  for (int j = -ry; j <= ry; ++j) {
    const float* row = g + (size_t)Wrap((long long)y + h + j, h) * (size_t)w;
    for (int i = -rx; i <= rx; ++i) {
      const float k = weight(i, j);
      sum += (double)k * row[Wrap((long long)x + w + i, w)];
      total += k;
    }
  }
  return total > 0.0 ? (float)(sum / total) : g[(size_t)y * w + x];
}

bool CellInside(const float* g, int x, int y, int w, int h) {
  return g && w > 0 && h > 0 && x >= 0 && x < w && y >= 0 && y < h;
}

// The cone weights of fixed radii, in a table.
struct Kernel {
  int rx, ry;
  std::vector<float> weights;

  Kernel(int radius, bool squared) : rx(radius), ry(radius), weights((size_t)(2 * radius + 1) * (2 * radius + 1)) {
    for (int j = -ry; j <= ry; ++j)
      for (int i = -rx; i <= rx; ++i) weights[Index(i, j)] = ConeWeight(i, j, rx, ry, squared);
  }
  size_t Index(int i, int j) const { return (size_t)(j + ry) * (2 * rx + 1) + (i + rx); }
  float operator()(int i, int j) const { return weights[Index(i, j)]; }
};

float AxisScale(float lo, float hi) {
  const float e = hi - lo;
  return e > 0.0f && e < 3.0e38f ? 1.0f / e : 0.0f;
}

// The cell of a coordinate by the vertex rule (t - lo)·last / extent, inside
// [0, last]; an axis without extent gives 0.
int Cell(float t, float lo, float hi, int last) {
  const float e = hi - lo;
  if (!(e > 0.0f) || e >= 3.0e38f) return 0;
  const float c = (t - lo) * (float)last / e;
  if (!(c > 0.0f)) return 0;
  return c >= (float)last ? last : (int)c;
}

// The height raster of the working faces, filtered on demand.
struct HeightField {
  int n;
  CVector min, max;
  std::vector<float> raster, filtered;
  std::vector<unsigned char> done;

  explicit HeightField(int size) : n(size) {}
  bool Build(CObject3D* obj, float cull);
  template <class Mean>
  float At(int row, int col, Mean mean) {
    const size_t k = (size_t)row * n + col;
    if (!done[k]) filtered[k] = mean(raster.data(), col, row), done[k] = 1;
    return filtered[k];
  }
};

bool HeightField::Build(CObject3D* obj, float cull) {
  if (!obj || !AllFaceCornersValid(*obj) || obj->nFaces == 0) return false;
  int selected = 0;
  for (int i = 0; i < obj->nFaces; ++i) selected += obj->Faces[i].tag2 != 0 ? 1 : 0;
  const bool some = selected > 0 && selected < obj->nFaces;
  CVertex* v = obj->Vertices;
  for (int j = 0; j < obj->nVertices; ++j) v[j].tag = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (some && f.tag2 == 0) continue;
    v[f.v0].tag = v[f.v1].tag = v[f.v2].tag = 1;
  }
  max.Init(-10000000, -10000000, -10000000);
  min.Init(10000000, 10000000, 10000000);
  for (int j = 0; j < obj->nVertices; ++j) {
    if (v[j].tag != 1) continue;
    const CVector& p = v[j].Stok;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
  }
  raster.assign((size_t)n * n, max.y);
  filtered.assign((size_t)n * n, 0.0f);
  done.assign((size_t)n * n, 0);
  const float ix = AxisScale(min.x, max.x), iz = AxisScale(min.z, max.z), last = (float)(n - 1);
  auto project = [&](const CVector& p) {
    return CVector{ix == 0.0f ? 0.0f : (p.x - min.x) * last * ix,
                   iz == 0.0f ? 0.0f : (p.z - min.z) * last * iz, p.y};
  };
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (some && f.tag2 == 0) continue;
    TriZ(project(v[f.v0].Stok), project(v[f.v1].Stok), project(v[f.v2].Stok), raster.data(), n, 0, cull);
  }
  return true;
}

float Blend(float field, float y) { return (2.0f * field + y) * 0.33333334f; }

}  // namespace

void SmoothVertical(CObject3D* obj, float cull) {
  const int n = 256;
  HeightField field(n);
  if (!field.Build(obj, cull)) return;
  const Kernel kernel(16, false);
  auto mean = [&](const float* g, int x, int y) { return ClipMean(g, x, y, 16, 16, n, n, kernel); };
  for (int j = 0; j < obj->nVertices; ++j) {
    CVertex& v = obj->Vertices[j];
    if (v.tag != 1) continue;
    const int col = Cell(v.Stok.x, field.min.x, field.max.x, n - 1);
    const int row = Cell(v.Stok.z, field.min.z, field.max.z, n - 1);
    v.Stok.y = Blend(field.At(row, col, mean), v.Stok.y);
  }
  obj->Modified = 1;
}

void MergeBordersFromObject(CObject3D* obj, float cull) {
  const int n = 512;
  HeightField field(n);
  if (!field.Build(obj, cull)) return;
  const Kernel kernel(24, true);
  auto mean = [&](const float* g, int x, int y) { return WrapMean(g, x, y, 24, 24, n, n, kernel); };
  for (int j = 0; j < obj->nVertices; ++j) {
    CVertex& v = obj->Vertices[j];
    if (v.tag != 1) continue;
    const int col = Cell(v.Stok.x, field.min.x, field.max.x, n - 1);
    const int row = Cell(v.Stok.z, field.min.z, field.max.z, n - 1);
    if (col < 4 || row < 4 || col > 507 || row > 507) v.Stok.y = Blend(field.At(row, col, mean), v.Stok.y);
    if (col < 24 || row < 24 || col > 487 || row > 487) v.Stok.y = Blend(field.At(row, col, mean), v.Stok.y);
  }
  obj->Modified = 1;
}

float moyennefloatclip(float* grid, int x, int y, int rx, int ry, int w, int h) {
  if (!CellInside(grid, x, y, w, h)) return 0.0f;
  const int ex = rx < 1 ? 0 : rx, ey = ry < 1 ? 0 : ry;
  return ClipMean(grid, x, y, ex, ey, w, h, [&](int i, int j) { return ConeWeight(i, j, ex, ey, false); });
}

float moyennefloat(float* grid, int x, int y, int rx, int ry, int w, int h) {
  if (!CellInside(grid, x, y, w, h)) return 0.0f;
  const int ex = rx < 1 ? 0 : std::min(rx, w), ey = ry < 1 ? 0 : std::min(ry, h);
  return WrapMean(grid, x, y, ex, ey, w, h, [&](int i, int j) { return ConeWeight(i, j, ex, ey, true); });
}
