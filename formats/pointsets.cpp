// Point-set normals and re-meshing. Both keep only the occupied cells of their
// grids, in hash maps keyed by the cell index, so that a few points never
// allocate for a whole grid.
#include "formats/pointsets.h"

#include <float.h>   // Required for: FLT_MAX
#include <math.h>    // Required for: sqrt(), isfinite()
#include <stdint.h>  // Required for: uint64_t
#include <stdio.h>   // Required for: fopen()
#include <stdlib.h>  // Required for: free()

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/debuglog.h"  // Required for: Logg()
#include "image/imagedata.h"
#include "image/png.h"  // Required for: SAVE_PNG()
#include "mesh/object/object3d.h"
#include "modelling/pointcloud/objectfits.h"  // Required for: ICP_COMPUTE_NORMALS()
#include "modelling/transfer/grid3d.h"        // Required for: circumCenter(), RAYON_MINIMAL_COLLIDE_REMODEL
#include "modelling/transfer/vertexcolours.h"
#include "modelling/weld/smallops.h"  // Required for: Attribs()

namespace {

double Dot(const CVector& a, const CVector& b) { return (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z; }
CVector Sub(const CVector& a, const CVector& b) { return CVector{a.x - b.x, a.y - b.y, a.z - b.z}; }
CVector Unit(const CVector& a) {
  const double l = sqrt(Dot(a, a));
  if (!(l > 0)) return CVector{0, 0, 0};
  return CVector{(float)(a.x / l), (float)(a.y / l), (float)(a.z / l)};
}
CVector Cross(const CVector& a, const CVector& b) {
  return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Axis(const CVector& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
bool Finite(const CVector& v) { return isfinite(v.x) && isfinite(v.y) && isfinite(v.z); }

// --- Normals ----------------------------------------------------------------------

// The points an occupied cell of the normals' grid should hold on average, and
// the coarsest grid.
const size_t kCellPoints = 3;
const int kMinSide = 16;

struct NormalCell {
  int g[3];
  std::vector<int> vertices;
  int label = -1;
  CVector centroid{0, 0, 0};
};

}  // namespace

void CalculateNormalsVertices(CObject3D* obj) {
  if (!obj || !obj->Vertices || obj->nVertices < 1) return;
  const int n = obj->nVertices;
  CVertex* v = obj->Vertices;
  std::vector<int> finite;
  for (int i = 0; i < n; ++i)
    if (Finite(v[i].Stok)) finite.push_back(i);
  if ((int)finite.size() == n) {
    ICP_COMPUTE_NORMALS(obj, 0);
  } else if (!finite.empty()) {
    // The neighbour search sees only the points that are numbers.
    CObject3D part;
    part.Init((int)finite.size(), 0);
    for (size_t k = 0; k < finite.size(); ++k) part.Vertices[k].Stok = v[finite[k]].Stok;
    ICP_COMPUTE_NORMALS(&part, 0);
    for (size_t k = 0; k < finite.size(); ++k) v[finite[k]].Norm = part.Vertices[k].Norm;
    part.Free();
  }
  for (int i = 0; i < n; ++i) v[i].tag = 0;
  float mn[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, mx[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (!Finite(v[i].Stok)) continue;
    any = true;
    for (int a = 0; a < 3; ++a) {
      mn[a] = std::min(mn[a], Axis(v[i].Stok, a));
      mx[a] = std::max(mx[a], Axis(v[i].Stok, a));
    }
  }
  if (!any) return;
  double ext[3];
  int dom = 0;
  for (int a = 0; a < 3; ++a) {
    ext[a] = (double)mx[a] - mn[a];
    if (ext[a] > ext[dom]) dom = a;  // ties keep the first axis
  }
  // The grid: 256 cells an axis, halved (down to 16) while the occupied cells
  // hold fewer than three points on average, so that sparse clouds still have
  // cells of two points or more to seed from.
  int side = 256;
  auto cellCoord = [&](float c, int a) {
    if (!(ext[a] > 0)) return 0;  // a flat axis is one cell
    const int i = (int)(((double)c - mn[a]) * (side - 1) / ext[a]);
    return i < 0 ? 0 : i >= side ? side - 1 : i;
  };

  std::unordered_map<int, int> index;
  std::vector<NormalCell> cells;
  std::vector<int> cellOf((size_t)n, -1);
  for (;;) {
    index.clear();
    cells.clear();
    size_t points = 0;
    for (int i = 0; i < n; ++i) {
      if (!Finite(v[i].Stok)) continue;
      ++points;
      int g[3];
      for (int a = 0; a < 3; ++a) g[a] = cellCoord(Axis(v[i].Stok, a), a);
      const int key = g[0] + side * g[1] + side * side * g[2];
      auto it = index.find(key);
      int c;
      if (it == index.end()) {
        c = (int)cells.size();
        index.emplace(key, c);
        cells.emplace_back();
        for (int a = 0; a < 3; ++a) cells.back().g[a] = g[a];
      } else {
        c = it->second;
      }
      cells[(size_t)c].vertices.push_back(i);
      cellOf[(size_t)i] = c;
    }
    if (points >= kCellPoints * cells.size() || side <= kMinSide) break;
    side /= 2;
  }
  auto find = [&](int x, int y, int z) {
    if (x < 0 || y < 0 || z < 0 || x >= side || y >= side || z >= side) return -1;
    auto it = index.find(x + side * y + side * side * z);
    return it == index.end() ? -1 : it->second;
  };

  // Slice groups: cells of one slice across the dominant axis that touch by a
  // side or a corner (a ring of cells is joined through its diagonal steps).
  std::vector<int> order(cells.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = (int)i;
  auto keyOf = [&](const NormalCell& c) { return c.g[0] + side * c.g[1] + side * side * c.g[2]; };
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const NormalCell &A = cells[(size_t)a], &B = cells[(size_t)b];
    if (A.g[dom] != B.g[dom]) return A.g[dom] < B.g[dom];
    return keyOf(A) < keyOf(B);
  });
  const int u = (dom + 1) % 3, w = (dom + 2) % 3;
  int label = 0;
  std::vector<int> group, stack;
  for (int start : order) {
    if (cells[(size_t)start].label >= 0) continue;
    group.clear();
    stack.assign(1, start);
    cells[(size_t)start].label = label;
    while (!stack.empty()) {
      const int c = stack.back();
      stack.pop_back();
      group.push_back(c);
      static const int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
      for (const auto& s : kSteps) {
        int g[3] = {cells[(size_t)c].g[0], cells[(size_t)c].g[1], cells[(size_t)c].g[2]};
        g[u] += s[0];
        g[w] += s[1];
        const int d = find(g[0], g[1], g[2]);
        if (d >= 0 && cells[(size_t)d].label < 0) {
          cells[(size_t)d].label = label;
          stack.push_back(d);
        }
      }
    }
    double sum[3] = {0, 0, 0};
    for (int c : group)
      for (int a = 0; a < 3; ++a) sum[a] += cells[(size_t)c].g[a];
    float at[3];
    for (int a = 0; a < 3; ++a) at[a] = (float)(sum[a] / group.size() / (side - 1) * ext[a] + mn[a]);
    for (int c : group) cells[(size_t)c].centroid = CVector{at[0], at[1], at[2]};
    ++label;
  }

  // Seeds: a cell's first vertex facing away from its group's centroid.
  for (const NormalCell& c : cells) {
    if (c.vertices.size() < 2) continue;
    const CVertex& h = v[c.vertices[0]];
    if (!(Dot(h.Norm, Unit(Sub(h.Stok, c.centroid))) > 0.3)) continue;
    v[c.vertices[0]].tag = 1;
    for (size_t k = 1; k < c.vertices.size(); ++k)
      if (Dot(v[c.vertices[k]].Norm, h.Norm) > 0) v[c.vertices[k]].tag = 1;
  }

  // Propagation: a reached vertex turns its disagreeing neighbours over.
  std::vector<int> current, next;
  for (int i = 0; i < n; ++i)
    if (v[i].tag == 1) current.push_back(i);
  for (int g = 1; g <= 128 && !current.empty(); ++g) {
    next.clear();
    for (int k : current) {
      const NormalCell& c = cells[(size_t)cellOf[(size_t)k]];
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dz = -1; dz <= 1; ++dz) {
            const int d = find(c.g[0] + dx, c.g[1] + dy, c.g[2] + dz);
            if (d < 0) continue;
            for (int j : cells[(size_t)d].vertices) {
              if (v[j].tag != 0 || !(Dot(v[j].Norm, v[k].Norm) < -0.3)) continue;
              v[j].Norm = CVector{-v[j].Norm.x, -v[j].Norm.y, -v[j].Norm.z};
              v[j].tag = g + 1;
              next.push_back(j);
            }
          }
    }
    std::sort(next.begin(), next.end());
    current.swap(next);
  }
}

CVector NormalCloud(CObject3D* obj) {
  const CVector none{0, 0, -1};
  if (!obj || !obj->Vertices || obj->nVertices < 3) return none;
  // The normal equations (A^T A) s = A^T z of the rows (x, y, 1).
  double m[3][4] = {};
  int count = 0;
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVertex& p = obj->Vertices[i];
    if (p.tag == 0 || !Finite(p.Stok)) continue;
    const double r[3] = {p.Stok.x, p.Stok.y, 1.0};
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) m[a][b] += r[a] * r[b];
      m[a][3] += r[a] * p.Stok.z;
    }
    ++count;
  }
  if (count < 3) return none;
  double scale = 0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) scale = std::max(scale, fabs(m[a][b]));
  for (int c = 0; c < 3; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 3; ++r)
      if (fabs(m[r][c]) > fabs(m[pivot][c])) pivot = r;
    if (!(fabs(m[pivot][c]) > 1e-12 * scale)) return none;  // vertical plane or repeated points
    for (int k = 0; k < 4; ++k) std::swap(m[c][k], m[pivot][k]);
    for (int r = 0; r < 3; ++r) {
      if (r == c) continue;
      const double f = m[r][c] / m[c][c];
      for (int k = c; k < 4; ++k) m[r][k] -= f * m[c][k];
    }
  }
  const double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1];
  const double l = sqrt(a * a + b * b + 1.0);
  if (!isfinite(l)) return none;
  return CVector{(float)(a / l), (float)(b / l), (float)(-1.0 / l)};
}

// --- Re-meshing --------------------------------------------------------------------

namespace {

struct Grid {
  double lo[3], size[3];
  int dims[3];

  int Coord(double c, int a) const {
    const double i = (c - lo[a]) * dims[a] / size[a];
    if (!(i > 0)) return 0;
    return i >= dims[a] ? dims[a] - 1 : (int)i;
  }
  uint64_t Key(int x, int y, int z) const {
    return (uint64_t)x + (uint64_t)dims[0] * ((uint64_t)y + (uint64_t)dims[1] * (uint64_t)z);
  }
  bool Inside(int x, int y, int z) const {
    return x >= 0 && y >= 0 && z >= 0 && x < dims[0] && y < dims[1] && z < dims[2];
  }
};

struct CloudCell {
  int g[3];
  int count = 0;
  double pos[3] = {0, 0, 0}, norm[3] = {0, 0, 0};
  unsigned char rgb[3] = {0, 0, 0};
};

unsigned char Byte(float c) {
  const float b = 255.0f * c;
  if (!(b > 0)) return 0;
  return b >= 255.0f ? 255 : (unsigned char)(int)b;
}

// Occupied cells of the grid: how many, or (cells set) filled from the points.
size_t FillCells(const Grid& grid, const CVertex* v, const std::vector<char>& marked,
                 std::unordered_map<uint64_t, int>* index, std::vector<CloudCell>* cells) {
  index->clear();
  if (cells) cells->clear();
  for (size_t i = 0; i < marked.size(); ++i) {
    if (!marked[i]) continue;
    const CVertex& p = v[i];
    int g[3];
    for (int a = 0; a < 3; ++a) g[a] = grid.Coord(Axis(p.Stok, a), a);
    const uint64_t key = grid.Key(g[0], g[1], g[2]);
    auto it = index->find(key);
    if (it == index->end()) {
      it = index->emplace(key, index->size()).first;
      if (cells) {
        cells->emplace_back();
        CloudCell& c = cells->back();
        for (int a = 0; a < 3; ++a) c.g[a] = g[a];
        c.rgb[0] = Byte(p.Diffuse.r);
        c.rgb[1] = Byte(p.Diffuse.g);
        c.rgb[2] = Byte(p.Diffuse.b);
      }
    }
    if (!cells) continue;
    CloudCell& c = (*cells)[(size_t)it->second];
    ++c.count;
    for (int a = 0; a < 3; ++a) {
      c.pos[a] += Axis(p.Stok, a);
      c.norm[a] += Axis(p.Norm, a);
    }
  }
  return index->size();
}

uint64_t EdgeKey(int a, int b) { return ((uint64_t)(uint32_t)a << 32) | (uint32_t)b; }

// The directed edges that bound a face: an open-addressed hash set of the
// edges made (linear probing, kept at most half full), sized for the six edges
// a vertex of a closed surface bounds and grown when a front makes more.
class HashEdges {
 public:
  explicit HashEdges(size_t n) { Resize(std::max<size_t>(64, 2 * 6 * n)); }
  bool Has(int a, int b) const {
    const uint64_t key = EdgeKey(a, b) + 1;  // 0 marks an empty slot
    for (size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (slots_[i] == key) return true;
      if (slots_[i] == 0) return false;
    }
  }
  void Add(int a, int b) {
    if (2 * (count_ + 1) > slots_.size()) Resize(2 * slots_.size());
    if (Put(EdgeKey(a, b) + 1)) ++count_;
  }

 private:
  size_t Slot(uint64_t key) const { return (size_t)((key * 0x9E3779B97F4A7C15ull) >> 17) & mask_; }
  bool Put(uint64_t key) {
    for (size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (slots_[i] == key) return false;
      if (slots_[i] == 0) {
        slots_[i] = key;
        return true;
      }
    }
  }
  void Resize(size_t at_least) {
    size_t size = 64;
    while (size < at_least) size *= 2;
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(size, 0);
    mask_ = size - 1;
    for (uint64_t key : old)
      if (key) Put(key);
  }
  std::vector<uint64_t> slots_;
  size_t mask_ = 0, count_ = 0;
};

// The same in a bit a vertex pair (n x n / 8 bytes).
class BitmapEdges {
 public:
  explicit BitmapEdges(size_t n) : n_(n), bits_((n * n + 7) / 8, 0) {}
  bool Has(int a, int b) const { return bits_[Bit(a, b) / 8] >> (Bit(a, b) % 8) & 1; }
  void Add(int a, int b) { bits_[Bit(a, b) / 8] |= (unsigned char)(1 << Bit(a, b) % 8); }

 private:
  size_t Bit(int a, int b) const { return (size_t)a * n_ + (size_t)b; }
  size_t n_;
  std::vector<unsigned char> bits_;
};

template <class Edges>
class Front {
 public:
  Front(const Grid& grid, std::vector<CloudCell>& cells) : grid_(grid), edges_(cells.size()) {
    // Cells become vertices slice by slice along x, then y, then z.
    std::sort(cells.begin(), cells.end(), [](const CloudCell& a, const CloudCell& b) {
      if (a.g[0] != b.g[0]) return a.g[0] < b.g[0];
      if (a.g[1] != b.g[1]) return a.g[1] < b.g[1];
      return a.g[2] < b.g[2];
    });
    const size_t n = cells.size();
    pos_.resize(n);
    norm_.resize(n);
    rgb_.resize(n * 3);
    cell_.resize(n * 3);
    used_.assign(n, 0);
    sliceStart_.assign((size_t)grid.dims[0] + 1, (int)n);
    for (size_t k = n; k-- > 0;) {
      const CloudCell& c = cells[k];
      pos_[k] = CVector{(float)(c.pos[0] / c.count), (float)(c.pos[1] / c.count), (float)(c.pos[2] / c.count)};
      norm_[k] = Unit(CVector{(float)c.norm[0], (float)c.norm[1], (float)c.norm[2]});  // the mean's direction
      for (int a = 0; a < 3; ++a) {
        rgb_[k * 3 + a] = c.rgb[a];
        cell_[k * 3 + a] = c.g[a];
      }
      sliceStart_[(size_t)c.g[0]] = (int)k;
      vertexAt_[grid.Key(c.g[0], c.g[1], c.g[2])] = (int)k;
    }
    for (size_t x = (size_t)grid.dims[0]; x-- > 0;) sliceStart_[x] = std::min(sliceStart_[x], sliceStart_[x + 1]);
  }

  void Run() {
    int from = 0;
    int a, b, seedX;
    while (Seed(from, &a, &b, &seedX)) {
      Grow(a, b);
      from = std::max(0, seedX - 1);
    }
  }

  CObject3D* Result() const {
    CObject3D* o = new CObject3D;
    const int nv = (int)pos_.size(), nf = (int)(faces_.size() / 3);
    o->Init(nv, nf);
    for (int k = 0; k < nv; ++k) {
      CVertex& v = o->Vertices[k];
      v.Stok = pos_[(size_t)k];
      v.Norm = norm_[(size_t)k];
      v.Diffuse.Init(rgb_[(size_t)k * 3] / 255.0f, rgb_[(size_t)k * 3 + 1] / 255.0f, rgb_[(size_t)k * 3 + 2] / 255.0f,
                     1.0f);
    }
    for (int f = 0; f < nf; ++f) {
      CFace& face = o->Faces[f];
      face.Init(faces_[(size_t)f * 3], faces_[(size_t)f * 3 + 1], faces_[(size_t)f * 3 + 2]);
      face.nT = 0;
      face.tag = 0;
      face.flags = 0;
    }
    o->SetFaces();
    o->CalculateNormals(-1);
    o->InverseOrientation();
    return o;
  }

 private:
  int At(int x, int y, int z) const {
    if (!grid_.Inside(x, y, z)) return -1;
    auto it = vertexAt_.find(grid_.Key(x, y, z));
    return it == vertexAt_.end() ? -1 : it->second;
  }
  bool EdgeUsed(int a, int b) const { return edges_.Has(a, b); }

  // Whether a vertex of the x slices [x0, x1] other than the three lies at a
  // squared distance below 0.9 r2 from centre.
  bool SphereHolds(int x0, int x1, const CVector& centre, float r2, int a, int b, int c) const {
    const double limit = 0.9 * r2;
    // Slices wholly outside the sphere hold none of its points.
    const double r = sqrt(limit);
    const int lo = grid_.Coord(centre.x - r, 0), hi = grid_.Coord(centre.x + r, 0);
    x0 = std::max(std::max(x0, 0), lo);
    x1 = std::min(std::min(x1, grid_.dims[0] - 1), hi);
    if (x0 > x1) return false;
    for (int k = sliceStart_[(size_t)x0]; k < sliceStart_[(size_t)x1 + 1]; ++k) {
      if (k == a || k == b || k == c) continue;
      const CVector d = Sub(pos_[(size_t)k], centre);
      if (Dot(d, d) < limit) return true;
    }
    return false;
  }

  bool Seed(int from, int* a, int* b, int* seedX) {
    static const int kThird[6][3] = {{0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    const int* d = grid_.dims;
    if (from >= d[0]) return false;
    for (int k = sliceStart_[(size_t)from]; k < (int)pos_.size(); ++k) {
      const int x = cell_[(size_t)k * 3], y = cell_[(size_t)k * 3 + 1], z = cell_[(size_t)k * 3 + 2];
      if (x >= d[0] - 1 || y >= d[1] - 1 || z >= d[2] - 1) continue;
      const int second = At(x + 1, y, z);
      if (second < 0) continue;
      int third = -1;
      for (const auto& t : kThird)
        if ((third = At(x + t[0], y + t[1], z + t[2])) >= 0) break;
      if (third < 0 || used_[(size_t)k] || used_[(size_t)second] || used_[(size_t)third]) continue;
      CVector centre;
      float r2;
      circumCenter(pos_[(size_t)k], pos_[(size_t)second], pos_[(size_t)third], centre, r2);
      if (SphereHolds(x - 2, x + 1, centre, r2, k, second, third)) continue;
      used_[(size_t)k] = used_[(size_t)second] = used_[(size_t)third] = 1;
      *a = second;
      *b = k;
      *seedX = x;
      return true;
    }
    return false;
  }

  // The best third corner for the open edge a -> b, or -1.
  int Candidate(int a, int b) {
    const CVector &A = pos_[(size_t)a], &B = pos_[(size_t)b];
    const CVector m{(A.x + B.x) * 0.5f, (A.y + B.y) * 0.5f, (A.z + B.z) * 0.5f};
    const CVector N = Unit(CVector{norm_[(size_t)a].x + norm_[(size_t)b].x, norm_[(size_t)a].y + norm_[(size_t)b].y,
                                   norm_[(size_t)a].z + norm_[(size_t)b].z});
    const int c[3] = {grid_.Coord(m.x, 0), grid_.Coord(m.y, 1), grid_.Coord(m.z, 2)};
    int best = -1;
    double bestCos = 0, bestDot = 0;
    for (int s = 1; s <= 2; ++s)
      for (int dx = -s; dx <= s; dx += s)
        for (int dy = -s; dy <= s; dy += s)
          for (int dz = -s; dz <= s; dz += s) {
            const int p = At(c[0] + dx, c[1] + dy, c[2] + dz);
            if (p < 0 || p == a || p == b || EdgeUsed(b, p) || EdgeUsed(p, a)) continue;
            const CVector& P = pos_[(size_t)p];
            const CVector pa = Sub(A, P), pb = Sub(B, P);
            const double da = Dot(pa, pa), db = Dot(pb, pb);
            if (!(da > SMALLF && db > SMALLF)) continue;
            const double cosine = Dot(pa, pb) / sqrt(da * db);
            if (!(cosine < (best < 0 ? 10000.0 : 3.2 * bestCos))) continue;
            const CVector n = Unit(Cross(Sub(P, A), Sub(P, B)));
            if (!(Dot(n, norm_[(size_t)a]) > 0.2 || Dot(n, norm_[(size_t)b]) > 0.2)) continue;
            const double facing = Dot(n, N);
            if (!(facing > bestDot)) continue;
            CVector centre;
            float r2;
            CVector a2 = A, b2 = B, p2 = P;
            circumCenter(a2, b2, p2, centre, r2);
            if (SphereHolds(c[0] - 4, c[0] + 3, centre, r2, a, b, p) && !(EdgeUsed(p, b) && EdgeUsed(a, p))) continue;
            best = p;
            bestCos = cosine;
            bestDot = facing;
          }
    return best;
  }

  // Passes over the open edges, each taking the edges it adds, until one adds
  // no face; an edge that bounds a face leaves the list.
  void Grow(int a0, int b0) {
    std::vector<std::pair<int, int>> open(1, {a0, b0}), kept;
    for (;;) {
      bool added = false;
      for (size_t e = 0; e < open.size(); ++e) {
        const int a = open[e].first, b = open[e].second;
        if (EdgeUsed(a, b)) continue;
        const int p = Candidate(a, b);
        if (p < 0) continue;
        used_[(size_t)p] = 1;
        open.emplace_back(a, p);
        open.emplace_back(p, b);
        faces_.push_back(a);
        faces_.push_back(b);
        faces_.push_back(p);
        edges_.Add(a, b);
        edges_.Add(b, p);
        edges_.Add(p, a);
        added = true;
      }
      if (!added) return;
      kept.clear();
      for (const auto& e : open)
        if (!EdgeUsed(e.first, e.second)) kept.push_back(e);
      open.swap(kept);
    }
  }

  const Grid& grid_;
  std::vector<CVector> pos_, norm_;
  std::vector<unsigned char> rgb_;
  std::vector<int> cell_;  // three a vertex
  std::vector<char> used_;
  std::vector<int> sliceStart_;  // first vertex of each x slice, and the end
  std::unordered_map<uint64_t, int> vertexAt_;
  Edges edges_;  // directed edges that bound a face
  std::vector<int> faces_;
};

const int kMaxResolution = 1 << 20;

}  // namespace

namespace {

// The grid of the marked (finite) vertices after the 60,000-cell rule; false
// for a cloud without marked points or of radius 0.
bool CloudGrid(CObject3D* obj, int resolution, std::vector<char>* marked, Grid* grid, double* radius) {
  const int n = obj->Vertices && obj->nVertices > 0 ? obj->nVertices : 0;
  marked->assign((size_t)n, 0);
  double R = 0;
  double lo[3] = {1e7, 1e7, 1e7}, hi[3] = {-1e7, -1e7, -1e7};
  bool any = false;
  for (int i = 0; i < n; ++i) {
    const CVector& p = obj->Vertices[i].Stok;
    if (!Finite(p)) continue;
    (*marked)[(size_t)i] = 1;
    R = std::max(R, sqrt(Dot(p, p)));
    for (int a = 0; a < 3; ++a) {
      if (!any || Axis(p, a) < lo[a]) lo[a] = Axis(p, a);
      if (!any || Axis(p, a) > hi[a]) hi[a] = Axis(p, a);
    }
    any = true;
  }
  *radius = R;
  if (!any || !(R > 0) || !isfinite(R)) return false;
  int longest = 0;
  for (int a = 0; a < 3; ++a) {
    grid->lo[a] = lo[a] - 0.1 * R;
    grid->size[a] = (hi[a] + 0.1 * R) - grid->lo[a];
    if (grid->size[a] > grid->size[longest]) longest = a;
  }
  const int c = std::min(std::max(resolution, 1), kMaxResolution);
  for (int a = 0; a < 3; ++a) {
    const int d = a == longest ? c : (int)(c * grid->size[a] / grid->size[longest]);
    grid->dims[a] = std::max(d, 1);
  }
  std::unordered_map<uint64_t, int> index;
  const size_t occupied = FillCells(*grid, obj->Vertices, *marked, &index, nullptr);
  if (occupied > 60000) {
    const double scale = 1.0 / (occupied * 0.000025);
    for (int a = 0; a < 3; ++a) grid->dims[a] = std::max((int)(grid->dims[a] * scale), 1);
  }
  return true;
}

}  // namespace

bool PointCloudGrid(CObject3D* obj, int resolution, int dims[3]) {
  dims[0] = dims[1] = dims[2] = 0;
  if (!obj) return false;
  std::vector<char> marked;
  Grid grid;
  double R;
  if (!CloudGrid(obj, resolution, &marked, &grid, &R)) return false;
  for (int a = 0; a < 3; ++a) dims[a] = grid.dims[a];
  return true;
}

namespace {

// The surface the front grows over the cloud's cells (an object without faces
// when the cloud has no grid), RAYON_MINIMAL_COLLIDE_REMODEL set from its radius.
template <class Edges>
CObject3D* Grown(CObject3D* obj, int resolution) {
  std::vector<char> marked;
  Grid grid;
  double R = 0;
  if (!CloudGrid(obj, resolution, &marked, &grid, &R)) return new CObject3D;
  RAYON_MINIMAL_COLLIDE_REMODEL = (float)(0.01 * R);
  std::unordered_map<uint64_t, int> index;
  std::vector<CloudCell> cells;
  FillCells(grid, obj->Vertices, marked, &index, &cells);
  std::unordered_map<uint64_t, int>().swap(index);
  Front<Edges> front(grid, cells);
  std::vector<CloudCell>().swap(cells);
  front.Run();
  return front.Result();
}

}  // namespace

CObject3D* ReModelizeObjectTriangulateOnlyVerticesBitmap(CObject3D* obj, int resolution) {
  return obj ? Grown<BitmapEdges>(obj, resolution) : nullptr;
}

CObject3D* ReModelizeObjectTriangulateOnlyVertices(CObject3D* obj, int resolution, const char* png) {
  if (!obj) return nullptr;
  CObject3D* result = Grown<HashEdges>(obj, resolution);
  if (png && result->nFaces > 0) {
    IMAGE_DATAS image = {};
    if (GenerateTextureFromVerticesColorImageDatas(result, &image) && image.data) {
      SAVE_PNG(png, &image, 2);
      FILE* f = fopen(png, "rb");
      if (f)
        fclose(f);
      else
        Logg("Point cloud texture not written", png);
      free(image.data);
    }
  }
  Attribs(result, obj);
  return result;
}

namespace {
int DefaultResolution() { return 140; }
}  // namespace

PointCloudResolutionFunction PointCloudResolutionHook = DefaultResolution;

int PointCloudResolution() { return PointCloudResolutionHook ? PointCloudResolutionHook() : 140; }
