// TreatmentFacesOverlap of a 20,000-face vertical sheet by a 20,000-face thin
// closed slab it passes through, beside CGAL's Polygon_mesh_processing::split
// of a copy of the same sheet by the same slab followed by the removal of the
// pieces inside the slab (by their centroids). Both keep the sheet outside the
// slab; the kept areas are compared before timing.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/cut/overlapcut.h"
#include "modelling/weld/weld.h"
#include "mesh_helpers.h"  // Required for: SurfaceArea()
#include "pairs.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

// The slab: |x| < W, |y - Y| < T / 2, |z| < D.
const float W = 0.503f, T = 0.0101f, Y = 0.0013f, D = 0.5f;

// n x n cells over [-1, 1]^2 in z = 0, two faces a cell.
CObject3D* Sheet(int n) {
  CObject3D* o = new CObject3D;
  o->Init((n + 1) * (n + 1), n * n * 2);
  const float s = 2.0f / n;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) o->Vertices[j * (n + 1) + i].Stok = CVector{-1 + i * s, -1 + j * s, 0};
  int f = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int p00 = j * (n + 1) + i, p10 = p00 + 1, p01 = p00 + n + 1, p11 = p01 + 1;
      o->Faces[f++].Init(p00, p10, p11);
      o->Faces[f++].Init(p00, p11, p01);
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

// The six sides of the slab, k x k cells a side, welded.
CObject3D* Slab(int k, bool flip) {
  const CVector lo{-W, Y - T / 2, -D}, hi{W, Y + T / 2, D};
  const CVector X{1, 0, 0}, Yv{0, 1, 0}, Z{0, 0, 1};
  struct Side {
    CVector origin, u, v;
  };
  const CVector s = hi - lo;
  const Side sides[6] = {{CVector{hi.x, lo.y, lo.z}, Yv * s.y, Z * s.z}, {lo, Z * s.z, Yv * s.y},
                         {CVector{lo.x, hi.y, lo.z}, Z * s.z, X * s.x},  {lo, X * s.x, Z * s.z},
                         {CVector{lo.x, lo.y, hi.z}, X * s.x, Yv * s.y}, {lo, Yv * s.y, X * s.x}};
  std::vector<CVector> points;
  for (const Side& side : sides)
    for (int j = 0; j < k; ++j)
      for (int i = 0; i < k; ++i) {
        auto at = [&](int a, int b) { return side.origin + side.u * ((float)a / k) + side.v * ((float)b / k); };
        const CVector p00 = at(i, j), p10 = at(i + 1, j), p11 = at(i + 1, j + 1), p01 = at(i, j + 1);
        if (flip)
          for (const CVector& p : {p00, p10, p11, p00, p11, p01}) points.push_back(p);
        else
          for (const CVector& p : {p00, p11, p10, p00, p01, p11}) points.push_back(p);
      }
  CObject3D soup;
  soup.Init((int)points.size(), (int)points.size() / 3);
  for (size_t i = 0; i < points.size(); ++i) soup.Vertices[i].Stok = points[i];
  for (int f = 0; f < soup.nFaces; ++f) soup.Faces[f].Init(3 * f, 3 * f + 1, 3 * f + 2);
  soup.SetFaces();
  CObject3D* o = ConvertLinear(&soup, 1e-6f, -1.0f);
  soup.Free();
  o->CalculateNormals(-1);
  return o;
}

Mesh ToMesh(const CObject3D* o) {
  Mesh m;
  std::vector<Mesh::Vertex_index> v;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& c = o->Vertices[i].Stok;
    v.push_back(m.add_vertex(Kernel::Point_3(c.x, c.y, c.z)));
  }
  for (int i = 0; i < o->nFaces; ++i) {  // CGAL's order of our winding
    const CFace& f = o->Faces[i];
    m.add_face(v[size_t(f.v0)], v[size_t(f.v2)], v[size_t(f.v1)]);
  }
  return m;
}

struct Inputs {
  CObject3D* sheet = nullptr;  // 100 x 100 cells: 20,000 faces
  CObject3D* slab = nullptr;   // 41 x 41 cells a side: 20,172 faces
  Mesh a, b;
  double area = 0;  // of the sheet outside the slab
  Inputs() {
    sheet = Sheet(100);
    slab = Slab(41, false);
    a = ToMesh(sheet);
    b = ToMesh(slab);
    area = 4.0 - 2.0 * W * T;
  }
};

Inputs& In() {
  static Inputs in;
  return in;
}

double Ours() {
  Inputs& in = In();
  CObject3D* r = TreatmentFacesOverlap(in.sheet, in.slab);
  const double a = SurfaceArea(r);
  DeleteObject(r);
  return a;
}

double Peer() {
  Inputs& in = In();
  Mesh m = in.a;
  Mesh splitter = in.b;
  PMP::split(m, splitter);
  std::vector<Mesh::Face_index> inside;
  for (const Mesh::Face_index f : m.faces()) {
    double c[3] = {0, 0, 0};
    for (const Mesh::Vertex_index v : m.vertices_around_face(m.halfedge(f))) {
      const Kernel::Point_3& p = m.point(v);
      c[0] += p.x() / 3, c[1] += p.y() / 3, c[2] += p.z() / 3;
    }
    if (std::fabs(c[0]) < W && std::fabs(c[1] - Y) < T / 2 && std::fabs(c[2]) < D) inside.push_back(f);
  }
  for (const Mesh::Face_index f : inside) CGAL::Euler::remove_face(m.halfedge(f), m);
  return PMP::area(m);
}

bool Same(benchmark::State& state, double a) {
  const double want = In().area;
  if (std::fabs(a - want) < 1e-5 * want) return true;
  state.SkipWithError(("area " + std::to_string(a) + " instead of " + std::to_string(want)).c_str());
  return false;
}

void BM_TreatmentFacesOverlap(benchmark::State& state) {
  if (!Same(state, Ours())) return;
  for (auto _ : state) benchmark::DoNotOptimize(Ours());
  state.counters["faces"] = In().sheet->nFaces + In().slab->nFaces;
}
BENCHMARK(BM_TreatmentFacesOverlap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CgalSplitBySlab(benchmark::State& state) {
  if (!Same(state, Peer())) return;
  for (auto _ : state) benchmark::DoNotOptimize(Peer());
  state.counters["faces"] = double(In().a.number_of_faces() + In().b.number_of_faces());
}
BENCHMARK(BM_CgalSplitBySlab)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void Register() {
  AddPair("Overlap trim of a 20k-face sheet by a 20k-face slab vs CGAL split",
          "BM_TreatmentFacesOverlap/iterations:1/real_time", "BM_CgalSplitBySlab/iterations:1/real_time", 1.5);
}
const BenchSetup setup(Register);

}  // namespace
