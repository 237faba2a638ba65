// The AABB_tree types the vertical-segment pairs share, a wavy terrain of n x n
// cells (two triangles each) and an object's placed triangles for the tree.
#pragma once

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"

namespace aabb_terrain {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Triangle = Kernel::Triangle_3;
using Triangles = std::vector<Triangle>;
using Primitive = CGAL::AABB_triangle_primitive<Kernel, Triangles::const_iterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

// The object's faces with their placed corners (Calculate first).
inline Triangles PlacedTriangles(const CObject3D& o) {
  Triangles triangles;
  triangles.reserve(o.nFaces);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& t = o.Faces[i];
    const CVector &p = o.Vertices[t.v0].Calc, &q = o.Vertices[t.v1].Calc, &r = o.Vertices[t.v2].Calc;
    triangles.emplace_back(Kernel::Point_3(p.x, p.y, p.z), Kernel::Point_3(q.x, q.y, q.z),
                           Kernel::Point_3(r.x, r.y, r.z));
  }
  return triangles;
}

// Hills of 6 and ripples of 0.3 over x and z in 0 .. n, normals made, placed.
inline void WavyTerrain(CObject3D& terrain, int n) {
  terrain.Init((n + 1) * (n + 1), 2 * n * n);
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      terrain.Vertices[z * (n + 1) + x].Stok =
          CVector{(float)x, 6.0f * sinf(x * 0.05f) * cosf(z * 0.07f) + 0.3f * sinf(x * 0.9f + z * 1.3f), (float)z};
  int f = 0;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int a = z * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
      terrain.Faces[f++].Init(a, b, c);
      terrain.Faces[f++].Init(a, c, d);
    }
  terrain.SetFaces();
  terrain.CalculateNormals(-1);
  terrain.Calculate();
}

}  // namespace aabb_terrain
