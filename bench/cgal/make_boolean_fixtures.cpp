// Writes the reference tables of the boolean tests from CGAL: for the torus and
// the noisy sphere of boolean_inputs.h, whether each of 10,000 seeded points
// lies inside (Side_of_triangle_mesh), or within 1e-4 x the diagonal of the
// surface (not compared). Run by tools/dev.sh fixtures-booleans:
//   velmora_boolean_fixtures <tests/fixtures/booleans>
#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/bbox.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <stdio.h>

#include <array>
#include <string>
#include <vector>

#include "boolean_inputs.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
namespace PMP = CGAL::Polygon_mesh_processing;

bool Write(const char* folder, const char* name, void (*make)(CObject3D*), uint32_t seed) {
  CObject3D o;
  make(&o);
  std::vector<Point> points;
  std::vector<std::array<size_t, 3>> faces;
  for (int i = 0; i < o.nVertices; ++i) {
    const CVector& c = o.Vertices[i].Calc;
    points.emplace_back(c.x, c.y, c.z);
  }
  // Our faces' normal is (P2 - P0) x (P1 - P0): CGAL's order is v0, v2, v1.
  for (int i = 0; i < o.nFaces; ++i)
    faces.push_back({size_t(o.Faces[i].v0), size_t(o.Faces[i].v2), size_t(o.Faces[i].v1)});
  PMP::repair_polygon_soup(points, faces);
  PMP::orient_polygon_soup(points, faces);
  Mesh mesh;
  PMP::polygon_soup_to_polygon_mesh(points, faces, mesh);
  if (!CGAL::is_closed(mesh)) {
    fprintf(stderr, "%s: the mesh is not closed\n", name);
    return false;
  }
  const CVector lo{-1.6f, -1.6f, -1.6f}, hi{1.6f, 1.6f, 1.6f};
  const std::vector<CVector> queries = BooleanPoints(seed, 10000, lo, hi);
  CGAL::Side_of_triangle_mesh<Mesh, Kernel> side(mesh);
  using Traits = CGAL::AABB_traits<Kernel, CGAL::AABB_face_graph_triangle_primitive<Mesh>>;
  CGAL::AABB_tree<Traits> tree(mesh.faces_begin(), mesh.faces_end(), mesh);
  const auto box = CGAL::Polygon_mesh_processing::bbox(mesh);
  const double dx = box.xmax() - box.xmin(), dy = box.ymax() - box.ymin(), dz = box.zmax() - box.zmin();
  const double near = 1e-4 * std::sqrt(dx * dx + dy * dy + dz * dz);
  std::string answers;
  for (const CVector& q : queries) {
    const Point p(q.x, q.y, q.z);
    if (tree.squared_distance(p) < near * near)
      answers += 'b';
    else
      answers += side(p) == CGAL::ON_BOUNDED_SIDE ? 'i' : 'o';
  }
  const std::string path = std::string(folder) + "/" + name + ".txt";
  FILE* f = fopen(path.c_str(), "w");
  if (!f) return false;
  fprintf(f, "checksum %08x faces %d points %zu\n%s\n", BooleanChecksum(&o, queries), o.nFaces, queries.size(),
          answers.c_str());
  bool ok = fclose(f) == 0;
  o.Free();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* folder = argc > 1 ? argv[1] : ".";
  bool ok = Write(folder, "torus_side", BooleanTorus, 101) && Write(folder, "noisy_sphere_side", BooleanNoisySphere, 202);
  return ok ? 0 : 1;
}
