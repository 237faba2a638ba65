// Entries filed by cell of a uniform grid, for the windowed searches of the
// snapping operations: the plain window scans they stand for give the results,
// the grid only narrows the candidates. Entries can move between cells.
#pragma once

#include <math.h>  // Required for: floor()

#include <vector>

#include "foundation/vector.h"
#include "mesh/weld/weld_search.h"  // Required for: weld_search::CellHash

namespace close_grid {

typedef weld_search::Cell Cell;

// A cell's entries are a doubly linked list from head; its tail field holds the
// count (negative in a cell never filled). Positions with a non-number
// coordinate stay out of the grid; far ones share the cells at +-1e9.
class CellLists {
 public:
  // Cells of the given side (positive and finite), entries 0 .. n - 1 unfiled.
  void Reset(double side, int n) {
    inv_ = 1.0 / side;
    hash_.Reset((size_t)n / 2 + 1);
    next_.assign((size_t)n, -1);
    prev_.assign((size_t)n, -1);
    key_.assign((size_t)n, Key{0, 0, 0, false});
  }

  // Files entry e at p, at the head of its cell.
  void File(int e, const CVector& p) {
    Key& k = key_[e];
    k.filed = At(p, k);
    if (!k.filed) return;
    Cell* c = hash_.Make(k.x, k.y, k.z);
    if (c->tail < 0) c->tail = 0;
    ++c->tail;
    next_[e] = c->head;
    prev_[e] = -1;
    if (c->head >= 0) prev_[c->head] = e;
    c->head = e;
  }

  void Drop(int e) {
    Key& k = key_[e];
    if (!k.filed) return;
    Cell* c = hash_.Find(k.x, k.y, k.z);
    if (prev_[e] >= 0)
      next_[prev_[e]] = next_[e];
    else
      c->head = next_[e];
    if (next_[e] >= 0) prev_[next_[e]] = prev_[e];
    --c->tail;
    k.filed = false;
  }

  void Move(int e, const CVector& p) {
    Drop(e);
    File(e, p);
  }

  // The filled cells that the box p +- r meets, into cells_; their entries are
  // counted into population. False when the box spans more than most cells or
  // holds more than most entries (the caller scans its window instead).
  bool Gather(const CVector& p, double r, long long most, long long& population) {
    cells_.clear();
    population = 0;
    int lo[3], hi[3];
    const double c[3] = {p.x, p.y, p.z};
    long long span = 1;
    for (int a = 0; a < 3; ++a) {
      if (!(c[a] == c[a])) return false;
      lo[a] = Index((c[a] - r) * inv_);
      hi[a] = Index((c[a] + r) * inv_);
      span *= (long long)hi[a] - lo[a] + 1;
      if (span > most) return false;
    }
    for (int x = lo[0]; x <= hi[0]; ++x)
      for (int y = lo[1]; y <= hi[1]; ++y)
        for (int z = lo[2]; z <= hi[2]; ++z) {
          Cell* cell = hash_.Find(x, y, z);
          if (!cell || cell->head < 0) continue;
          population += cell->tail;
          if (population > most) return false;
          cells_.push_back(cell);
        }
    return true;
  }

  // Every entry of the gathered cells (valid until the next File or Move).
  template <class Visit>
  void ForGathered(Visit visit) const {
    for (const Cell* cell : cells_)
      for (int e = cell->head; e >= 0; e = next_[e]) visit(e);
  }

 private:
  struct Key {
    int x, y, z;
    bool filed;
  };

  static int Index(double q) {
    const double far = 1e9;
    return (int)floor(q < -far ? -far : q > far ? far : q);
  }

  bool At(const CVector& p, Key& k) const {
    if (!(p.x == p.x && p.y == p.y && p.z == p.z)) return false;
    k.x = Index(p.x * inv_);
    k.y = Index(p.y * inv_);
    k.z = Index(p.z * inv_);
    return true;
  }

  double inv_ = 1.0;
  weld_search::CellHash hash_;
  std::vector<int> next_, prev_;
  std::vector<Key> key_;
  std::vector<Cell*> cells_;
};

}  // namespace close_grid
