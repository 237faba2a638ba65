// MakeThickNessRaw of a flat sheet of about 1M faces beside CGAL's
// Polygon_mesh_processing::extrude_mesh by the same offset (the sheet's normals
// are all along y, so both give the same prism). Our side includes its weld and
// its neighbours; CGAL's input is a Surface_mesh made once. Face counts and
// enclosed volumes are compared before timing.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/extrude.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>
#include <math.h>

#include <array>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/thickness/thickness.h"
#include "pairs.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

const int kSide = 707;  // 999,698 faces

CObject3D* Sheet() {
  static CObject3D* o = [] {
    std::vector<CVector> p;
    std::vector<Tri> t;
    GridMesh(kSide, p, t, 0.1f);
    CObject3D* s = new CObject3D;
    Build(*s, p, t);
    s->CalculateNormals(-1);
    return s;
  }();
  return o;
}

const Mesh& CgalSheet() {
  static Mesh m = [] {
    CObject3D* o = Sheet();
    std::vector<Kernel::Point_3> points;
    std::vector<std::array<size_t, 3>> faces;
    for (int i = 0; i < o->nVertices; ++i) points.emplace_back(o->Vertices[i].Stok.x, o->Vertices[i].Stok.y, o->Vertices[i].Stok.z);
    for (int i = 0; i < o->nFaces; ++i) faces.push_back({(size_t)o->Faces[i].v0, (size_t)o->Faces[i].v1, (size_t)o->Faces[i].v2});
    Mesh r;
    PMP::polygon_soup_to_polygon_mesh(points, faces, r);
    return r;
  }();
  return m;
}

// The offset our shell takes (along the sheet's normal by its shortest edge), as
// measured on it: the extent of the shell across the sheet.
Kernel::Vector_3 offset;
Kernel::Vector_3 Offset() { return offset; }

void MeasureOffset(const CObject3D* shell) {
  float lo = 0, hi = 0;
  for (int i = 0; i < shell->nVertices; ++i) lo = fminf(lo, shell->Vertices[i].Stok.y), hi = fmaxf(hi, shell->Vertices[i].Stok.y);
  const float n = Sheet()->Vertices[0].Norm.y;
  offset = Kernel::Vector_3(0, n > 0 ? hi - lo : lo - hi, 0);
}

void Register() {
  benchmark::RegisterBenchmark("thickness_raw/1M", [](benchmark::State& s) {
    CObject3D* r = MakeThickNessRaw(Sheet(), 1.0f);
    MeasureOffset(r);
    Mesh peer;
    PMP::extrude_mesh(CgalSheet(), peer, Offset());
    const double ours = fabs(Volume(*r)), theirs = fabs(PMP::volume(peer));
    const bool same = r->nFaces == (int)peer.number_of_faces() && fabs(ours - theirs) <= 1e-5 * theirs;
    const int faces = r->nFaces;
    DeleteObject(r);
    if (!same) {
      s.SkipWithError(("shells differ: volume " + std::to_string(ours) + " vs " + std::to_string(theirs)).c_str());
      return;
    }
    for (auto _ : s) {
      CObject3D* shell = MakeThickNessRaw(Sheet(), 1.0f);
      benchmark::DoNotOptimize(shell);
      DeleteObject(shell);
    }
    s.counters["faces"] = faces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_extrude_mesh/1M", [](benchmark::State& s) {
    const Mesh& in = CgalSheet();
    const Kernel::Vector_3 v = Offset();
    for (auto _ : s) {
      Mesh out;
      PMP::extrude_mesh(in, out, v);
      benchmark::DoNotOptimize(out.number_of_faces());
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("MakeThickNessRaw 1M-face sheet vs CGAL extrude_mesh by the same offset", "thickness_raw/1M/real_time",
          "cgal_extrude_mesh/1M/real_time", 1.0);
}
const BenchSetup setup(Register);

}  // namespace
