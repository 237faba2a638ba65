// The enclosed volume and box of our mesh and of OpenVDB's, which the pairs
// compare before timing, and the peer's meshes of a metaball set and of a
// voxel grid.
#pragma once

#include <float.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/Dense.h>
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

// The peer of the voxel volume's sweep: the grid points it samples (voxels 0 ..
// n - 2 every cs of an n^3 byte grid) as a dense block (copied into sub when cs
// is above 1), copied into a FloatGrid of background 0 (zeros inactive), then
// meshed at the level.
inline size_t VdbVoxelsMesh(const unsigned char* bytes, int n, int cs, float level, std::vector<unsigned char>* sub,
                            std::vector<openvdb::Vec3s>* points, std::vector<openvdb::Vec4I>* quads,
                            std::vector<openvdb::Vec3I>* tris) {
  unsigned char* data = const_cast<unsigned char*>(bytes);
  int side = n;
  if (cs > 1) {
    const int m = (n - 2) / cs;
    side = m + 1;
    sub->resize((size_t)side * side * side);
    size_t at = 0;
    for (int z = 0; z <= m; ++z)
      for (int y = 0; y <= m; ++y) {
        const unsigned char* row = bytes + (size_t)n * (y * cs) + (size_t)n * n * (z * cs);
        for (int x = 0; x <= m; ++x) (*sub)[at++] = row[x * cs];
      }
    data = sub->data();
  }
  const openvdb::CoordBBox box(openvdb::Coord(0, 0, 0), openvdb::Coord(side - 1, side - 1, side - 1));
  openvdb::tools::Dense<unsigned char, openvdb::tools::LayoutXYZ> dense(box, data);
  openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(0.0f);
  grid->setTransform(openvdb::math::Transform::createLinearTransform((double)cs));
  openvdb::tools::copyFromDense(dense, *grid, 0.0f);
  points->clear();
  quads->clear();
  tris->clear();
  openvdb::tools::volumeToMesh(*grid, *points, *tris, *quads, (double)level);
  return points->size();
}
