// Strokes for the tests: segment i from starts[i] to ends[i], and polylines.
#pragma once

#include <vector>

#include "foundation/vector.h"

namespace recg_test {

struct Stroke {
  std::vector<CVector> starts, ends;
  Stroke& Add(float x1, float y1, float x2, float y2) {
    starts.push_back(CVector{x1, y1, 0});
    ends.push_back(CVector{x2, y2, 0});
    return *this;
  }
  int n() const { return (int)starts.size(); }
};

// A polyline through the (x, y) pairs.
inline Stroke Chain(const std::vector<float>& xy) {
  Stroke s;
  for (size_t k = 0; k + 3 < xy.size(); k += 2) s.Add(xy[k], xy[k + 1], xy[k + 2], xy[k + 3]);
  return s;
}

}  // namespace recg_test
