// The windowed vertex search shared by the welders: for each candidate vertex,
// the first earlier vertex within a window of the ordering that passes a test,
// found through a hash of grid cells instead of a scan of the whole window.
#pragma once

#include <math.h>    // Required for: sqrt(), floor()
#include <stdint.h>  // Required for: uint32_t

#include <vector>

#include "mesh/object3d.h"

namespace weld_search {

// The windowed search. Vertex i (a candidate) goes to the first earlier vertex k
// in [i - 2w, i - 1] that passes the variant's test; target[i] is the
// representative it merges into, -1 while it has none. Every test fails beyond
// the squared distance bound2, so the earlier vertices are kept in a hash of
// grid cells at least twice that distance wide: only the cells the ball about
// i reaches are searched, and the first passing k of each (its entries are in
// ascending order) competes for the smallest. The result is the one of the
// plain scan, which remains for bounds too large for a grid.

struct Cell {
  int x, y, z;
  int head, tail;  // the cell's vertices in ascending order, through next
};

class CellHash {
 public:
  explicit CellHash(int n) {
    size_t size = 16;
    while (size < 2 * (size_t)n) size <<= 1;
    mask_ = size - 1;
    cells_.assign(size, Cell{0, 0, 0, -2, -2});
  }

  // The cell, or null when it was never filled.
  Cell* Find(int x, int y, int z) {
    for (size_t h = Hash(x, y, z);; h = (h + 1) & mask_) {
      Cell& c = cells_[h];
      if (c.head == -2) return nullptr;
      if (c.x == x && c.y == y && c.z == z) return &c;
    }
  }

  Cell* Make(int x, int y, int z) {
    for (size_t h = Hash(x, y, z);; h = (h + 1) & mask_) {
      Cell& c = cells_[h];
      if (c.head == -2) {
        c = Cell{x, y, z, -1, -1};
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

  std::vector<Cell> cells_;
  size_t mask_;
};

template <class Admit, class Test>
inline void WindowScan(CObject3D* o, long long w, bool repsOnly, Admit admit, Test test, std::vector<int>& target) {
  CVertex* V = o->Vertices;
  for (int i = 0; i < o->nVertices; ++i) {
    if (!admit(i)) continue;
    const long long lo = i - 2 * w;
    for (int k = lo > 0 ? (int)lo : 0; k < i; ++k) {
      if (repsOnly && V[k].tag != 1) continue;
      if (test(i, k)) {
        V[i].tag = 0;
        target[i] = target[k] < 0 ? k : target[k];
        break;
      }
    }
  }
}

template <class Admit, class Test>
inline void WindowSearch(CObject3D* o, int window, double bound2, bool repsOnly, Admit admit, Test test,
                  std::vector<int>& target) {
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
  // about a point meets at most two cells per axis.
  const double reach = sqrt(bound2) * 1.01 + 1e-30;
  const double inv = 1.0 / (4.0 * reach), edge = 0.25;
  std::vector<int> cx(nv), cy(nv), cz(nv);
  std::vector<unsigned char> placed(nv);
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    const double q[3] = {p.x * inv, p.y * inv, p.z * inv};
    // A vertex off the finite range passes no test and stays out of the grid.
    if (!(q[0] - q[0] == 0 && q[1] - q[1] == 0 && q[2] - q[2] == 0)) continue;
    for (double v : q)
      if (v < -1e9 || v > 1e9) return WindowScan(o, w, repsOnly, admit, test, target);
    cx[i] = (int)floor(q[0]), cy[i] = (int)floor(q[1]), cz[i] = (int)floor(q[2]);
    placed[i] = 1;
  }

  CellHash grid(nv);
  std::vector<int> next(nv, -1);
  for (int i = 0; i < nv; ++i) {
    if (admit(i) && placed[i]) {
      const long long lo = i - 2 * w;
      const CVector& p = V[i].Stok;
      // The neighbour cell on an axis is searched when the point lies within
      // reach of that side.
      int range[3][2];
      const int c[3] = {cx[i], cy[i], cz[i]};
      const double q[3] = {p.x * inv, p.y * inv, p.z * inv};
      for (int a = 0; a < 3; ++a) {
        const double f = q[a] - c[a];
        range[a][0] = f < edge ? c[a] - 1 : c[a];
        range[a][1] = f > 1.0 - edge ? c[a] + 1 : c[a];
      }
      int best = -1;
      for (int x = range[0][0]; x <= range[0][1]; ++x)
        for (int y = range[1][0]; y <= range[1][1]; ++y)
          for (int z = range[2][0]; z <= range[2][1]; ++z) {
            Cell* cell = grid.Find(x, y, z);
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
      if (best >= 0) {
        V[i].tag = 0;
        target[i] = target[best] < 0 ? best : target[best];
      }
    }
    if (placed[i]) {
      Cell* cell = grid.Make(cx[i], cy[i], cz[i]);
      if (cell->head < 0) cell->head = i;
      else next[cell->tail] = i;
      cell->tail = i;
    }
  }
}

}  // namespace weld_search
