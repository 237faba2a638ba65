// The triangle list the junction builders fill, with the adding rule.
#pragma once

#include <stddef.h>

#include <vector>

#include "modelling/junction/loops.h"

// The triangle list of one builder call and the adding rule: written at the
// count, kept when triexist accepts it. A list that would pass its room marks
// the build as failed, and so does a build past JunctionWork steps (a
// candidate tried, an edge looked up): the junction of long borders is
// refused rather than left to run for minutes.
struct JunctionStrip {
  Junction& j;
  std::vector<JunctionTriangle> t;
  int n = 0;
  bool full = false;
  long long work = 0;

  explicit JunctionStrip(Junction& junction) : j(junction), t(JUNCTION_TRIANGLES) { j.TrackTriangles(t.data()); }
  ~JunctionStrip() { j.TrackTriangles(nullptr); }

  // One step of the build.
  void Tick() {
    if (++work > JunctionWork) full = j.tooLong = true;
  }
  bool Add(const CVector& a, const CVector& b, const CVector& c) {
    Tick();
    if (n >= JUNCTION_TRIANGLES) {
      full = true;
      return false;
    }
    t[(size_t)n] = JunctionTriangle{{a, b, c}};
    if (j.triexist(t.data(), n)) return false;
    ++n;
    return true;
  }
  bool Covered(CVector& p, CVector& q) {
    Tick();
    j.WithEdge(t.data(), n, p, q, false, with);
    return !with.empty();
  }
  std::vector<int> with;
  // Drops the triangles with two equal corners, keeping the order.
  void DropDegenerate() {
    int k = 0;
    for (int i = 0; i < n; ++i) {
      const JunctionTriangle& x = t[(size_t)i];
      if (JunctionSame(x.p[0], x.p[1]) || JunctionSame(x.p[1], x.p[2]) || JunctionSame(x.p[2], x.p[0])) continue;
      t[(size_t)k++] = x;
    }
    n = k;
  }
};
