// Faces sorted by directed edge.
#include "mesh/edge_index.h"

#include <limits.h>  // Required for: INT_MIN

#include <algorithm>  // Required for: std::sort(), std::lower_bound()

#include "mesh/object3d.h"

void DirectedEdgeIndex::Build(const CObject3D& o) {
  built_ = true;
  index_.clear();
  index_.reserve((size_t)o.nFaces * 3);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    index_.push_back({f.v0, f.v1, i});
    index_.push_back({f.v1, f.v2, i});
    index_.push_back({f.v2, f.v0, i});
  }
  std::sort(index_.begin(), index_.end());
}

int DirectedEdgeIndex::Find(int c, int from, int to) const {
  auto it = std::lower_bound(index_.begin(), index_.end(), Directed{from, to, INT_MIN});
  for (; it != index_.end() && it->from == from && it->to == to; ++it)
    if (it->face != c) return it->face;
  return -1;
}
