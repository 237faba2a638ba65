// The smooth subdivisions on a closed, welded noisy sphere of about 200k faces
// (radius 100, so that even its faces by the poles have edges long enough to split)
// beside CGAL's: levelnurbslow (four faces a face) beside one step of
// Loop_subdivision, levelnurbs (nine a face) beside two steps of
// Sqrt3_subdivision. Each side makes a new mesh from the same input (CGAL's
// works in place on a copy, counted). The face and vertex counts are compared
// before timing; the smoothing rules differ, so the positions do.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Subdivision_method_3/subdivision_methods_3.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "boolean_inputs.h"
#include "mesh/object/object3d.h"
#include "modelling/refine/subdivision.h"
#include "modelling/weld/weld.h"
#include "pairs.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;
namespace SM = CGAL::Subdivision_method_3;

struct Input {
  CObject3D* obj = nullptr;
  Mesh mesh;
  Input() {
    CObject3D sphere;
    BooleanBumpySphere(&sphere, 100.0f, 316, 0.08f, 0.0f, CVector{0, 0, 0});
    obj = ConvertLinear(&sphere, SMALLF, -1.0f);
    sphere.Free();
    std::vector<Kernel::Point_3> points;
    std::vector<std::array<size_t, 3>> faces;
    for (int i = 0; i < obj->nVertices; ++i) {
      const CVector& p = obj->Vertices[i].Stok;
      points.emplace_back(p.x, p.y, p.z);
    }
    for (int i = 0; i < obj->nFaces; ++i)
      faces.push_back({size_t(obj->Faces[i].v0), size_t(obj->Faces[i].v2), size_t(obj->Faces[i].v1)});
    PMP::polygon_soup_to_polygon_mesh(points, faces, mesh);
  }
};

Input& In() {
  static Input in;
  return in;
}

Mesh Peer(bool fine) {
  Mesh m = In().mesh;
  if (fine) SM::Sqrt3_subdivision(m, CGAL::parameters::number_of_iterations(2));
  else SM::Loop_subdivision(m, CGAL::parameters::number_of_iterations(1));
  return m;
}

CObject3D* Ours(bool fine) { return fine ? levelnurbs(In().obj) : levelnurbslow(In().obj); }

void Register() {
  for (int fine = 0; fine < 2; ++fine) {
    const std::string ours = fine ? "levelnurbs/200k" : "levelnurbslow/200k";
    const std::string peer = fine ? "cgal_sqrt3_two_steps/200k" : "cgal_loop_one_step/200k";
    benchmark::RegisterBenchmark(ours.c_str(), [fine](benchmark::State& s) {
      CObject3D* r = Ours(fine);
      const Mesh m = Peer(fine);
      const bool same = r && r->nFaces == (int)m.number_of_faces() && r->nVertices == (int)m.number_of_vertices();
      const std::string why = "ours " + std::to_string(r ? r->nFaces : -1) + " faces, " +
                              std::to_string(r ? r->nVertices : -1) + " vertices; CGAL " +
                              std::to_string(m.number_of_faces()) + ", " + std::to_string(m.number_of_vertices());
      if (r) DeleteObject(r);
      if (!same) {
        s.SkipWithError(why.c_str());
        return;
      }
      for (auto _ : s) {
        CObject3D* o = Ours(fine);
        DeleteObject(o);
      }
      s.counters["faces_in"] = In().obj->nFaces;
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(peer.c_str(), [fine](benchmark::State& s) {
      for (auto _ : s) {
        Mesh m = Peer(fine);
        benchmark::DoNotOptimize(m.number_of_faces());
      }
      s.counters["faces_in"] = double(In().mesh.number_of_faces());
    })->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  AddPair("levelnurbslow 200k faces vs CGAL Loop_subdivision, one step", "levelnurbslow/200k/real_time",
          "cgal_loop_one_step/200k/real_time", 1.5);
  AddPair("levelnurbs 200k faces vs CGAL Sqrt3_subdivision, two steps", "levelnurbs/200k/real_time",
          "cgal_sqrt3_two_steps/200k/real_time", 1.5);
}
const BenchSetup setup(Register);

}  // namespace
