// ReModelizeObjectTriangulate at resolution 60 (mode 0, every face kept) on a
// scan of 199,712 faces (two crossing bumpy ellipsoids) beside CGAL 5.5's
// advancing-front surface reconstruction (its default radius ratio bound 5 and
// beta 0.52) of the same cell vertices, which DelaunayCellVertices gives.
// A ballpark: the two triangulations differ, so each side prints its face
// count, border edges, area and volume (neither surface is closed, and the
// crossing blobs' inner parts are sampled too, so the volumes are only shown),
// and the counts must lie within 25 % and the areas within 10 % before timing. Our side starts from the scan (its
// weld and sampling included: the cell vertices alone are timed in a row of
// their own); CGAL's from the cell vertices. One thread each. The warm rows
// time calls after an untimed one; the first-call rows one call in a fresh
// child; the peak memory of one call is printed beside each.
#include <benchmark/benchmark.h>

#include <CGAL/Advancing_front_surface_reconstruction.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fresh_call.h"
#include "mesh/object/object3d.h"
#include "modelling/scene/remodelize.h"
#include "pairs.h"
#include "peak_memory.h"
#include "scan_blobs.h"

namespace {

typedef CGAL::Exact_predicates_inexact_constructions_kernel AfsrKernel;
typedef AfsrKernel::Point_3 AfsrPoint;
typedef std::array<std::size_t, 3> AfsrFacet;

const int kResolution = 60;

CObject3D* TheScan() {
  static CObject3D* o = scan_blobs::Scan(159);
  return o;
}

const std::vector<AfsrPoint>& CellPoints() {
  static const std::vector<AfsrPoint> points = [] {
    std::vector<CVector> means;
    DelaunayCellVertices(TheScan(), kResolution, means);
    std::vector<AfsrPoint> p;
    p.reserve(means.size());
    for (const CVector& m : means) p.emplace_back(m.x, m.y, m.z);
    return p;
  }();
  return points;
}

CObject3D* Ours() { return ReModelizeObjectTriangulate(TheScan(), kResolution, 0, 0); }

std::vector<AfsrFacet> Peer() {
  const std::vector<AfsrPoint>& p = CellPoints();
  std::vector<AfsrFacet> facets;
  CGAL::advancing_front_surface_reconstruction(p.begin(), p.end(), std::back_inserter(facets));
  return facets;
}

// Faces, edges used by one face, area and |volume| of a triangle list.
struct Shape {
  size_t faces = 0, border = 0;
  double area = 0, volume = 0;
};

template <typename Corner>
Shape Measure(size_t faces, const Corner& corner) {
  Shape s;
  s.faces = faces;
  std::map<std::pair<size_t, size_t>, int> uses;
  for (size_t f = 0; f < faces; ++f) {
    size_t v[3];
    double p[3][3];
    for (int k = 0; k < 3; ++k) corner(f, k, v[k], p[k]);
    for (int k = 0; k < 3; ++k) ++uses[std::minmax(v[k], v[(k + 1) % 3])];
    const double a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    s.area += 0.5 * sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    s.volume += (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                 p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) /
                6.0;
  }
  for (const auto& u : uses) s.border += u.second == 1;
  s.volume = fabs(s.volume);
  return s;
}

std::string Check() {
  static std::string fault = "unchecked";
  if (fault != "unchecked") return fault;
  CObject3D* o = Ours();
  const std::vector<AfsrFacet> facets = Peer();
  if (!o) return fault = "no surface of ours";
  const Shape a = Measure((size_t)o->nFaces, [o](size_t f, int k, size_t& v, double* p) {
    const CFace& F = o->Faces[f];
    v = (size_t)(k == 0 ? F.v0 : k == 1 ? F.v1 : F.v2);
    const CVector& q = o->Vertices[v].Stok;
    p[0] = q.x, p[1] = q.y, p[2] = q.z;
  });
  const std::vector<AfsrPoint>& pts = CellPoints();
  const Shape b = Measure(facets.size(), [&](size_t f, int k, size_t& v, double* p) {
    v = facets[f][(size_t)k];
    p[0] = pts[v].x(), p[1] = pts[v].y(), p[2] = pts[v].z();
  });
  printf("advancing fronts over %zu cell vertices of %d faces: ours %zu faces (%d vertices), %zu border edges, area "
         "%.4f, volume %.4f; CGAL %zu faces, %zu border edges, area %.4f, volume %.4f\n",
         pts.size(), TheScan()->nFaces, a.faces, o->nVertices, a.border, a.area, a.volume, b.faces, b.border, b.area,
         b.volume);
  DeleteObject(o);
  const double faces = (double)a.faces / (double)std::max<size_t>(b.faces, 1), area = a.area / std::max(b.area, 1e-30);
  fault = b.faces > 0 && faces > 0.75 && faces < 1.25 && fabs(area - 1) < 0.1
              ? ""
              : "the surfaces differ (faces " + std::to_string(a.faces) + " / " + std::to_string(b.faces) + ")";
  return fault;
}

void RunOurs() { DeleteObject(Ours()); }
void RunPeer() { benchmark::DoNotOptimize(Peer().size()); }
void RunCells() {
  std::vector<CVector> means;
  DelaunayCellVertices(TheScan(), kResolution, means);
}

template <void (*run)()>
void Warm(benchmark::State& s) {
  const std::string fault = Check();
  if (!fault.empty()) return s.SkipWithError(fault.c_str());
  const double peak = PeakMiB(run);
  run();
  for (auto _ : s) run();
  s.counters["peak_MiB"] = peak;
}

template <void (*run)()>
void First(benchmark::State& s) {
  const std::string fault = Check();
  if (!fault.empty()) return s.SkipWithError(fault.c_str());
  FirstCalls(s, run);
}

void Setup() {
  TheScan();
  CellPoints();
  benchmark::RegisterBenchmark("afsr_ours/200k", Warm<RunOurs>)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("afsr_cgal/200k", Warm<RunPeer>)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("afsr_cell_vertices/200k", Warm<RunCells>)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("afsr_ours_first_call/200k", First<RunOurs>)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(4);
  benchmark::RegisterBenchmark("afsr_cgal_first_call/200k", First<RunPeer>)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(4);
  AddPair("ReModelizeObjectTriangulate 60, 200k-face scan vs CGAL advancing front on its cell vertices (ballpark), warm",
          "afsr_ours/200k/real_time", "afsr_cgal/200k/real_time", 2.0);
  AddPair("ReModelizeObjectTriangulate 60, 200k-face scan vs CGAL advancing front on its cell vertices (ballpark), "
          "first call",
          "afsr_ours_first_call/200k/iterations:4/manual_time", "afsr_cgal_first_call/200k/iterations:4/manual_time",
          2.0);
}
const BenchSetup kSetup(Setup);

}  // namespace
