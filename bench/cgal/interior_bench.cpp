// InteriorScene (the formulas' Scene built-in) at 100,000 seeded points in a
// scene of 20 objects and about 50k faces (10 bumpy spheres, 10 tori, a hundred
// units across, wound about their normals), beside CGAL's Side_of_triangle_mesh
// (Epick) over each object, a point inside when one object bounds it. First
// calls include building: our face grids (InitSalesCommunautes), CGAL's meshes
// and trees; warm calls query prebuilt structures. One thread on both sides.
// The answers are compared before timing (see Register).
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "boolean_inputs.h"
#include "mesh/object/object3d.h"
#include "mesh/volumes/scene/interior.h"
#include "pairs.h"
#include "scene/qel.h"
#include "script/program.h"

namespace {

using InteriorKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using InteriorMesh = CGAL::Surface_mesh<InteriorKernel::Point_3>;
using InteriorSide = CGAL::Side_of_triangle_mesh<InteriorMesh, InteriorKernel>;

struct InteriorBenchScene {
  std::vector<CObject3D*> objects;
  std::vector<CVector> points;
};

InteriorBenchScene& InteriorBenchInput() {
  static InteriorBenchScene s = [] {
    InteriorBenchScene b;
    for (int i = 0; i < 20; i++) {
      CObject3D* o = new CObject3D;
      const CVector c{300.0f * float(i % 5), 300.0f * float(i / 5), 37.0f * float(i % 3)};
      if (i % 2 == 0)
        BooleanBumpySphere(o, 100.0f, 36, 0.08f, 0.3f * float(i), c);
      else
        BooleanFineTorus(o, 100.0f, 35.0f, 50, 25, c, CVector{20.0f * float(i), 10.0f, 0});
      o->Status = 1;
      b.objects.push_back(o);
    }
    b.points = BooleanPoints(4242, 100000, CVector{-150, -150, -150}, CVector{1350, 1050, 224});
    return b;
  }();
  return s;
}

void InteriorBenchTables(InteriorBenchScene& s) {
  for (size_t i = 0; i < s.objects.size(); i++) Scene.World[i] = s.objects[i];
  Scene.nbWorld = int(s.objects.size());
  Scene.nbAdded = 0;
}

std::vector<unsigned char> InteriorOurs(InteriorBenchScene& s) {
  std::vector<unsigned char> in(s.points.size());
  Variable v[4];
  for (size_t i = 0; i < s.points.size(); i++) {
    v[0].fval = s.points[i].x, v[1].fval = s.points[i].y, v[2].fval = s.points[i].z;
    in[i] = InteriorScene(v) != 0;
  }
  return in;
}

struct InteriorPeer {
  std::vector<std::unique_ptr<InteriorMesh>> meshes;
  std::vector<std::unique_ptr<InteriorSide>> sides;
};

std::unique_ptr<InteriorPeer> InteriorPeerBuild(InteriorBenchScene& s) {
  auto peer = std::make_unique<InteriorPeer>();
  namespace PMP = CGAL::Polygon_mesh_processing;
  for (CObject3D* o : s.objects) {
    std::vector<InteriorKernel::Point_3> points;
    std::vector<std::array<size_t, 3>> faces;
    for (int i = 0; i < o->nVertices; i++) points.emplace_back(o->Vertices[i].Calc.x, o->Vertices[i].Calc.y, o->Vertices[i].Calc.z);
    for (int i = 0; i < o->nFaces; i++) faces.push_back({size_t(o->Faces[i].v0), size_t(o->Faces[i].v1), size_t(o->Faces[i].v2)});
    PMP::repair_polygon_soup(points, faces);
    PMP::orient_polygon_soup(points, faces);
    auto mesh = std::make_unique<InteriorMesh>();
    PMP::polygon_soup_to_polygon_mesh(points, faces, *mesh);
    peer->sides.push_back(std::make_unique<InteriorSide>(*mesh));
    peer->meshes.push_back(std::move(mesh));
  }
  return peer;
}

std::vector<unsigned char> InteriorPeerQuery(InteriorPeer& peer, InteriorBenchScene& s) {
  std::vector<unsigned char> in(s.points.size());
  for (size_t i = 0; i < s.points.size(); i++) {
    const InteriorKernel::Point_3 p(s.points[i].x, s.points[i].y, s.points[i].z);
    bool inside = false;
    for (auto& side : peer.sides) inside |= (*side)(p) == CGAL::ON_BOUNDED_SIDE;  // every object, as ours
    in[i] = inside;
  }
  return in;
}

void Register() {
  benchmark::RegisterBenchmark("interior_scene/first/100k", [](benchmark::State& st) {
    InteriorBenchScene& s = InteriorBenchInput();
    InteriorBenchTables(s);
    InitSalesCommunautes();
    const std::vector<unsigned char> ours = InteriorOurs(s);
    auto peer = InteriorPeerBuild(s);
    const std::vector<unsigned char> theirs = InteriorPeerQuery(*peer, s);
    int differ = 0, inside = 0;
    for (size_t i = 0; i < ours.size(); i++) differ += ours[i] != theirs[i], inside += ours[i];
    // Points within the edge tolerance (0.1 squared units) of a face may differ.
    if (differ > int(ours.size()) / 1000) {
      st.SkipWithError(("answers differ at " + std::to_string(differ) + " points").c_str());
      return;
    }
    for (auto _ : st) {
      InitSalesCommunautes();
      benchmark::DoNotOptimize(InteriorOurs(s));
    }
    st.counters["inside"] = inside;
    st.counters["differ"] = differ;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_side_of_mesh/first/100k", [](benchmark::State& st) {
    InteriorBenchScene& s = InteriorBenchInput();
    for (auto _ : st) {
      auto peer = InteriorPeerBuild(s);
      benchmark::DoNotOptimize(InteriorPeerQuery(*peer, s));
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("interior_scene/warm/100k", [](benchmark::State& st) {
    InteriorBenchScene& s = InteriorBenchInput();
    InteriorBenchTables(s);
    InitSalesCommunautes();
    for (auto _ : st) benchmark::DoNotOptimize(InteriorOurs(s));
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_side_of_mesh/warm/100k", [](benchmark::State& st) {
    InteriorBenchScene& s = InteriorBenchInput();
    auto peer = InteriorPeerBuild(s);
    InteriorPeerQuery(*peer, s);  // trees built on the first query
    for (auto _ : st) benchmark::DoNotOptimize(InteriorPeerQuery(*peer, s));
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("InteriorScene 100k points, 20 objects of 50k faces, built in the call, vs CGAL Side_of_triangle_mesh",
          "interior_scene/first/100k/real_time", "cgal_side_of_mesh/first/100k/real_time", 2.0);
  AddPair("InteriorScene 100k points, 20 objects of 50k faces, warm, vs CGAL Side_of_triangle_mesh",
          "interior_scene/warm/100k/real_time", "cgal_side_of_mesh/warm/100k/real_time", 2.0);
}
const BenchSetup setup(Register);

}  // namespace
