// The CGAL peers' mesh of an object: its world positions and faces as a
// polygon soup, repaired and oriented, in CGAL's winding of ours (Epick).
#pragma once

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Surface_mesh.h>

#include <array>
#include <vector>

#include "mesh/object/object3d.h"

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

inline Mesh ToCgal(CObject3D* o) {
  o->Calculate();
  std::vector<Kernel::Point_3> points;
  std::vector<std::array<size_t, 3>> faces;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& c = o->Vertices[i].Calc;
    points.emplace_back(c.x, c.y, c.z);
  }
  for (int i = 0; i < o->nFaces; ++i)
    faces.push_back({size_t(o->Faces[i].v0), size_t(o->Faces[i].v2), size_t(o->Faces[i].v1)});
  PMP::repair_polygon_soup(points, faces);
  PMP::orient_polygon_soup(points, faces);
  Mesh m;
  PMP::polygon_soup_to_polygon_mesh(points, faces, m);
  return m;
}
