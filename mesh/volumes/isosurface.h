// The iso-surface sweep: a grid of cubic cells, five tetrahedra a cell with
// their orientation mirrored from cell to cell, vertices placed on the level by
// the field's own placement and shared through a backward search bounded by the
// column start and the z-layer tags (through buckets of nearby vertices).
// Samples are kept per 8 x 8 x 8 block of grid points (z fastest, as the cells
// are swept), and the vertex, face and tag arrays grow as they fill. A field
// may replace the samples, the sharing rule and add a per-column call (see
// IsoSurfaceSweep).
#pragma once

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/vector.h"     // Required for: CVector, SMALLF
#include "mesh/object/object3d.h"  // Required for: CVertex, CFace (what the result costs)

class CVertexBuffer;

// Fills (release 0) or releases and deletes (release 1) the drawable copy of an
// iso-surface mesh: format 0x88D with normals, 0x87 without, one vertex per mesh
// vertex, three indices per face. *vb is made on the first fill and null after a
// release. The rendering interface installs it; unset, no buffer is made.
typedef void (*IsoSurfaceBufferFunction)(CVertexBuffer** vb, const CObject3D* mesh, int normals, int release);
extern IsoSurfaceBufferFunction IsoSurfaceBufferHook;

// A field value fit for placement: NaN and infinities become -FLT_MAX or
// +FLT_MAX (NaN counts as below any level).
inline float IsoClampValue(float v) {
  if (v != v) return -FLT_MAX;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return v;
}

// The five tetrahedra of a cell: the main call, then the three corner calls.
inline const int (&IsoTetrahedra())[5][4][4] {
  static const int t[5][4][4] = {
      {{4, 1, 7, 2}, {1, 7, 4, 2}, {7, 2, 4, 1}, {2, 4, 7, 1}},
      {{0, 1, 4, 2}, {1, 4, 0, 2}, {4, 2, 0, 1}, {2, 0, 4, 1}},
      {{5, 7, 4, 1}, {7, 4, 5, 1}, {4, 1, 5, 7}, {1, 5, 4, 7}},
      {{3, 1, 2, 7}, {1, 2, 3, 7}, {2, 7, 3, 1}, {7, 3, 2, 1}},
      {{6, 2, 4, 7}, {2, 4, 6, 7}, {4, 7, 6, 2}, {7, 6, 4, 2}},
  };
  return t;
}

// What the five tetrahedra of a cell emit, by the cell's corners above the
// level (bit c for corner c) and its parity: per call that emits, the edges it
// asks for (corner pairs, in the order asked) and its triangles (indices into
// those edges, already wound).
struct IsoCellOp {
  uint8_t group;   // the tetrahedron, 0 .. 4
  uint8_t edges, triangles;
  uint8_t e[4][2];
  uint8_t t[2][3];
};
struct IsoCellOps {
  std::vector<IsoCellOp> ops;
  int first[513];  // ops of case i: first[i] .. first[i + 1] - 1; case = mask * 2 + parity
};
inline const IsoCellOps& IsoCellTable() {
  static const IsoCellOps table = [] {
    IsoCellOps o;
    const auto& t = IsoTetrahedra();
    for (int m = 0; m < 512; ++m) {
      o.first[m] = (int)o.ops.size();
      const int mask = m >> 1, parity = m & 1;
      auto above = [mask](int c) { return ((mask >> c) & 1) != 0; };
      auto crosses = [&](int p, int q) { return above(p) != above(q); };
      // A corner on the level counts as below; the winding flag is always 1.
      auto forward = [&](int k) { return (parity == 1) != !above(k); };
      auto tri = [&](int g, int k, int a, int b, int c) {
        IsoCellOp op{(uint8_t)g, 3, 1, {{(uint8_t)k, (uint8_t)a}, {(uint8_t)k, (uint8_t)b}, {(uint8_t)k, (uint8_t)c}, {0, 0}},
                     {{0, 1, 2}, {0, 0, 0}}};
        if (!forward(k)) op.t[0][1] = 2, op.t[0][2] = 1;
        o.ops.push_back(op);
      };
      for (int h = 0; h < 5; ++h) {
        const int a = t[h][0][0], b = t[h][0][1], c = t[h][0][2], d = t[h][0][3];
        const bool ab = crosses(a, b), ac = crosses(a, c), ad = crosses(a, d);
        const int n = ab + ac + ad;
        if (n == 3) {
          tri(h, a, b, c, d);
        } else if (n == 2) {
          int k, p, q;
          if (!ad) k = d, p = b, q = c;
          else if (!ab) k = b, p = c, q = d;
          else k = c, p = d, q = b;
          // The quad loop (a, p), (a, q), (q, k), (k, p), split along its first diagonal.
          IsoCellOp op{(uint8_t)h, 4, 2,
                       {{(uint8_t)a, (uint8_t)p}, {(uint8_t)a, (uint8_t)q}, {(uint8_t)q, (uint8_t)k}, {(uint8_t)k, (uint8_t)p}},
                       {{0, 1, 2}, {0, 2, 3}}};
          if (!forward(k)) op.t[0][1] = 2, op.t[0][2] = 1, op.t[1][1] = 3, op.t[1][2] = 2;
          o.ops.push_back(op);
        }
        for (int e = 1; e < 4; ++e) {
          const int k = t[h][e][0], x = t[h][e][1], y = t[h][e][2], z = t[h][e][3];
          if (crosses(k, x) && crosses(k, y) && crosses(k, z)) tri(h, k, x, y, z);
        }
      }
    }
    o.first[512] = (int)o.ops.size();
    return o;
  }();
  return table;
}

// The most a run may hold (samples, vertices, faces, tags, rows, and the mesh
// made from them).
constexpr int64_t ISOSURFACE_MAX_BYTES = int64_t(1) << 30;
// What a vertex and a face cost: their working arrays (twice, as they grow),
// the sharing links and table, and the result mesh's vertex or face.
constexpr int64_t ISOSURFACE_VERTEX_BYTES = 2 * (12 + 2 + 4) + 16 + (int64_t)sizeof(CVertex);
constexpr int64_t ISOSURFACE_FACE_BYTES = 2 * 12 + (int64_t)sizeof(CFace);
// What a crossing wanted on the first run of a field that places in batches
// costs (its id, and the field's record, placement and table share), and a
// cell that crosses on that run.
constexpr int64_t ISOSURFACE_WANT_BYTES = 64;
constexpr int64_t ISOSURFACE_CROSSING_CELL_BYTES = 12;
// Points a field's Values takes at once.
constexpr int ISOSURFACE_VALUES_BATCH = 8;

// Which of the optional members a field has.
template <class F, class = void>
struct IsoFieldCorner : std::false_type {};
template <class F>
struct IsoFieldCorner<F, std::void_t<decltype(std::declval<F&>().Corner(0, 0, 0, std::declval<const CVector&>()))>>
    : std::true_type {};
template <class F, class = void>
struct IsoFieldWindow : std::false_type {};
template <class F>
struct IsoFieldWindow<F, std::void_t<decltype(std::declval<F&>().Window())>> : std::true_type {};
template <class F, class = void>
struct IsoFieldExact : std::false_type {};
template <class F>
struct IsoFieldExact<F, std::void_t<decltype(std::declval<F&>().ExactSharing())>> : std::true_type {};
template <class F, class = void>
struct IsoFieldValues : std::false_type {};
template <class F>
struct IsoFieldValues<F, std::void_t<decltype(std::declval<F&>().Values(std::declval<const CVector*>(), 0,
                                                                        std::declval<float*>()))>>
    : std::true_type {};
template <class F, class = void>
struct IsoFieldWanted : std::false_type {};
template <class F>
struct IsoFieldWanted<F, std::void_t<decltype(std::declval<F&>().Want(std::declval<const CVector&>(), 0.0f,
                                                                       std::declval<const CVector&>(), 0.0f)),
                                     decltype(std::declval<F&>().PlaceWanted()),
                                     decltype(std::declval<F&>().Placed(0))>> : std::true_type {};
template <class F, class = void>
struct IsoFieldGridPoint : std::false_type {};
template <class F>
struct IsoFieldGridPoint<F, std::void_t<decltype(std::declval<F&>().GridPoint(0, 0, 0, std::declval<float*>()))>>
    : std::true_type {};
template <class F, class = void>
struct IsoFieldSymmetric : std::false_type {};
template <class F>
struct IsoFieldSymmetric<F, std::void_t<decltype(std::declval<F&>().SymmetricPlace())>> : std::true_type {};
template <class F, class = void>
struct IsoFieldColumn : std::false_type {};
template <class F>
struct IsoFieldColumn<F, std::void_t<decltype(std::declval<F&>().Column(0))>> : std::true_type {};

// Newest vertex index per bucket key: open addressing over a power-of-two
// table (keys never have the top bit set, so all ones marks a free slot).
class IsoBucketHeads {
 public:
  void Clear() {
    keys_.assign(64, ~uint64_t(0));
    heads_.assign(64, -1);
    used_ = 0;
  }
  // The newest index of the bucket, -1 when it holds none.
  int Find(uint64_t key) const {
    if (keys_.empty()) return -1;
    const size_t mask = keys_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      if (keys_[i] == key) return heads_[i];
      if (keys_[i] == ~uint64_t(0)) return -1;
    }
  }
  // Makes n the bucket's newest index; returns the previous newest (-1 none).
  int Put(uint64_t key, int n) {
    if (keys_.empty()) Clear();
    if (2 * (used_ + 1) > keys_.size()) Grow();
    const size_t mask = keys_.size() - 1;
    size_t i = Hash(key) & mask;
    while (keys_[i] != key && keys_[i] != ~uint64_t(0)) i = (i + 1) & mask;
    if (keys_[i] != key) {
      keys_[i] = key;
      heads_[i] = -1;
      ++used_;
    }
    const int before = heads_[i];
    heads_[i] = n;
    return before;
  }
  // Buckets held.
  size_t Used() const { return used_; }

 private:
  std::vector<uint64_t> keys_;
  std::vector<int> heads_;
  size_t used_ = 0;

  static size_t Hash(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return (size_t)k;
  }
  void Grow() {
    std::vector<uint64_t> keys(keys_.size() * 2, ~uint64_t(0));
    std::vector<int> heads(keys.size(), -1);
    const size_t mask = keys.size() - 1;
    for (size_t j = 0; j < keys_.size(); ++j) {
      if (keys_[j] == ~uint64_t(0)) continue;
      size_t i = Hash(keys_[j]) & mask;
      while (keys[i] != ~uint64_t(0)) i = (i + 1) & mask;
      keys[i] = keys_[j];
      heads[i] = heads_[j];
    }
    keys_.swap(keys);
    heads_.swap(heads);
  }
};

// One polygonisation. Field gives:
//   float Value(const CVector& p)  the field at p (already clamped or not),
//   CVector Place(const CVector& P, float vP, const CVector& Q, float vQ, float iso)
//                                  the vertex between two corners that cross.
// and may give (each one absent keeps the behaviour above):
//   void Values(const CVector* p, int n, float* out)
//                                  Value of each of n points (n at most
//                                  ISOSURFACE_VALUES_BATCH), the same values;
//   float Corner(int i, int j, int k, const CVector& p)
//                                  the value of every corner of every cell, at
//                                  grid point (i, j, k) of position p: nothing
//                                  is sampled and every cell of the grid is
//                                  visited, with no activation;
//   bool GridPoint(int i, int j, int k, float* v)
//                                  Value at grid point (i, j, k) read directly
//                                  (the same value), false where it cannot be;
//   void SymmetricPlace()          Place of two corners strictly on both sides
//                                  of the level depends only on the grid
//                                  edge: each edge is placed once, and the
//                                  cells sharing it take that placement;
//   int Window()                   read as each x column begins: a new vertex
//                                  reuses the oldest of the last Window()
//                                  vertices within SMALLF, whatever their layer;
//   void Column(int x)             called as each x column begins (0 .. nx - 1);
//   int Want(const CVector& P, float vP, const CVector& Q, float vQ)
//   void PlaceWanted()
//   CVector Placed(int id)         placements made in batches: the sweep first
//                                  runs without output, telling Want every
//                                  crossing that Place would be asked for (the
//                                  same arguments; Want gives it an id), then
//                                  calls PlaceWanted, then runs again taking
//                                  each crossing from Placed(its id);
//   void ExactSharing()            a new vertex reuses only a vertex at its very
//                                  place (the one of the same grid edge, made by
//                                  another cell, or a corner on the level), from
//                                  anywhere in the sweep: every grid edge's
//                                  crossing is one vertex, and the mesh closes
//                                  edge for edge.
// Use: Begin, Activate for every seed point, Evaluate, Sweep; then read
// vertices and faces (with Corner: Begin, Sweep).
template <class Field>
class IsoSurfaceSweep {
  static constexpr bool kCorner = IsoFieldCorner<Field>::value;
  static constexpr bool kWindow = IsoFieldWindow<Field>::value;
  static constexpr bool kColumn = IsoFieldColumn<Field>::value;
  static constexpr bool kValues = IsoFieldValues<Field>::value;
  static constexpr bool kExact = IsoFieldExact<Field>::value;
  static constexpr bool kWanted = IsoFieldWanted<Field>::value;
  static constexpr bool kGridPoint = IsoFieldGridPoint<Field>::value;
  static constexpr bool kSymmetric = IsoFieldSymmetric<Field>::value && !IsoFieldWanted<Field>::value;

 public:
  std::vector<CVector> vertices;
  std::vector<int> faces;  // three vertex indices a triangle
  std::vector<int16_t> tags;
  int64_t cells = 0;

  // Grid of cells mn..mx (inclusive minima, exclusive maxima) at cell size cs.
  // The cell count is 64-bit: only the blocks of samples held cost room, and
  // a grid of many blocks files them in a table. False when the run would
  // pass ISOSURFACE_MAX_BYTES, or, for a field that gives every corner (all
  // cells visited), count more than INT32_MAX cells.
  bool Begin(const int mn[3], const int mx[3], float cs) {
    cs_ = cs;
    for (int a = 0; a < 3; ++a) {
      mn_[a] = mn[a];
      n_[a] = mx[a] - mn[a];
      if (n_[a] < 0) n_[a] = 0;
      nb_[a] = (n_[a] + 1 + 7) >> 3;
    }
    dir_.clear();
    table_.clear();
    last_lo_[0] = 1, last_hi_[0] = 0;  // no box marked yet
    // Counts past 2^62 cannot be held; a field that gives every corner has
    // every cell visited, and is held to what an int counts.
    cells = 0;
    if ((double)n_[0] * n_[1] * n_[2] > (kCorner ? (double)INT32_MAX : 4e18)) return false;
    cells = int64_t(n_[0]) * n_[1] * n_[2];
    // No cell reads a sample.
    if (cells == 0) return true;
    const int64_t dir = int64_t(nb_[0]) * nb_[1] * nb_[2];
    dense_ = dir <= kDenseBlocks;
    bytes_ = (dense_ ? dir * 4 : 0) + int64_t(n_[1] + 1) * 4;
    if (bytes_ > ISOSURFACE_MAX_BYTES) return false;
    if (dense_) dir_.assign((size_t)dir, -1);
    return true;
  }

  // Marks the grid points i-4 .. i+3 around the seed's cell along each axis
  // (clipped to 0 .. n-1) as active.
  bool Activate(const CVector& p) {
    const float c[3] = {p.x, p.y, p.z};
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      const float f = c[a] / cs_ - (float)mn_[a];
      // A seed far outside the grid activates nothing on that axis.
      if (!(f > -1e9f && f < 1e9f)) return true;
      const int i = (int)f;
      lo[a] = i - 4 < 0 ? 0 : i - 4;
      hi[a] = i + 3 > n_[a] - 1 ? n_[a] - 1 : i + 3;
      if (lo[a] > hi[a]) return true;
    }
    // Seeds close together (the points along a tube) often mark the same box.
    if (std::equal(lo, lo + 3, last_lo_) && std::equal(hi, hi + 3, last_hi_)) return true;
    for (int i = lo[0]; i <= hi[0]; ++i)
      for (int j = lo[1]; j <= hi[1]; ++j)
        // The z row in runs that stay within one block: one lookup a run.
        for (int k = lo[2]; k <= hi[2];) {
          const int end = std::min(hi[2], (k | 7));
          float* s = Slot(i, j, k);
          if (!s) return false;
          std::fill(s, s + (end - k + 1), 0.0f);
          k = end + 1;
        }
    std::copy(lo, lo + 3, last_lo_);
    std::copy(hi, hi + 3, last_hi_);
    return true;
  }

  // Marks every grid point 0 .. n of each axis as active (the far corners of
  // the last cells included). False past ISOSURFACE_MAX_BYTES.
  bool ActivateAll() {
    if (cells == 0) return true;
    const int64_t blocks = int64_t(nb_[0]) * nb_[1] * nb_[2];
    if (bytes_ + blocks * 512 * 4 > ISOSURFACE_MAX_BYTES) return false;
    pool_.reserve(pool_.size() + (size_t)blocks * 512);
    for (int bz = 0; bz < nb_[2]; ++bz)
      for (int by = 0; by < nb_[1]; ++by)
        for (int bx = 0; bx < nb_[0]; ++bx) {
          float* s = Slot(bx * 8, by * 8, bz * 8);
          if (!s) return false;
          for (int dx = 0; dx < 8; ++dx)
            for (int dy = 0; dy < 8; ++dy)
              for (int dz = 0; dz < 8; ++dz, ++s)
                if (bx * 8 + dx <= n_[0] && by * 8 + dy <= n_[1] && bz * 8 + dz <= n_[2]) *s = 0.0f;
        }
    return true;
  }

  // Every active point gets the field's value, clamped.
  void Evaluate(Field& f) {
    SortHeld();
    CVector at[ISOSURFACE_VALUES_BATCH];
    float* to[ISOSURFACE_VALUES_BATCH];
    float got[ISOSURFACE_VALUES_BATCH];
    int n = 0;
    auto flush = [&] {
      if constexpr (kValues) {
        f.Values(at, n, got);
        for (int q = 0; q < n; ++q) *to[q] = IsoClampValue(got[q]);
      }
      n = 0;
    };
    for (const Block& h : held_) {
      float* s = &pool_[(size_t)h.index * 512];
      for (int dx = 0; dx < 8; ++dx)
        for (int dy = 0; dy < 8; ++dy)
          for (int dz = 0; dz < 8; ++dz, ++s) {
            if (*s != 0.0f) continue;
            const int i = h.b[0] * 8 + dx + mn_[0], j = h.b[1] * 8 + dy + mn_[1], k = h.b[2] * 8 + dz + mn_[2];
            if constexpr (kGridPoint) {
              float v;
              if (f.GridPoint(i, j, k, &v)) {
                *s = IsoClampValue(v);
                continue;
              }
            }
            CVector p;
            p.Init((float)i * cs_, (float)j * cs_, (float)k * cs_);
            if constexpr (kValues) {
              at[n] = p, to[n] = s;
              if (++n == ISOSURFACE_VALUES_BATCH) flush();
            } else {
              *s = IsoClampValue(f.Value(p));
            }
          }
    }
    if (n) flush();
  }

  // Sample of the grid point at local indices; -1 for inactive ones.
  float Sample(int i, int j, int k) const {
    const int b = BlockAt(i >> 3, j >> 3, k >> 3);
    if (b < 0) return -1.0f;
    return pool_[(size_t)b * 512 + (((i & 7) * 8 + (j & 7)) * 8 + (k & 7))];
  }

  // The sweep: x outermost, then y, then z. Only cells that read a block
  // holding samples are visited (the others have every corner inactive, below
  // the level, and make nothing); a column's search start is the vertex count
  // at the start of column (x - 1, y), skipped columns included. False when
  // the arrays would pass ISOSURFACE_MAX_BYTES (the output is then emptied).
  bool Sweep(Field& f, float iso) {
    field_ = &f;
    iso_ = iso;
    smallf_ = SMALLF;
    bucket_ = smallf_ > 0 ? 8 * std::sqrt(smallf_) : 1.0f;
    heads_.Clear();
    prev_.clear();
    ok_ = true;
    if (cells == 0) return true;
    SortHeld();
    // Inactive samples lie above a level of -1 or less: every cell counts,
    // and a grid of more cells than an int counts is refused.
    const bool all = kCorner || !(iso_ > -1.0f);
    if (all && cells > int64_t(INT32_MAX)) {
      vertices.clear();
      faces.clear();
      tags.clear();
      return false;
    }
    // The (x, y) block pairs holding samples, sorted; per pair, the z blocks.
    std::unordered_map<uint64_t, std::vector<int>> zs;
    std::vector<std::pair<int, int>> xy;
    for (const Block& h : held_) {
      xy.push_back({h.b[0], h.b[1]});
      zs[Pair(h.b[0], h.b[1])].push_back(h.b[2]);
    }
    // Per held block, whether its samples lie below (1), above (2) or on both
    // sides (3) of the level; a block without samples lies below.
    std::vector<uint8_t> side(pool_.size() / 512, 3);
    if (!all)
      for (size_t b = 0; b < side.size(); ++b) {
        const float* v = &pool_[b * 512];
        uint8_t m = 0;
        for (int i = 0; i < 512; ++i) m |= v[i] > iso_ ? 2 : 1;
        side[b] = m;
      }
    auto side_of = [&](int bx, int by, int bz) -> uint8_t {
      if (bx >= nb_[0] || by >= nb_[1] || bz >= nb_[2]) return 1;
      const int b = BlockAt(bx, by, bz);
      return b < 0 ? 1 : side[(size_t)b];
    };
    std::sort(xy.begin(), xy.end());
    xy.erase(std::unique(xy.begin(), xy.end()), xy.end());
    // The y blocks held with x block bx, sorted.
    std::vector<int> ys_of;
    auto ys = [&](int bx) -> const std::vector<int>& {
      ys_of.clear();
      auto lo = std::lower_bound(xy.begin(), xy.end(), std::make_pair(bx, INT32_MIN));
      for (; lo != xy.end() && lo->first == bx; ++lo) ys_of.push_back(lo->second);
      return ys_of;
    };
    std::vector<int> xb;
    for (const auto& p : xy)
      if (xb.empty() || xb.back() != p.first) xb.push_back(p.first);
    // Vertex counts after the columns that made vertices, by sweep position.
    std::vector<std::pair<int64_t, int>> marks;
    auto start = [&](int64_t pos) {
      auto it = std::lower_bound(marks.begin(), marks.end(), std::make_pair(pos, INT32_MIN));
      return it == marks.begin() ? 0 : (it - 1)->second;
    };
    if constexpr (kSymmetric) {
      // Two x layers of edges, nine kinds of edge a grid point.
      const int64_t n = int64_t(2) * (n_[1] + 1) * (n_[2] + 1) * 9;
      const int64_t more = n * (int64_t)sizeof(PlacedEdge);
      reuse_.clear();
      if (bytes_ + more <= ISOSURFACE_MAX_BYTES) {
        bytes_ += more;
        reuse_.assign((size_t)n, PlacedEdge{{0, 0, 0}, INT32_MIN});
      }
    }
    std::vector<int> xl, yl, bl, zl;
    if (all) Range(0, n_[0], xl);
    else Cells(xb, n_[0], xl);
    auto pass = [&] {
    for (int lx : xl) {
      if (!ok_) break;
      if constexpr (kColumn) if (!wanting_) f.Column(lx);
      if constexpr (kWindow) window_ = f.Window();
      const int bx0 = lx >> 3, bx1 = (lx + 1) >> 3;
      if (all) Range(0, n_[1], yl);
      else {
        bl.clear();
        Merge(ys(bx0), bl);
        if (bx1 < nb_[0]) Merge(ys(bx1), bl);
        Cells(bl, n_[1], yl);
      }
      for (int ly : yl) {
        if (!ok_) break;
        search_ = lx == 0 ? 0 : start(int64_t(lx - 1) * n_[1] + ly);
        const int before = (int)vertices.size();
        const int by0 = ly >> 3, by1 = (ly + 1) >> 3;
        if (all) Range(0, n_[2], zl);
        else {
          bl.clear();
          for (int bx : {bx0, bx1})
            for (int by : {by0, by1}) {
              if (bx >= nb_[0] || by >= nb_[1]) continue;
              auto it = zs.find(Pair(bx, by));
              if (it != zs.end()) Merge(it->second, bl);
            }
          Cells(bl, n_[2], zl);
        }
        // A cell whose blocks all lie on one side has every corner there.
        int known = -1;  // the z block whose side is in layer
        uint8_t layer = 3;
        auto layer_of = [&](int bz) -> uint8_t {
          if (bz != known) {
            known = bz;
            layer = side_of(bx0, by0, bz) | side_of(bx1, by0, bz) | side_of(bx0, by1, bz) | side_of(bx1, by1, bz);
          }
          return layer;
        };
        for (int lz : zl) {
          if (!ok_) break;
          if (!all) {
            const int bz0 = lz >> 3, bz1 = (lz + 1) >> 3;
            uint8_t m = layer_of(bz0);
            if (bz1 != bz0) m |= layer_of(bz1);
            if (m != 3) continue;
          }
          Cell(lx + mn_[0], ly + mn_[1], lz + mn_[2]);
        }
        if ((int)vertices.size() != before) marks.push_back({int64_t(lx) * n_[1] + ly, (int)vertices.size()});
      }
    }
    };
    if constexpr (kWanted) {
      // The first run only gathers the crossings (it makes no vertex, face
      // or column call); the second starts from the same state, what the
      // first gathered counted in the run's bytes.
      wanting_ = true;
      wanted_.clear();
      crossing_.clear();
      pass();
      wanting_ = false;
      // What the first run gathered stays counted: it is held until the end.
      if (ok_) f.PlaceWanted();
      next_wanted_ = 0;
      if constexpr (kExact) {
        int most = -1;
        for (int id : wanted_) most = std::max(most, id);
        vertex_of_.assign((size_t)(most + 1), -1);
      }
      heads_.Clear();
      prev_.clear();
      marks.clear();
    }
    if constexpr (kWanted && kExact) {
      // Exact sharing reads no search start: only the cells that cross are
      // visited again, in the same order.
      for (size_t c = 0; c < crossing_.size() && ok_; c += 3) Cell(crossing_[c], crossing_[c + 1], crossing_[c + 2]);
      std::vector<int>().swap(crossing_);
      std::vector<int>().swap(vertex_of_);
    } else {
      pass();
    }
    if (!ok_) {
      vertices.clear();
      faces.clear();
      tags.clear();
    }
    return ok_;
  }

 private:
  Field* field_ = nullptr;
  float cs_ = 0, iso_ = 0, smallf_ = 0;
  int mn_[3] = {0, 0, 0}, n_[3] = {0, 0, 0}, nb_[3] = {0, 0, 0};
  // The box the last Activate marked.
  int last_lo_[3] = {1, 0, 0}, last_hi_[3] = {0, 0, 0};
  // The pool index of each block of grid points (-1: none): an array over
  // the grid's blocks, or, past kDenseBlocks of them, a table of those held.
  static constexpr int64_t kDenseBlocks = int64_t(1) << 22;
  std::vector<int> dir_;
  bool dense_ = true;
  struct BlockKeyHash {
    size_t operator()(uint64_t k) const {
      k ^= k >> 33;
      k *= 0xff51afd7ed558ccdULL;
      k ^= k >> 33;
      return (size_t)k;
    }
  };
  std::unordered_map<uint64_t, int, BlockKeyHash> table_;
  // The block's place in the grid's blocks, which Begin keeps below 2^62.
  uint64_t BlockKey(int bx, int by, int bz) const {
    return ((uint64_t)(uint32_t)bz * (uint64_t)nb_[1] + (uint32_t)by) * (uint64_t)nb_[0] + (uint32_t)bx;
  }
  int BlockAt(int bx, int by, int bz) const {
    if (dense_) return dir_[((size_t)bz * nb_[1] + by) * nb_[0] + bx];
    auto it = table_.find(BlockKey(bx, by, bz));
    return it == table_.end() ? -1 : it->second;
  }
  int& BlockRef(int bx, int by, int bz) {
    if (dense_) return dir_[((size_t)bz * nb_[1] + by) * nb_[0] + bx];
    return table_.emplace(BlockKey(bx, by, bz), -1).first->second;
  }
  float bucket_ = 1;
  // Vertices by bucket of side eight sharing distances: the newest vertex
  // of each bucket, and for every vertex the one before it in its bucket.
  IsoBucketHeads heads_;
  std::vector<int> prev_;
  std::vector<float> pool_;
  // The blocks holding samples: block coordinates and pool index.
  struct Block {
    int b[3];
    int index;
  };
  std::vector<Block> held_;
  bool sorted_ = true;
  int64_t bytes_ = 0;
  bool ok_ = true;
  bool wanting_ = false;  // the first run of a field that places in batches
  // The ids Want gave, in the order of the calls, and the next one to read.
  std::vector<int> wanted_;
  size_t next_wanted_ = 0;
  std::vector<int> crossing_;  // x, y, z of the cells of the first run that cross
  std::vector<int> vertex_of_;  // per wanted crossing, its vertex (-1 none yet)
  // Placements by grid edge (x layers by parity; the layer's x marks which
  // one an entry holds), and the current cell's local grid point and the
  // corners' offsets from it.
  struct PlacedEdge {
    CVector v;
    int x;
  };
  std::vector<PlacedEdge> reuse_;
  int cell_[3] = {0, 0, 0};
  int off_[8][3];
  int search_ = 0;
  int window_ = 0;
  int16_t tag_ = 0;
  int parity_ = 0;
  bool level_ = false;  // a corner of the cell lies on the level
  int edge_[8][8];
  CVector pos_[8];
  float val_[8];

  float* Slot(int i, int j, int k) {
    int& b = BlockRef(i >> 3, j >> 3, k >> 3);
    if (b < 0) {
      bytes_ += 512 * 4;
      if (bytes_ > ISOSURFACE_MAX_BYTES) return nullptr;
      b = (int)(pool_.size() / 512);
      pool_.resize(pool_.size() + 512, -1.0f);
      held_.push_back({{i >> 3, j >> 3, k >> 3}, b});
      sorted_ = false;
    }
    return &pool_[(size_t)b * 512 + (((i & 7) * 8 + (j & 7)) * 8 + (k & 7))];
  }

  // Held blocks in z, y, x order.
  void SortHeld() {
    if (sorted_) return;
    std::sort(held_.begin(), held_.end(), [](const Block& a, const Block& b) {
      if (a.b[2] != b.b[2]) return a.b[2] < b.b[2];
      if (a.b[1] != b.b[1]) return a.b[1] < b.b[1];
      return a.b[0] < b.b[0];
    });
    sorted_ = true;
  }

  static uint64_t Pair(int a, int b) { return (uint64_t)(uint32_t)a << 32 | (uint32_t)b; }

  static void Range(int lo, int hi, std::vector<int>& out) {
    out.clear();
    for (int i = lo; i < hi; ++i) out.push_back(i);
  }

  // Adds the sorted values of add to the sorted set out.
  static void Merge(const std::vector<int>& add, std::vector<int>& out) {
    std::vector<int> m;
    m.reserve(out.size() + add.size());
    std::set_union(out.begin(), out.end(), add.begin(), add.end(), std::back_inserter(m));
    out.swap(m);
  }

  // The cells 0 .. n-1 along an axis that read a block of the sorted list: a
  // cell i reads grid points i and i + 1, so blocks i >> 3 and (i + 1) >> 3.
  static void Cells(const std::vector<int>& blocks, int n, std::vector<int>& out) {
    out.clear();
    for (int b : blocks) {
      int lo = b * 8 - 1, hi = b * 8 + 7;
      if (lo < 0) lo = 0;
      if (hi > n - 1) hi = n - 1;
      if (!out.empty() && lo <= out.back()) lo = out.back() + 1;
      for (int i = lo; i <= hi; ++i) out.push_back(i);
    }
  }

  void Cell(int x, int y, int z) {
    tag_ = (int16_t)(z - mn_[2]);
    const int px = x & 1, py = y & 1, pz = z & 1;
    parity_ = (x ^ y ^ z) & 1;
    int above = 0, mask = 0;
    bool level = false;
    // A cell within one block reads its corners from that block alone.
    const float* block = nullptr;
    bool inside = false;
    if constexpr (!kCorner) {
      const int lx = x - mn_[0], ly = y - mn_[1], lz = z - mn_[2];
      if ((lx & 7) != 7 && (ly & 7) != 7 && (lz & 7) != 7) {
        inside = true;
        const int b = BlockAt(lx >> 3, ly >> 3, lz >> 3);
        if (b >= 0) block = &pool_[(size_t)b * 512 + (size_t)((((lx & 7) * 8 + (ly & 7)) * 8) + (lz & 7))];
      }
    }
    for (int c = 0; c < 8; ++c) {
      const int ox = ((c >> 2) & 1) ^ px, oy = ((c >> 1) & 1) ^ py, oz = (c & 1) ^ pz;
      const int gx = x + ox, gy = y + oy, gz = z + oz;
      if constexpr (kCorner) {
        pos_[c].Init((float)gx * cs_, (float)gy * cs_, (float)gz * cs_);
        val_[c] = field_->Corner(gx, gy, gz, pos_[c]);
      } else {
        val_[c] = inside ? (block ? block[ox * 64 + oy * 8 + oz] : -1.0f) : Sample(gx - mn_[0], gy - mn_[1], gz - mn_[2]);
      }
      if (val_[c] > iso_) ++above, mask |= 1 << c;
      if (val_[c] == iso_) level = true;
    }
    level_ = level;
    if (above < 1 || above > 7) return;
    if constexpr (kWanted && kExact)
      if (wanting_) {
        if (!Room(ISOSURFACE_CROSSING_CELL_BYTES)) return;
        crossing_.insert(crossing_.end(), {x, y, z});
      }
    for (int c = 0; c < 8; ++c) {
      const int ox = ((c >> 2) & 1) ^ px, oy = ((c >> 1) & 1) ^ py, oz = (c & 1) ^ pz;
      const int gx = x + ox, gy = y + oy, gz = z + oz;
      pos_[c].Init((float)gx * cs_, (float)gy * cs_, (float)gz * cs_);
      if constexpr (kSymmetric) off_[c][0] = ox, off_[c][1] = oy, off_[c][2] = oz;
    }
    if constexpr (kSymmetric) cell_[0] = x - mn_[0], cell_[1] = y - mn_[1], cell_[2] = z - mn_[2];
    for (auto& r : edge_)
      for (int& e : r) e = -1;
    const IsoCellOps& table = IsoCellTable();
    const int kase = mask * 2 + parity_;
    int group = -1;
    for (int i = table.first[kase]; i < table.first[kase + 1]; ++i) {
      const IsoCellOp& op = table.ops[(size_t)i];
      if (op.group != group) {
        if (!ok_) break;
        group = op.group;
      }
      int e[4];
      for (int j = 0; j < op.edges; ++j) e[j] = Edge(op.e[j][0], op.e[j][1]);
      for (int j = 0; j < op.triangles; ++j) Put(e[op.t[j][0]], e[op.t[j][1]], e[op.t[j][2]]);
    }
  }

  // The field's placement of the crossing between corners p and q: on the
  // second run of a field that places in batches, the next one wanted.
  CVector Placement(int p, int q) {
    if constexpr (kWanted) {
      if (next_wanted_ < wanted_.size()) return field_->Placed(wanted_[next_wanted_++]);
    }
    if constexpr (kSymmetric) {
      if (!reuse_.empty()) {
        PlacedEdge& e = reuse_[ReuseSlot(p, q)];
        const int x = cell_[0] + std::min(off_[p][0], off_[q][0]);
        if (e.x != x) e.v = field_->Place(pos_[p], val_[p], pos_[q], val_[q], iso_), e.x = x;
        return e.v;
      }
    }
    return field_->Place(pos_[p], val_[p], pos_[q], val_[q], iso_);
  }

  // The entry of the grid edge between corners p and q of the current cell:
  // its lowest grid point along each axis and its kind (along x, y or z, or a
  // diagonal of a face, rising or falling).
  size_t ReuseSlot(int p, int q) const {
    int lo[3], d[3], axes = 0;
    for (int a = 0; a < 3; ++a) {
      lo[a] = cell_[a] + std::min(off_[p][a], off_[q][a]);
      d[a] = off_[q][a] - off_[p][a];
      if (d[a]) ++axes;
    }
    int kind;
    if (axes == 1) {
      kind = d[0] ? 0 : d[1] ? 1 : 2;
    } else {
      const int face = !d[2] ? 0 : !d[1] ? 1 : 2;  // xy, xz or yz
      const int u = face == 2 ? d[1] : d[0], w = face == 0 ? d[1] : d[2];
      kind = 3 + 2 * face + (u != w);
    }
    return ((size_t)((lo[0] & 1) * (n_[1] + 1) + lo[1]) * (size_t)(n_[2] + 1) + (size_t)lo[2]) * 9 + (size_t)kind;
  }

  int Edge(int p, int q) {
    if (edge_[p][q] >= 0) return edge_[p][q];
    if constexpr (kWanted) {
      if (wanting_) {
        if (val_[p] != iso_ && val_[q] != iso_) {
          if (!Room(ISOSURFACE_WANT_BYTES)) return 0;
          wanted_.push_back(field_->Want(pos_[p], val_[p], pos_[q], val_[q]));
        }
        edge_[p][q] = edge_[q][p] = 0;
        return 0;
      }
    }
    int n;
    if (val_[p] == iso_) n = Share(pos_[p]);
    else if (val_[q] == iso_) n = Share(pos_[q]);
    else n = Crossed(p, q);
    edge_[p][q] = edge_[q][p] = n;
    return n;
  }

  // The vertex of the crossing between corners p and q. With exact sharing
  // vertices have distinct places, so a crossing wanted again is the vertex
  // it gave the first time.
  int Crossed(int p, int q) {
    if constexpr (kWanted && kExact) {
      if (next_wanted_ < wanted_.size()) {
        const int id = wanted_[next_wanted_++];
        int& k = vertex_of_[(size_t)id];
        if (k < 0) k = Share(field_->Placed(id));
        return k;
      }
    }
    return Share(Placement(p, q));
  }

  // The most recent vertex within SMALLF of v on this or the previous z layer,
  // from the column's search start on; else v appended.
  // The vertices are also kept in buckets of side eight sharing distances,
  // newest first: the most recent match lies in v's bucket or in one of the
  // neighbours v lies near, so the answer is the one of the backward search.
  int Share(const CVector& v) {
    int64_t q[3];
    bool near[3][2];  // the buckets below and above along each axis may hold a match
    Bucket(v, q, near);
    if constexpr (kWindow) return ShareWindow(v, q, near);
    if constexpr (kExact) return ShareExact(v, q);
    // The search never reaches below the search start, which only grows:
    // once the table holds mostly older vertices it is made again from the
    // later ones (the same chains from the search start on, in a table that
    // stays small).
    if (heads_.Used() > 2 * (vertices.size() - (size_t)search_) + 4096) Keep(search_);
    int best = -1;
    NearBuckets(q, near, [&](int head) {
      for (int i = head; i >= search_ && i > best; i = prev_[(size_t)i]) {
        const int16_t d = (int16_t)(tag_ - tags[(size_t)i]);
        if (d != 0 && d != 1) continue;
        if (Close(vertices[(size_t)i], v)) {
          best = i;
          break;
        }
      }
    });
    if (best >= 0) return best;
    if (!Room(ISOSURFACE_VERTEX_BYTES)) return 0;
    vertices.push_back(v);
    tags.push_back(tag_);
    const int n = (int)vertices.size() - 1;
    prev_.push_back(heads_.Put(BucketKey(q[0], q[1], q[2]), n));
    return n;
  }

  // The sharing table of the vertices from first on (the earlier ones end
  // their buckets' chains).
  void Keep(int first) {
    heads_.Clear();
    int64_t q[3];
    bool near[3][2];
    for (size_t i = (size_t)first; i < vertices.size(); ++i) {
      Bucket(vertices[i], q, near);
      prev_[i] = heads_.Put(BucketKey(q[0], q[1], q[2]), (int)i);
    }
  }

  // The vertex at v's very place, from anywhere in the sweep; else v
  // appended. Such a vertex lies in v's own bucket.
  int ShareExact(const CVector& v, const int64_t q[3]) {
    const uint64_t key = BucketKey(q[0], q[1], q[2]);
    for (int i = heads_.Find(key); i >= 0; i = prev_[(size_t)i]) {
      const CVector& w = vertices[(size_t)i];
      if (w.x == v.x && w.y == v.y && w.z == v.z) return i;
    }
    if (!Room(ISOSURFACE_VERTEX_BYTES)) return 0;
    vertices.push_back(v);
    tags.push_back(tag_);
    const int n = (int)vertices.size() - 1;
    prev_.push_back(heads_.Put(key, n));
    return n;
  }

  // The oldest of the last window_ vertices within SMALLF of v; else v
  // appended. A bucket lists its vertices newest first: the whole of it down
  // to the window's start is searched for its oldest match.
  int ShareWindow(const CVector& v, const int64_t q[3], const bool near[3][2]) {
    const int n = (int)vertices.size();
    const int lo = window_ <= 0 ? n : window_ >= n ? 0 : n - window_;
    int best = -1;
    NearBuckets(q, near, [&](int head) {
      for (int i = head; i >= lo; i = prev_[(size_t)i])
        if (Close(vertices[(size_t)i], v) && (best < 0 || i < best)) best = i;
    });
    if (best >= 0) return best;
    if (!Room(ISOSURFACE_VERTEX_BYTES)) return 0;
    vertices.push_back(v);
    prev_.push_back(heads_.Put(BucketKey(q[0], q[1], q[2]), n));
    return n;
  }

  // Calls visit with the newest vertex (or -1) of v's bucket q and of each
  // neighbour that near allows.
  template <class Visit>
  void NearBuckets(const int64_t q[3], const bool near[3][2], Visit visit) const {
    for (int64_t dz = -1; dz <= 1; ++dz) {
      if (dz && !near[2][dz > 0]) continue;
      for (int64_t dy = -1; dy <= 1; ++dy) {
        if (dy && !near[1][dy > 0]) continue;
        for (int64_t dx = -1; dx <= 1; ++dx)
          if (!dx || near[0][dx > 0]) visit(heads_.Find(BucketKey(q[0] + dx, q[1] + dy, q[2] + dz)));
      }
    }
  }

  // Within the sharing distance.
  bool Close(const CVector& w, const CVector& v) const {
    const float ex = w.x - v.x, ey = w.y - v.y, ez = w.z - v.z;
    return ex * ex + ey * ey + ez * ez < smallf_;
  }

  // The bucket of v, and per axis whether a point within the sharing distance
  // (an eighth of a bucket) may lie in the bucket below or above: only when v
  // lies that near its side, with a margin for rounding. Clamped and
  // non-finite coordinates look both ways.
  void Bucket(const CVector& v, int64_t q[3], bool near[3][2]) const {
    const float c[3] = {v.x, v.y, v.z};
    for (int a = 0; a < 3; ++a) {
      const float t = c[a] / bucket_;
      const float f = std::floor(t);
      q[a] = f > 1e6f ? 1000000 : f < -1e6f ? -1000000 : f == f ? (int64_t)f : 0;
      const float r = t - f;
      const bool exact = f > -1e5f && f < 1e5f && r >= 0 && r < 1;
      near[a][0] = !exact || r < 0.15f;
      near[a][1] = !exact || r > 0.85f;
    }
  }

  static uint64_t BucketKey(int64_t x, int64_t y, int64_t z) {
    const uint64_t m = (uint64_t(1) << 21) - 1;
    return ((uint64_t)(x + (1 << 20)) & m) | (((uint64_t)(y + (1 << 20)) & m) << 21) |
           (((uint64_t)(z + (1 << 20)) & m) << 42);
  }

  bool Room(int64_t more) {
    bytes_ += more;
    if (bytes_ > ISOSURFACE_MAX_BYTES) ok_ = false;
    return ok_;
  }

  // Appends a triangle; through a corner on the level some triangles close up
  // to a point or a line, and are dropped.
  void Put(int a, int b, int c) {
    if (wanting_) return;
    if (level_ && (a == b || b == c || c == a)) return;
    if (!ok_ || !Room(ISOSURFACE_FACE_BYTES)) return;
    faces.insert(faces.end(), {a, b, c});
  }
};
