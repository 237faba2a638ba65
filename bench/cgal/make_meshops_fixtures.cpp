// Writes the mesh operations' reference tables (tests/fixtures/meshops):
//  decimate.txt: for the 20k-face noisy sphere of cut_inputs.h, reduced by
//    ReduceSimplyfier and ReduceSimplyfierEdges to 50% and 10%, the face count
//    meshoptimizer's meshopt_simplify reaches when asked for the same count, and
//    the mean distance from 10,000 seeded points of its result to the source
//    surface (CGAL's AABB tree);
//  thickness.txt: for flat grid sheets, the volume of CGAL's extrude_mesh of
//    the sheet by the offset the thickness takes (factor x the grid step).
// Run by tools/dev.sh fixtures-meshops:
//   velmora_meshops_fixtures <tests/fixtures/meshops>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/extrude.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <meshoptimizer.h>
#include <stdio.h>

#include <array>
#include <string>
#include <vector>

#include "cut_inputs.h"
#include "mesh/object/object3d.h"
#include "modelling/decimate/decimate.h"
#include "surface_samples.h"

namespace {

typedef CGAL::Simple_cartesian<double> K;
typedef std::vector<K::Triangle_3>::const_iterator TriIt;
typedef CGAL::AABB_tree<CGAL::AABB_traits<K, CGAL::AABB_triangle_primitive<K, TriIt>>> Tree;

const int kSamples = 10000;
const uint32_t kSeed = 20261221u;

// meshopt_simplify of the welded source to about faces faces; its triangles.
std::vector<SampleTri> Meshopt(const CObject3D& o, int faces) {
  std::vector<float> corners;
  for (int i = 0; i < o.nFaces; ++i)
    for (int v : {o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2}) {
      const CVector& p = o.Vertices[v].Stok;
      corners.insert(corners.end(), {p.x, p.y, p.z});
    }
  const size_t count = corners.size() / 3;
  std::vector<unsigned> remap(count), indices(count), out(count);
  const size_t unique = meshopt_generateVertexRemap(remap.data(), nullptr, count, corners.data(), count, sizeof(float) * 3);
  meshopt_remapIndexBuffer(indices.data(), nullptr, count, remap.data());
  std::vector<float> pos(unique * 3);
  meshopt_remapVertexBuffer(pos.data(), corners.data(), count, sizeof(float) * 3, remap.data());
  const size_t n = meshopt_simplify(out.data(), indices.data(), count, pos.data(), unique, sizeof(float) * 3,
                                    (size_t)faces * 3, 1.0f, 0, nullptr);
  std::vector<SampleTri> tris;
  for (size_t i = 0; i + 2 < n; i += 3) {
    SampleTri t;
    for (int k = 0; k < 3; ++k) t[k] = {pos[out[i + k] * 3], pos[out[i + k] * 3 + 1], pos[out[i + k] * 3 + 2]};
    tris.push_back(t);
  }
  return tris;
}

double CgalMeanDistance(const std::vector<SampleTri>& result, const std::vector<SampleTri>& source) {
  std::vector<K::Triangle_3> tris;
  for (const SampleTri& t : source)
    tris.emplace_back(K::Point_3(t[0][0], t[0][1], t[0][2]), K::Point_3(t[1][0], t[1][1], t[1][2]),
                      K::Point_3(t[2][0], t[2][1], t[2][2]));
  Tree tree(tris.begin(), tris.end());
  tree.accelerate_distance_queries();
  double sum = 0;
  const std::vector<SamplePoint> points = SurfaceSamples(result, kSamples, kSeed);
  for (const SamplePoint& p : points) sum += sqrt(tree.squared_distance(K::Point_3(p[0], p[1], p[2])));
  return sum / points.size();
}

bool Decimate(const std::string& dir) {
  FILE* f = fopen((dir + "/decimate.txt").c_str(), "w");
  if (!f) return false;
  fprintf(f, "# entry percent faces(ours) faces(meshopt) mean_distance(meshopt), %d samples, seed %u\n", kSamples,
          kSeed);
  typedef CObject3D* (*Entry)(CObject3D*, int, bool);
  const struct {
    const char* name;
    Entry entry;
  } entries[] = {{"plain", ReduceSimplyfier}, {"edges", ReduceSimplyfierEdges}};
  for (const auto& e : entries)
    for (int percent : {50, 10}) {
      CObject3D* src = new CObject3D;
      CutObject(0, 1, src);
      const std::vector<SampleTri> source = SampleTriangles(*src);
      CObject3D* r = e.entry(src, percent, false);
      DeleteObject(src);
      if (!r) return false;
      const int ours = r->nFaces;
      DeleteObject(r);
      src = new CObject3D;
      CutObject(0, 1, src);
      const std::vector<SampleTri> peer = Meshopt(*src, ours);
      DeleteObject(src);
      // The tests measure with the grid of surface_samples.h: it must agree with CGAL.
      const double mean = CgalMeanDistance(peer, source);
      const double grid = MeanSurfaceDistance(SurfaceSamples(peer, kSamples, kSeed), source, 0.05);
      if (fabs(mean - grid) > 1e-9 * mean) {
        fprintf(stderr, "the grid distance %.9g differs from CGAL's %.9g\n", grid, mean);
        return false;
      }
      fprintf(f, "%s %d %d %zu %.9g\n", e.name, percent, ours, peer.size(), mean);
    }
  return fclose(f) == 0;
}

bool Thickness(const std::string& dir) {
  typedef CGAL::Exact_predicates_inexact_constructions_kernel E;
  typedef CGAL::Surface_mesh<E::Point_3> Mesh;
  FILE* f = fopen((dir + "/thickness.txt").c_str(), "w");
  if (!f) return false;
  fprintf(f, "# side step factor volume(extrude_mesh by step x factor along the normal)\n");
  const struct {
    int side;
    float step, factor;
  } cases[] = {{1, 1.0f, 1.0f}, {3, 2.0f, 0.25f}, {6, 0.5f, 2.0f}, {20, 0.1f, 0.5f}};
  for (const auto& c : cases) {
    // The tests' grid: side x side quads at y = 0, two triangles each.
    std::vector<E::Point_3> points;
    std::vector<std::array<size_t, 3>> faces;
    for (int z = 0; z <= c.side; ++z)
      for (int x = 0; x <= c.side; ++x) points.emplace_back(x * c.step, 0, z * c.step);
    for (int z = 0; z < c.side; ++z)
      for (int x = 0; x < c.side; ++x) {
        const size_t a = z * (c.side + 1) + x, b = a + 1, d = a + c.side + 1, e = d + 1;
        faces.push_back({a, d, b});
        faces.push_back({b, d, e});
      }
    Mesh sheet, shell;
    CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, faces, sheet);
    CGAL::Polygon_mesh_processing::extrude_mesh(sheet, shell, E::Vector_3(0, (double)c.step * c.factor, 0));
    fprintf(f, "%d %.9g %.9g %.12g\n", c.side, c.step, c.factor, fabs(CGAL::Polygon_mesh_processing::volume(shell)));
  }
  return fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <fixture directory>\n", argv[0]);
    return 2;
  }
  if (!Decimate(argv[1]) || !Thickness(argv[1])) {
    fprintf(stderr, "could not write the tables in %s\n", argv[1]);
    return 1;
  }
  return 0;
}
