// The enclosed volume and box of our mesh and of OpenVDB's, which the pairs
// compare before timing.
#pragma once

#include <openvdb/openvdb.h>

#include <cmath>
#include <vector>

#include "mesh/object/object3d.h"

// A closed mesh's enclosed volume (either winding) and box.
struct VdbSurface {
  double volume = 0;
  CVector lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  void Triangle(const CVector& a, const CVector& b, const CVector& c) {
    volume += ((double)a.x * ((double)b.y * c.z - (double)b.z * c.y) - (double)a.y * ((double)b.x * c.z - (double)b.z * c.x) +
               (double)a.z * ((double)b.x * c.y - (double)b.y * c.x)) / 6.0;
    for (const CVector& p : {a, b, c}) {
      lo.Init(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
      hi.Init(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
    }
  }
};

inline VdbSurface VdbOurs(const CObject3D& o) {
  VdbSurface s;
  for (int f = 0; f < o.nFaces; ++f)
    s.Triangle(o.Vertices[o.Faces[f].v0].Stok, o.Vertices[o.Faces[f].v1].Stok, o.Vertices[o.Faces[f].v2].Stok);
  return s;
}

// Quads split along their first diagonal.
inline VdbSurface VdbPeer(const std::vector<openvdb::Vec3s>& points, const std::vector<openvdb::Vec4I>& quads,
                          const std::vector<openvdb::Vec3I>& tris) {
  VdbSurface s;
  auto at = [&](unsigned i) { return CVector{points[i].x(), points[i].y(), points[i].z()}; };
  for (const openvdb::Vec3I& t : tris) s.Triangle(at(t[0]), at(t[1]), at(t[2]));
  for (const openvdb::Vec4I& q : quads) {
    s.Triangle(at(q[0]), at(q[1]), at(q[2]));
    s.Triangle(at(q[0]), at(q[2]), at(q[3]));
  }
  return s;
}
