// The cut of a 100,000-face sheet by the prisms over 64 tagged faces of a grid
// beside CGAL's clip of a copy of the same sheet by each prism's three planes.
// Both sides keep, prism by prism, the parts of the sheet inside; the summed
// areas are compared before timing.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/tools/cut.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"  // Required for: SurfaceArea()
#include "pairs.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

// n x n cells over [x0, x0 + size]^2 at height y, two faces a cell.
CObject3D* Sheet(int n, float x0, float size, float y) {
  CObject3D* o = new CObject3D;
  o->Init((n + 1) * (n + 1), n * n * 2);
  const float s = size / n;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) o->Vertices[j * (n + 1) + i].Stok = CVector{x0 + i * s, y, x0 + j * s};
  int f = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int p00 = j * (n + 1) + i, p10 = p00 + 1, p01 = p00 + n + 1, p11 = p01 + 1;
      o->Faces[f++].Init(p00, p10, p11);
      o->Faces[f++].Init(p00, p11, p01);
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Calculate();
  o->SetF012();
  return o;
}

struct Inputs {
  CObject3D* sheet = nullptr;     // 224 x 224 cells: 100,352 faces
  CObject3D* selector = nullptr;  // 8 x 8 cells, the first face of each tagged
  Mesh mesh;
  std::vector<Kernel::Plane_3> planes;  // three a prism, inside on the negative side
  double area = 0;                      // of the tagged faces

  Inputs() {
    sheet = Sheet(224, -0.37f, 8.9f, 0.5f);
    selector = Sheet(8, 0, 8, 0);
    for (int k = 0; k < selector->nFaces; k += 2) selector->Faces[k].tag = 1;
    std::vector<Mesh::Vertex_index> v;
    for (int i = 0; i < sheet->nVertices; ++i) {
      const CVector& c = sheet->Vertices[i].Calc;
      v.push_back(mesh.add_vertex(Kernel::Point_3(c.x, c.y, c.z)));
    }
    for (int i = 0; i < sheet->nFaces; ++i) {  // CGAL's order of our winding
      const CFace& f = sheet->Faces[i];
      mesh.add_face(v[size_t(f.v0)], v[size_t(f.v2)], v[size_t(f.v1)]);
    }
    for (int k = 0; k < selector->nFaces; ++k) {
      const CFace& f = selector->Faces[k];
      if (f.tag != 1) continue;
      const CVector p[3] = {selector->Vertices[f.v0].Calc, selector->Vertices[f.v1].Calc,
                            selector->Vertices[f.v2].Calc};
      for (int e = 0; e < 3; ++e) {
        CVector m;
        m.cross(f.NormCalc, p[(e + 1) % 3] - p[e]);
        m.Normalise();
        planes.emplace_back(m.x, m.y, m.z, -m.dot(p[e]));
      }
      area += 0.5;
    }
  }
};

Inputs& In() {
  static Inputs in;
  return in;
}

double Ours() {
  Inputs& in = In();
  CObject3D* r = CutByObjSelectedFaces(in.sheet, in.selector);
  const double a = SurfaceArea(r, true);
  DeleteObject(r);
  return a;
}

double Peer() {
  Inputs& in = In();
  double a = 0;
  for (size_t k = 0; k + 2 < in.planes.size(); k += 3) {
    Mesh m = in.mesh;
    for (size_t p = k; p < k + 3; ++p) PMP::clip(m, in.planes[p], CGAL::parameters::clip_volume(false));
    a += PMP::area(m);
  }
  return a;
}

bool Same(benchmark::State& state, double a) {
  const double want = In().area;
  if (std::fabs(a - want) < 1e-3 * want) return true;
  state.SkipWithError(("area " + std::to_string(a) + " instead of " + std::to_string(want)).c_str());
  return false;
}

void BM_CutByTaggedFaces(benchmark::State& state) {
  if (!Same(state, Ours())) return;
  for (auto _ : state) benchmark::DoNotOptimize(Ours());
  state.counters["faces"] = In().sheet->nFaces;
}
BENCHMARK(BM_CutByTaggedFaces)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CgalClipByPrismPlanes(benchmark::State& state) {
  if (!Same(state, Peer())) return;
  for (auto _ : state) benchmark::DoNotOptimize(Peer());
  state.counters["faces"] = double(In().mesh.number_of_faces());
}
BENCHMARK(BM_CgalClipByPrismPlanes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void Register() {
  AddPair("Cut of 100k faces by 64 tagged faces vs CGAL clip by the prism planes",
          "BM_CutByTaggedFaces/iterations:1/real_time", "BM_CgalClipByPrismPlanes/iterations:1/real_time", 1.0);
}
const BenchSetup setup(Register);

}  // namespace
