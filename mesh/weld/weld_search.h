// The windowed vertex search shared by the welders: for each candidate vertex,
// the first earlier vertex within a window of the ordering that passes a test,
// found through a hash of grid cells instead of a scan of the whole window.
#pragma once

#include <math.h>    // Required for: sqrt(), floor()
#include <stddef.h>  // Required for: ptrdiff_t
#include <stdint.h>  // Required for: uint32_t

#include <vector>

#include "foundation/hugepages.h"
#include "mesh/booleans/workers.h"
#include "mesh/object/object3d.h"

namespace weld_search {

// The windowed search. Vertex i (a candidate) goes to the first earlier vertex k
// in [i - 2w, i - 1] that passes the variant's test; target[i] is the
// representative it merges into, -1 while it has none. Every test fails beyond
// the squared distance bound2, so the earlier vertices are kept in a hash of
// grid cells at least twice that distance wide: only the cells the ball about
// i reaches are searched, and the first passing k of each (its entries are in
// ascending order) competes for the smallest: the result is the one of a plain
// scan of the window.

// A cell's vertices in ascending order, from head to tail through next; head -2
// marks a free slot of the table.
struct Cell {
  int x, y, z;
  int head, tail;
};

// Open addressing on a power-of-two table kept at most half full: it grows with
// the number of cells filled, which is usually far below the vertex count.
class CellHash {
 public:
  // Empties the table, sized for about n cells.
  void Reset(size_t n) {
    size_t size = 64;
    while (size < n) size <<= 1;
    if (cells_.size() < size) cells_.resize(size);
    mask_ = size - 1;
    Clear();
  }

  // Empties the table, keeping its size.
  void Clear() {
    used_ = 0;
    for (size_t h = 0; h <= mask_; ++h) cells_[h].head = -2;
  }

  // The cell, or null when it was never filled.
  Cell* Find(int x, int y, int z) {
    for (size_t h = Hash(x, y, z);; h = (h + 1) & mask_) {
      Cell& c = cells_[h];
      if (c.head == -2) return nullptr;
      if (c.x == x && c.y == y && c.z == z) return &c;
    }
  }

  // The cell, made empty (head -1) when it was never filled. Pointers from
  // earlier calls are invalid afterwards.
  Cell* Make(int x, int y, int z) {
    if (2 * (used_ + 1) > mask_ + 1) Grow();
    for (size_t h = Hash(x, y, z);; h = (h + 1) & mask_) {
      Cell& c = cells_[h];
      if (c.head == -2) {
        c = Cell{x, y, z, -1, -1};
        ++used_;
        return &c;
      }
      if (c.x == x && c.y == y && c.z == z) return &c;
    }
  }

 private:
  size_t Hash(int x, int y, int z) const {
    uint32_t h = (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u ^ (uint32_t)z * 83492791u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h & mask_;
  }

  void Grow() {
    const size_t size = mask_ + 1;
    std::vector<Cell> old(cells_.begin(), cells_.begin() + (ptrdiff_t)size);
    if (cells_.size() < 2 * size) cells_.resize(2 * size);
    mask_ = 2 * size - 1;
    for (size_t h = 0; h <= mask_; ++h) cells_[h].head = -2;
    for (const Cell& c : old) {
      if (c.head == -2) continue;
      size_t h = Hash(c.x, c.y, c.z);
      while (cells_[h].head != -2) h = (h + 1) & mask_;
      cells_[h] = c;
    }
  }

  std::vector<Cell> cells_;
  size_t mask_ = 0, used_ = 0;
};

// Work arrays kept from call to call (one set per thread): fresh ones would
// have their pages cleared by the kernel on every weld of a large mesh.
struct SearchScratch {
  CellHash grid[2];
  HugeVector<int> next;
};
inline SearchScratch& Scratch() {
  thread_local SearchScratch scratch;
  return scratch;
}

// The width of a cell in reaches (see CellScale).
constexpr double kCellReaches = 8.0;

// The cell coordinates of p (scaled by inv) and the cells a search about it
// reaches on each axis; false for a point off the finite range, which passes
// no test and stays out of the grid.
inline bool Cells(const CVector& p, double inv, int c[3], int range[3][2]) {
  const double edge = 1.0 / kCellReaches, far = 1e9;
  double q[3] = {p.x * inv, p.y * inv, p.z * inv};
  if (!(q[0] - q[0] == 0 && q[1] - q[1] == 0 && q[2] - q[2] == 0)) return false;
  for (int a = 0; a < 3; ++a) {
    q[a] = q[a] < -far ? -far : q[a] > far ? far : q[a];
    c[a] = (int)floor(q[a]);
    // The neighbour cell on an axis is searched when the point lies within
    // reach of that side.
    const double f = q[a] - c[a];
    range[a][0] = f < edge ? c[a] - 1 : c[a];
    range[a][1] = f > 1.0 - edge ? c[a] + 1 : c[a];
  }
  return true;
}

// The lowest k below best (or any, best -1) of grid's cells in range, from
// lo on, for which pass(k) holds; best when there is none.
template <class Pass>
inline int FirstIn(CellHash& grid, const int range[3][2], long long lo, const HugeVector<int>& next, int best,
                   Pass& pass) {
  for (int x = range[0][0]; x <= range[0][1]; ++x)
    for (int y = range[1][0]; y <= range[1][1]; ++y)
      for (int z = range[2][0]; z <= range[2][1]; ++z) {
        Cell* cell = grid.Find(x, y, z);
        if (!cell) continue;
        while (cell->head >= 0 && cell->head < lo) cell->head = next[cell->head];
        for (int k = cell->head; k >= 0 && (best < 0 || k < best); k = next[k])
          if (pass(k)) {
            best = k;
            break;
          }
      }
  return best;
}

// Files vertex i (at cell c) at the end of its cell of grid.
inline void File(CellHash& grid, const int c[3], int i, HugeVector<int>& next) {
  Cell* cell = grid.Make(c[0], c[1], c[2]);
  next[i] = -1;
  if (cell->head < 0)
    cell->head = i;
  else
    next[cell->tail] = i;
  cell->tail = i;
}

// The cell scale of a search whose tests fail beyond the squared distance
// bound2: cells 8 reach wide; a ball of radius reach (with a margin for
// rounding) about a point meets at most two cells per axis, and a second one
// only from the outer eighths of a cell. Wider cells mean fewer lookups a
// vertex; narrower ones fewer entries to walk where vertices lie closer than
// a cell. Cell coordinates
// are clamped to +-1e9: far points share the border cells, where the window
// still bounds the walk, and neighbours across the border stay adjacent.
inline double CellScale(double bound2) { return 1.0 / (kCellReaches * (sqrt(bound2) * 1.01 + 1e-30)); }

template <class Admit, class Test, class Target>
inline void WindowSearch(CObject3D* o, int window, double bound2, bool repsOnly, Admit admit, Test test,
                         Target& target) {
  const int nv = o->nVertices;
  CVertex* V = o->Vertices;
  target.assign(nv, -1);
  const long long w = window < 0 ? 0 : window;
  if (!(bound2 > 0)) {
    // Nothing can pass; candidates are still visited for their marks.
    for (int i = 0; i < nv; ++i) admit(i);
    return;
  }
  const double inv = CellScale(bound2);
  // The vertices go into one table per span of 2w indices: the window of
  // vertex i lies in the spans of i and of the one before, so two tables small
  // enough to stay in the cache hold all it needs, and the entries of the older
  // one come before all of the newer one's.
  const long long span = 2 * w < nv ? 2 * w : nv;
  if (span <= 0) {
    for (int i = 0; i < nv; ++i) admit(i);
    return;
  }
  SearchScratch& s = Scratch();
  CellHash* older = &s.grid[0];
  CellHash* newer = &s.grid[1];
  // Room for a whole span of cells while that stays small (a sparse table
  // probes less); past it a quarter span, grown as cells fill.
  const size_t quarter = (size_t)span / 4, room = (size_t)span < 65536 ? (size_t)span : 65536;
  older->Reset(quarter > room ? quarter : room);
  newer->Reset(quarter > room ? quarter : room);
  long long spanEnd = span;
  HugeVector<int>& next = s.next;
  if (next.size() < (size_t)nv) next.resize(nv);
  auto pass = [&](int i) {
    return [&, i](int k) { return (!repsOnly || V[k].tag == 1) && test(i, k); };
  };
  for (int i = 0; i < nv; ++i) {
    if (i >= spanEnd) {
      CellHash* t = older;
      older = newer;
      newer = t;
      newer->Clear();
      spanEnd += span;
    }
    const bool candidate = admit(i);
    int c[3], range[3][2];
    if (!Cells(V[i].Stok, inv, c, range)) continue;
    if (candidate) {
      const long long lo = i - 2 * w;
      auto passes = pass(i);
      // The newer table only when the older one has no match.
      int best = FirstIn(*older, range, lo, next, -1, passes);
      if (best < 0) best = FirstIn(*newer, range, lo, next, -1, passes);
      if (best >= 0) {
        V[i].tag = 0;
        target[i] = target[best] < 0 ? best : target[best];
      }
    }
    File(*newer, c, i, next);
  }
}

// WindowSearch without representatives, its vertices in ranges on the running
// call's workers: each range files the window before it and its own vertices
// in a table of its own. admit and test are called from several threads and
// must only read; the merged candidates' tag is cleared after the ranges, as
// the search in turn leaves it. The same targets as WindowSearch with repsOnly
// false.
template <class Admit, class Test, class Target>
inline void WindowSearchRanges(CObject3D* o, int window, double bound2, Admit admit, Test test, Target& target) {
  const int nv = o->nVertices;
  const int parts = SharedWorkers();
  const long long w = window < 0 ? 0 : window;
  const long long lead = 2 * w;
  // Too few vertices a range for the window each one files again: in turn.
  if (!(bound2 > 0) || w <= 0 || parts <= 1 || (long long)nv < 8 * lead * parts || nv < 16384) {
    WindowSearch(o, window, bound2, false, admit, test, target);
    return;
  }
  CVertex* V = o->Vertices;
  target.assign(nv, -1);
  const double inv = CellScale(bound2);
  // Per candidate the first passing vertex of its window, resolved after.
  RunRanges(nv, parts, 4096, [&](int, int from, int to) {
    SearchScratch& s = Scratch();
    const long long first = from - lead > 0 ? from - lead : 0;
    const size_t count = (size_t)(to - first);
    s.grid[0].Reset(count / 4 > 1024 ? count / 4 : 1024);
    if (s.next.size() < (size_t)nv) s.next.resize(nv);
    int c[3], range[3][2];
    for (long long k = first; k < from; ++k)
      if (Cells(V[k].Stok, inv, c, range)) File(s.grid[0], c, (int)k, s.next);
    for (int i = from; i < to; ++i) {
      const bool candidate = admit(i);
      if (!Cells(V[i].Stok, inv, c, range)) continue;
      if (candidate) {
        auto passes = [&, i](int k) { return test(i, k); };
        target[i] = FirstIn(s.grid[0], range, i - lead, s.next, -1, passes);
      }
      File(s.grid[0], c, i, s.next);
    }
  });
  for (int i = 0; i < nv; ++i) {
    const int best = target[i];
    if (best < 0) continue;
    V[i].tag = 0;
    target[i] = target[best] < 0 ? best : target[best];
  }
}

}  // namespace weld_search
