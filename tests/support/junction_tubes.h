// Open tubes for the junction tests: rings of n points about an axis, faces
// turned outward, the ends open.
#pragma once

#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace junction_tubes {

// A tube of n points a ring about the y axis through centre, from y0 to y1,
// split in rows rings; vertex normals point away from the axis.
inline void Tube(CObject3D& o, int n, float radius, CVector centre, float y0, float y1, int rows = 1) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int r = 0; r <= rows; ++r)
    for (int i = 0; i < n; ++i) {
      const float a = 6.2831853f * i / n;
      p.push_back({centre.x + radius * cosf(a), y0 + (y1 - y0) * r / rows, centre.z + radius * sinf(a)});
    }
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < n; ++i) {
      const int a = r * n + i, b = r * n + (i + 1) % n, c = a + n, d = b + n;
      t.push_back({a, b, c});
      t.push_back({b, d, c});
    }
  // Outward by the winding rule (C - A) x (B - A).
  for (Tri& f : t) {
    const CVector A = p[f.a], B = p[f.b], C = p[f.c];
    CVector w;
    w.cross(C - A, B - A);
    const CVector m = (A + B + C) / 3.0f;
    const CVector radial{m.x - centre.x, 0, m.z - centre.z};
    if (w.dot(radial) < 0) {
      const int s = f.b;
      f.b = f.c;
      f.c = s;
    }
  }
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) {
    CVector nr{p[i].x - centre.x, 0, p[i].z - centre.z};
    nr.Normalise();
    o.Vertices[i].Norm = nr;
  }
  o.Status = 1;
}

// Selects (tag2) the vertices of the ring at height y, clearing the others.
inline void TagRing(CObject3D& o, float y, bool keep = false) {
  for (int i = 0; i < o.nVertices; ++i)
    if (fabsf(o.Vertices[i].Stok.y - y) < 1e-4f) o.Vertices[i].tag2 = 1;
    else if (!keep) o.Vertices[i].tag2 = 0;
}

}  // namespace junction_tubes
