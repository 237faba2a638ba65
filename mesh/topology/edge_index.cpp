// Faces sorted by directed edge.
#include "mesh/topology/edge_index.h"

#include <limits.h>  // Required for: INT_MIN

#include <algorithm>  // Required for: std::sort(), std::lower_bound()

#include "mesh/object/object3d.h"

void DirectedEdgeIndex::Build(const CObject3D& o) { Build(o.Faces, o.nFaces); }

void DirectedEdgeIndex::Build(const CFace* faces, int nFaces) {
  built_ = true;
  index_.clear();
  if (!faces || nFaces <= 0) return;
  index_.reserve((size_t)nFaces * 3);
  for (int i = 0; i < nFaces; ++i) {
    const CFace& f = faces[i];
    index_.push_back({f.v0, f.v1, i, 0});
    index_.push_back({f.v1, f.v2, i, 1});
    index_.push_back({f.v2, f.v0, i, 2});
  }
  std::sort(index_.begin(), index_.end());
}

int DirectedEdgeIndex::Find(int c, int from, int to, int* edge) const {
  auto it = std::lower_bound(index_.begin(), index_.end(), Directed{from, to, INT_MIN, INT_MIN});
  for (; it != index_.end() && it->from == from && it->to == to; ++it)
    if (it->face != c) {
      if (edge) *edge = it->edge;
      return it->face;
    }
  return -1;
}
