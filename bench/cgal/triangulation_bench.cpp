// Triangularisation0 of a wavy 500-point outline with three holes beside CGAL's
// constrained Delaunay triangulation of the same outlines (inserted as polygon
// constraints; CGAL then holds the triangulation of their convex hull).
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/polygons/triangulation.h"
#include "pairs.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel>;

struct Pt {
  float x, y;
};

// Outlines: a clockwise wavy ring of 500 points, then three counter-clockwise
// 20-point holes.
std::vector<std::vector<Pt>> Outlines() {
  std::vector<std::vector<Pt>> o;
  std::vector<Pt> ring;
  for (int i = 0; i < 500; ++i) {
    const double a = -2 * M_PI * i / 500, r = 100 + 8 * sin(12 * a);
    ring.push_back({(float)(r * cos(a)), (float)(r * sin(a))});
  }
  o.push_back(ring);
  const Pt centres[3] = {{-40, 0}, {40, 0}, {0, 45}};
  for (const Pt& c : centres) {
    std::vector<Pt> hole;
    for (int i = 0; i < 20; ++i) {
      const double a = 2 * M_PI * i / 20;
      hole.push_back({(float)(c.x + 15 * cos(a)), (float)(c.y + 15 * sin(a))});
    }
    o.push_back(hole);
  }
  return o;
}

void Register() {
  static const std::vector<std::vector<Pt>> outlines = Outlines();
  static std::vector<CVertex> vertices;
  for (const auto& outline : outlines)
    for (const Pt& p : outline) {
      CVertex v{};
      v.Stok.Init(p.x, p.y, 0);
      vertices.push_back(v);
    }

  benchmark::RegisterBenchmark("Triangularisation0/500_points_3_holes", [](benchmark::State& s) {
    const CVector N{0, 0, 1};
    int faces = 0;
    for (auto _ : s) {
      CList<CFigure> figures;
      int index = 0;
      for (const auto& outline : outlines) {
        CFigure* f = figures.InsertLast();
        for (size_t i = 0; i < outline.size(); ++i) f->Add(index++);
      }
      CTriangulationOutput out;
      Triangularisation0(vertices.data(), &figures, N, &out, 0, 0, 0, 0, 0);
      faces = out.nFaces;
      out.Free();
    }
    s.counters["triangles"] = faces;
  })->Unit(benchmark::kMicrosecond);

  benchmark::RegisterBenchmark("cgal_constrained_delaunay/500_points_3_holes", [](benchmark::State& s) {
    int faces = 0;
    for (auto _ : s) {
      Cdt cdt;
      for (const auto& outline : outlines) {
        CGAL::Polygon_2<Kernel> polygon;
        for (const Pt& p : outline) polygon.push_back(Kernel::Point_2(p.x, p.y));
        cdt.insert_constraint(polygon.vertices_begin(), polygon.vertices_end(), true);
      }
      faces = (int)cdt.number_of_faces();
    }
    s.counters["triangles"] = faces;
  })->Unit(benchmark::kMicrosecond);

  AddPair("Triangularisation0 500 points, 3 holes vs CGAL constrained Delaunay",
          "Triangularisation0/500_points_3_holes", "cgal_constrained_delaunay/500_points_3_holes", 3.0);
}

const BenchSetup setup(Register);

}  // namespace
