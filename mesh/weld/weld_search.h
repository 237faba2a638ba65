// The windowed vertex search shared by the welders: for each candidate vertex,
// the first earlier vertex within a window of the ordering that passes a test,
// found through a hash of grid cells instead of a scan of the whole window.
#pragma once

#include <math.h>    // Required for: sqrt(), floor()
#include <stddef.h>  // Required for: ptrdiff_t
#include <stdint.h>  // Required for: uint32_t

#include <vector>

#include "foundation/hugepages.h"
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
  // Cells 4 reach wide; a ball of radius reach (with a margin for rounding)
  // about a point meets at most two cells per axis. Cell coordinates are
  // clamped to +-1e9: far points share the border cells, where the window
  // still bounds the walk, and neighbours across the border stay adjacent.
  const double reach = sqrt(bound2) * 1.01 + 1e-30;
  const double inv = 1.0 / (4.0 * reach), edge = 0.25, far = 1e9;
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
  for (int i = 0; i < nv; ++i) {
    if (i >= spanEnd) {
      CellHash* t = older;
      older = newer;
      newer = t;
      newer->Clear();
      spanEnd += span;
    }
    const bool candidate = admit(i);
    const CVector& p = V[i].Stok;
    double q[3] = {p.x * inv, p.y * inv, p.z * inv};
    // A vertex off the finite range passes no test and stays out of the grid.
    if (!(q[0] - q[0] == 0 && q[1] - q[1] == 0 && q[2] - q[2] == 0)) continue;
    int c[3];
    for (int a = 0; a < 3; ++a) {
      q[a] = q[a] < -far ? -far : q[a] > far ? far : q[a];
      c[a] = (int)floor(q[a]);
    }
    if (candidate) {
      const long long lo = i - 2 * w;
      // The neighbour cell on an axis is searched when the point lies within
      // reach of that side.
      int range[3][2];
      for (int a = 0; a < 3; ++a) {
        const double f = q[a] - c[a];
        range[a][0] = f < edge ? c[a] - 1 : c[a];
        range[a][1] = f > 1.0 - edge ? c[a] + 1 : c[a];
      }
      int best = -1;
      // The newer table only when the older one has no match.
      for (CellHash* grid : {older, newer}) {
        for (int x = range[0][0]; x <= range[0][1]; ++x)
          for (int y = range[1][0]; y <= range[1][1]; ++y)
            for (int z = range[2][0]; z <= range[2][1]; ++z) {
              Cell* cell = grid->Find(x, y, z);
              if (!cell) continue;
              while (cell->head >= 0 && cell->head < lo) cell->head = next[cell->head];
              for (int k = cell->head; k >= 0 && (best < 0 || k < best); k = next[k]) {
                if (repsOnly && V[k].tag != 1) continue;
                if (test(i, k)) {
                  best = k;
                  break;
                }
              }
            }
        if (best >= 0) break;
      }
      if (best >= 0) {
        V[i].tag = 0;
        target[i] = target[best] < 0 ? best : target[best];
      }
    }
    Cell* cell = newer->Make(c[0], c[1], c[2]);
    next[i] = -1;
    if (cell->head < 0) cell->head = i;
    else next[cell->tail] = i;
    cell->tail = i;
  }
}

}  // namespace weld_search
