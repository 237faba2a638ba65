// The grounding kernel of ResetToGround (CGroundFaces: its box tree built, then
// one vertical segment a dropped object, from Coo.y - radius up to
// Coo.y + 1000) over a terrain of about 200k faces, beside CGAL's AABB_tree
// over the same triangles (Epick, built in the timing too) and a
// first-intersection query of the ray up from the same start, its hit kept
// when it lies within the segment. 10,000 objects; the landing heights are
// compared before timing.
#include <benchmark/benchmark.h>
#include <math.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/select/ground.h"
#include "aabb_terrain.h"
#include "pairs.h"

namespace {

using aabb_terrain::Kernel;
using aabb_terrain::Tree;
using aabb_terrain::Triangles;

enum { kCells = 316, kDrops = 10000 };
const float kRise = 1000.0f;

struct Drop {
  CVector a, b;  // the segment of one object
};

struct Input {
  CObject3D terrain;
  Triangles triangles;
  std::vector<Drop> drops;
  Input() {
    const int n = kCells;
    aabb_terrain::WavyTerrain(terrain, n);
    triangles = aabb_terrain::PlacedTriangles(terrain);
    unsigned s = 7;
    auto unit = [&s] { return (float)((s = s * 1664525u + 1013904223u) >> 8) / 16777216.0f; };
    for (int i = 0; i < kDrops; ++i) {
      const float x = 0.5f + (n - 1) * unit(), z = 0.5f + (n - 1) * unit(), y = -20.0f, r = 1.0f;
      drops.push_back({CVector{x, y - r, z}, CVector{x, y + kRise, z}});
    }
  }
};

Input& In() {
  static Input in;
  return in;
}

void Ours(std::vector<float>& heights) {
  Input& in = In();
  CGroundFaces ground;
  ground.Build(&in.terrain);
  heights.resize(in.drops.size());
  for (size_t i = 0; i < in.drops.size(); ++i) {
    CVector b = in.drops[i].b;
    ground.Lower(in.drops[i].a, b);
    heights[i] = b.y;
  }
}

void Peer(std::vector<float>& heights) {
  Input& in = In();
  Tree tree(in.triangles.begin(), in.triangles.end());
  tree.accelerate_distance_queries();
  heights.resize(in.drops.size());
  for (size_t i = 0; i < in.drops.size(); ++i) {
    const Drop& d = in.drops[i];
    const Kernel::Ray_3 ray(Kernel::Point_3(d.a.x, d.a.y, d.a.z), Kernel::Vector_3(0, 1, 0));
    float y = d.b.y;
    if (const auto hit = tree.first_intersection(ray))
      if (const Kernel::Point_3* p = boost::get<Kernel::Point_3>(&hit->first))
        if (p->y() <= d.b.y) y = (float)p->y();
    heights[i] = y;
  }
}

void Register() {
  benchmark::RegisterBenchmark("ground_drops/200k", [](benchmark::State& s) {
    std::vector<float> ours, peer;
    Ours(ours);
    Peer(peer);
    float worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = fmaxf(worst, fabsf(ours[i] - peer[i]));
    if (!(worst < 1e-3f)) {
      s.SkipWithError(("heights differ by up to " + std::to_string(worst)).c_str());
      return;
    }
    for (auto _ : s) Ours(ours);
    s.counters["faces"] = In().terrain.nFaces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_aabb_drops/200k", [](benchmark::State& s) {
    std::vector<float> peer;
    for (auto _ : s) Peer(peer);
    s.counters["faces"] = In().terrain.nFaces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("ResetToGround kernel, 10,000 drops on 200k terrain faces vs CGAL AABB_tree first intersection",
          "ground_drops/200k/real_time", "cgal_aabb_drops/200k/real_time", 1.5);
}
const BenchSetup setup(Register);

}  // namespace
