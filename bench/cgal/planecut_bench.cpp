// The open plane cut (CutPlane, the pointer form) of a closed, welded noisy
// sphere of about 1M faces beside CGAL's clip of a copy by the same plane with
// clip_volume(false) (Epick, one thread): both keep the part on the negative
// side without a cap. The kept areas are compared before timing.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>
#include <math.h>

#include <string>
#include <vector>

#include "boolean_inputs.h"
#include "mesh/object/object3d.h"
#include "modelling/cut/planecuts.h"
#include "modelling/weld/weld.h"
#include "mesh_helpers.h"  // Required for: SurfaceArea()
#include "pairs.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

// A plane through the sphere off its centre, not along an axis.
const float kA = 0.267261f, kB = 0.801784f, kC = 0.534522f, kD = 0.1f;

struct Input {
  CObject3D* obj = nullptr;
  Mesh mesh;
  Input() {
    CObject3D sphere;
    BooleanBumpySphere(&sphere, 1.0f, 708, 0.08f, 0.0f, CVector{0, 0, 0});
    obj = ConvertLinear(&sphere, SMALLF, -1.0f);
    sphere.Free();
    std::vector<Mesh::Vertex_index> v;
    for (int i = 0; i < obj->nVertices; ++i) {
      const CVector& p = obj->Vertices[i].Stok;
      v.push_back(mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
    }
    for (int i = 0; i < obj->nFaces; ++i) {
      const CFace& f = obj->Faces[i];
      mesh.add_face(v[size_t(f.v0)], v[size_t(f.v2)], v[size_t(f.v1)]);
    }
  }
};

Input& In() {
  static Input in;
  return in;
}

Mesh Peer() {
  Mesh m = In().mesh;
  PMP::clip(m, Kernel::Plane_3(kA, kB, kC, kD), CGAL::parameters::clip_volume(false));
  return m;
}

void Register() {
  benchmark::RegisterBenchmark("cut_plane/1M", [](benchmark::State& s) {
    CObject3D* r = CutPlane(In().obj, kA, kB, kC, kD);
    const double ours = SurfaceArea(r), peer = CGAL::to_double(PMP::area(Peer()));
    if (r) DeleteObject(r);
    if (!(fabs(ours - peer) < 1e-4 * peer)) {
      s.SkipWithError(("area " + std::to_string(ours) + " instead of " + std::to_string(peer)).c_str());
      return;
    }
    for (auto _ : s) {
      CObject3D* o = CutPlane(In().obj, kA, kB, kC, kD);
      DeleteObject(o);
    }
    s.counters["faces"] = In().obj->nFaces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_clip_open/1M", [](benchmark::State& s) {
    for (auto _ : s) {
      Mesh m = Peer();
      benchmark::DoNotOptimize(m.number_of_faces());
    }
    s.counters["faces"] = double(In().mesh.number_of_faces());
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("CutPlane 1M faces vs CGAL clip by the same plane (open)", "cut_plane/1M/real_time",
          "cgal_clip_open/1M/real_time", 1.0);
}
const BenchSetup setup(Register);

}  // namespace
