// Vertices of an object bucketed by position, for the searches of points
// within a distance of one another (border selections and bridges).
#pragma once

#include <math.h>    // Required for: floor(), isfinite()
#include <stdint.h>  // Required for: int64_t

#include <algorithm>  // Required for: std::sort(), std::lower_bound()
#include <vector>

#include "mesh/object/object3d.h"

namespace borders {

inline bool Finite(const CVector& p) { return isfinite(p.x) && isfinite(p.y) && isfinite(p.z); }

// Vertices bucketed by position in cubes of twice the reach, so that those
// within reach of a point lie in at most two cells an axis. A reach too large
// for cells puts every vertex in one. Vertices off the finite range are left
// out: they are within no distance of anything.
class VertexGrid {
 public:
  VertexGrid(const CObject3D* o, float reach, bool onlySelected) : reach_(reach), cell_(2.0 * reach) {
    single_ = !(cell_ > 0) || !isfinite(cell_) || cell_ > 1e30;
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector& p = o->Vertices[i].Stok;
      if ((onlySelected && !o->Vertices[i].tag2) || !Finite(p)) continue;
      items_.push_back(single_ ? Item{{0, 0, 0}, i} : Item{{Cell(p.x), Cell(p.y), Cell(p.z)}, i});
    }
    std::sort(items_.begin(), items_.end());
  }

  // Calls visit(i) for every bucketed vertex within reach of q on each axis
  // (and some farther ones).
  template <typename F>
  void Near(const CVector& q, F visit) const {
    if (items_.empty() || !Finite(q)) return;
    if (single_) {
      for (const Item& it : items_) visit(it.vertex);
      return;
    }
    const int64_t x0 = Cell(q.x - reach_), x1 = Cell(q.x + reach_);
    const int64_t y0 = Cell(q.y - reach_), y1 = Cell(q.y + reach_);
    const int64_t z0 = Cell(q.z - reach_), z1 = Cell(q.z + reach_);
    for (int64_t x = x0; x <= x1; ++x)
      for (int64_t y = y0; y <= y1; ++y)
        for (int64_t z = z0; z <= z1; ++z) {
          auto it = std::lower_bound(items_.begin(), items_.end(), Item{{x, y, z}, -1});
          for (; it != items_.end() && it->cell[0] == x && it->cell[1] == y && it->cell[2] == z; ++it)
            visit(it->vertex);
        }
  }

 private:
  struct Item {
    int64_t cell[3];
    int vertex;
    bool operator<(const Item& o) const {
      for (int a = 0; a < 3; ++a)
        if (cell[a] != o.cell[a]) return cell[a] < o.cell[a];
      return vertex < o.vertex;
    }
  };
  // Monotonic in x; far coordinates share the end cells.
  int64_t Cell(double x) const {
    double c = floor(x / cell_);
    if (c > 4e18) c = 4e18;
    if (c < -4e18) c = -4e18;
    return (int64_t)c;
  }

  float reach_;
  double cell_;
  bool single_;
  std::vector<Item> items_;
};

}  // namespace borders
