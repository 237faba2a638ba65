// The enclosed volume and box of our mesh and of OpenVDB's, which the pairs
// compare before timing, and the peer's mesh of a metaball set.
#pragma once

#include <float.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/VolumeToMesh.h>

#include <cmath>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/volumes/metaballs.h"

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

// The peer: the same active points (the 8 x 8 x 8 blocks around the ball
// centres and the tube points) filled with Potentiel, inactive ones at -1,
// then meshed at the level.
inline size_t VdbPeerMesh(CMetaballs& m, std::vector<openvdb::Vec3s>* points, std::vector<openvdb::Vec4I>* quads,
                          std::vector<openvdb::Vec3I>* tris) {
  const float cs = m.CellSize;
  openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(-1.0f);
  grid->setTransform(openvdb::math::Transform::createLinearTransform(cs));
  auto acc = grid->getAccessor();
  std::vector<CVector> seeds;
  for (int i = 0; i < m.nBalls; ++i) seeds.push_back(m.Balls[i].centre);
  for (int i = 0; i < m.nTubes; ++i)
    for (int s = 0; s < 20; ++s) seeds.push_back(m.Tubes[i].a + ((float)s * 0.05f) * (m.Tubes[i].b - m.Tubes[i].a));
  for (const CVector& p : seeds) {
    const int ci = (int)std::floor(p.x / cs), cj = (int)std::floor(p.y / cs), ck = (int)std::floor(p.z / cs);
    for (int k = ck - 4; k <= ck + 3; ++k)
      for (int j = cj - 4; j <= cj + 3; ++j)
        for (int i = ci - 4; i <= ci + 3; ++i) {
          const openvdb::Coord x(i, j, k);
          if (acc.isValueOn(x)) continue;
          CVector q;
          q.Init((float)i * cs, (float)j * cs, (float)k * cs);
          float v = m.Potentiel(q);
          if (!std::isfinite(v)) v = v > 0 ? FLT_MAX : -FLT_MAX;
          acc.setValue(x, v);
        }
  }
  points->clear();
  quads->clear();
  tris->clear();
  openvdb::tools::volumeToMesh(*grid, *points, *tris, *quads, (double)m.Equipotentielle);
  return points->size();
}
