// The single oriented box (POBFrom2 at depth 0) of a turned ellipsoid of 200,000
// faces beside CGAL's oriented_bounding_box on the same points, and the depth-4
// centre-split tree (POBFrom2zero, up to 31 boxes) beside them as a figure of
// its own. Before timing, our box must hold every vertex and the two volumes
// are printed side by side; on this shape the principal axes' box is close to
// the smallest one, so the two must agree within 5 %.
#ifndef CGAL_EIGEN3_ENABLED
#define CGAL_EIGEN3_ENABLED 1
#endif
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/optimal_bounding_box.h>
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>

#include <array>
#include <vector>

#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "mesh_helpers.h"
#include "pairs.h"
#include "test_rng.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;

const int kRings = 250, kSectors = 400;  // 2 x 250 x 400 = 200,000 faces

CObject3D* Ellipsoid() {
  static CObject3D* o = [] {
    std::vector<CVector> p;
    std::vector<Tri> t;
    const CMatrix Q = SeededRotation(7);
    for (int r = 0; r <= kRings; ++r)
      for (int s = 0; s < kSectors; ++s) {
        const float a = 3.1415927f * r / kRings, b = 6.2831853f * s / kSectors;
        const CVector q{3.0f * sinf(a) * cosf(b), 2.0f * cosf(a), 1.0f * sinf(a) * sinf(b)};
        p.push_back(q * Q);
      }
    for (int r = 0; r < kRings; ++r)
      for (int s = 0; s < kSectors; ++s) {
        const int a = r * kSectors + s, b = r * kSectors + (s + 1) % kSectors, c = a + kSectors, d = b + kSectors;
        t.push_back({a, c, b});
        t.push_back({b, c, d});
      }
    CObject3D* e = new CObject3D;
    Build(*e, p, t);
    return e;
  }();
  return o;
}

const std::vector<Point>& Points() {
  static std::vector<Point> points = [] {
    std::vector<Point> r;
    const CObject3D* o = Ellipsoid();
    for (int i = 0; i < o->nVertices; ++i) r.emplace_back(o->Vertices[i].Stok.x, o->Vertices[i].Stok.y, o->Vertices[i].Stok.z);
    return r;
  }();
  return points;
}

double OurVolume(const CPOB& b) { return 8.0 * b.extentMax[0] * b.extentMax[1] * b.extentMax[2]; }

// The box's volume from one corner and its three edges: the only three of the
// other corners whose directions from it are at right angles to each other.
double CgalVolume(const std::array<Point, 8>& c) {
  std::array<Kernel::Vector_3, 7> e;
  for (int i = 0; i < 7; ++i) e[i] = c[i + 1] - c[0];
  auto square = [](double a, double b, double d) { return a * a <= 1e-8 * b * d; };
  for (int i = 0; i < 7; ++i)
    for (int j = i + 1; j < 7; ++j)
      for (int k = j + 1; k < 7; ++k) {
        const double ii = CGAL::to_double(e[i] * e[i]), jj = CGAL::to_double(e[j] * e[j]), kk = CGAL::to_double(e[k] * e[k]);
        if (square(CGAL::to_double(e[i] * e[j]), ii, jj) && square(CGAL::to_double(e[i] * e[k]), ii, kk) &&
            square(CGAL::to_double(e[j] * e[k]), jj, kk))
          return fabs(CGAL::to_double(CGAL::cross_product(e[i], e[j]) * e[k]));
      }
  return 0;
}

bool Holds(const CPOB& b, const CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector d = o->Vertices[i].Stok - b.centre;
    for (int k = 0; k < 3; ++k)
      if (fabsf(b.axis[k].dot(d)) > b.extentMax[k] + 1e-4f) return false;
  }
  return true;
}

void FreeTree(CPOB* b) {
  CPhysicObject holder;
  holder.FreePob(b);
}

void Register() {
  benchmark::RegisterBenchmark("pob_from2_depth0/200k", [](benchmark::State& s) {
    CObject3D* o = Ellipsoid();
    CPOBGenerator gen;
    CPOB* box = gen.POBFrom2(o, 0, 0);
    std::array<Point, 8> peer;
    CGAL::oriented_bounding_box(Points(), peer, CGAL::parameters::random_seed(1));
    const double ours = box ? OurVolume(*box) : 0, theirs = CgalVolume(peer);
    const bool held = box && Holds(*box, o);
    static bool said = false;
    if (!said)
      printf("box volume of the 200k-face ellipsoid: POBFrom2 %.4f, CGAL oriented_bounding_box %.4f (ratio %.4f)\n",
             ours, theirs, theirs > 0 ? ours / theirs : 0.0);
    said = true;
    FreeTree(box);
    if (!held || !(theirs > 0) || fabs(ours / theirs - 1) > 0.05) {
      s.SkipWithError("boxes disagree: ours does not hold the mesh or the volumes differ by more than 5 %");
      return;
    }
    for (auto _ : s) {
      CPOB* b = gen.POBFrom2(o, 0, 0);
      benchmark::DoNotOptimize(b);
      FreeTree(b);
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_oriented_bounding_box/200k", [](benchmark::State& s) {
    const std::vector<Point>& points = Points();
    for (auto _ : s) {
      std::array<Point, 8> box;
      CGAL::oriented_bounding_box(points, box, CGAL::parameters::random_seed(1));
      benchmark::DoNotOptimize(box);
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("pob_from2zero_depth4/200k", [](benchmark::State& s) {
    CObject3D* o = Ellipsoid();
    CPOBGenerator gen;
    CPOB* tree = gen.POBFrom2zero(o, 0, 4);
    const bool ok = tree && tree->kind == 1 && Holds(*tree, o);
    static bool said = false;
    if (tree && !said) printf("POBFrom2zero depth 4: root box volume %.4f, %d leaves\n", OurVolume(*tree), tree->leafCount);
    said = true;
    FreeTree(tree);
    if (!ok) {
      s.SkipWithError("the tree's root does not hold the mesh");
      return;
    }
    for (auto _ : s) {
      CPOB* t = gen.POBFrom2zero(o, 0, 4);
      benchmark::DoNotOptimize(t);
      FreeTree(t);
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("POBFrom2 depth 0 vs CGAL oriented_bounding_box, one box of the same 200k-face ellipsoid",
          "pob_from2_depth0/200k/real_time", "cgal_oriented_bounding_box/200k/real_time", 1.0);
}
const BenchSetup setup(Register);

}  // namespace
