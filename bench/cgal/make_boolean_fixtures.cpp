// Writes the reference tables of the boolean tests from CGAL: for the torus and
// the noisy sphere of boolean_inputs.h, whether each of 10,000 seeded points
// lies inside (Side_of_triangle_mesh), or within 1e-4 x the diagonal of the
// surface (not compared); for the operand pairs of boolean_inputs.h at about
// 2,000, 20,000 and 100,000 faces a side, the volumes of their union,
// intersection and difference (exact corefinement). Run by tools/dev.sh
// fixtures-booleans:
//   velmora_boolean_fixtures <tests/fixtures/booleans>
#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/bbox.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <stdio.h>

#include <array>
#include <exception>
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

using Exact = CGAL::Exact_predicates_exact_constructions_kernel;
using ExactMesh = CGAL::Surface_mesh<Exact::Point_3>;

ExactMesh ToExact(CObject3D* o) {
  o->Calculate();
  std::vector<Exact::Point_3> points;
  std::vector<std::array<size_t, 3>> faces;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& c = o->Vertices[i].Calc;
    points.emplace_back(c.x, c.y, c.z);
  }
  for (int i = 0; i < o->nFaces; ++i)
    faces.push_back({size_t(o->Faces[i].v0), size_t(o->Faces[i].v2), size_t(o->Faces[i].v1)});
  PMP::repair_polygon_soup(points, faces);
  ExactMesh mesh;
  PMP::polygon_soup_to_polygon_mesh(points, faces, mesh);
  return mesh;
}

// One line a pair (none when CGAL refuses it): name, segments, checksum of both operands, the operands'
// volumes, then the union, intersection and difference volumes.
bool WritePeers(const char* folder, int segments) {
  const std::string path = std::string(folder) + "/peer_" + std::to_string(segments) + ".txt";
  FILE* f = fopen(path.c_str(), "w");
  if (!f) return false;
  for (int which = 0; which < BOOLEAN_PAIRS; ++which) {
    CObject3D a, b;
    BooleanPair(which, segments, &a, &b);
    const std::vector<CVector> none;
    const uint32_t checksum = BooleanChecksum(&a, none) ^ (BooleanChecksum(&b, none) * 16777619u);
    double volumes[5];
    ExactMesh ea = ToExact(&a), eb = ToExact(&b);
    volumes[0] = CGAL::to_double(PMP::volume(ea));
    volumes[1] = CGAL::to_double(PMP::volume(eb));
    bool ok = true;
    for (int op = 0; op < 3 && ok; ++op) {
      ExactMesh x = ea, y = eb, out;
      fprintf(stderr, "%s: operation %d\n", BooleanPairName(which), op);
      try {
        ok = op == 0   ? PMP::corefine_and_compute_union(x, y, out)
             : op == 1 ? PMP::corefine_and_compute_intersection(x, y, out)
                       : PMP::corefine_and_compute_difference(x, y, out);
      } catch (const std::exception& e) {
        fprintf(stderr, "%s: %s\n", BooleanPairName(which), e.what());
        ok = false;
      }
      volumes[2 + op] = out.number_of_faces() ? CGAL::to_double(PMP::volume(out)) : 0.0;
    }
    if (!ok) fprintf(stderr, "%s: CGAL refused the pair; no row\n", BooleanPairName(which));
    if (ok)
      fprintf(f, "%s %d %08x %.9g %.9g %.9g %.9g %.9g\n", BooleanPairName(which), segments, checksum, volumes[0],
            volumes[1], volumes[2], volumes[3], volumes[4]);
    a.Free();
    b.Free();
  }
  return fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* folder = argc > 1 ? argv[1] : ".";
  bool ok = Write(folder, "torus_side", BooleanTorus, 101) && Write(folder, "noisy_sphere_side", BooleanNoisySphere, 202) &&
            WritePeers(folder, 32) && WritePeers(folder, 100) && WritePeers(folder, 224);
  return ok ? 0 : 1;
}
