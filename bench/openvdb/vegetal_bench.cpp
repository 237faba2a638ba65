// The metaball trunk of the default tree (its strands, blobs and roots as the
// tree generator puts them in the field) polygonised at the tree's two cell
// sizes (0.23 full detail, 0.45 coarse) beside OpenVDB's volumeToMesh of the
// same potential at the same active points, as the metaball pairs do. Both
// meshes must span the same box within two cells before timing; the triangle
// counts are printed. Both run on one thread.
#include <benchmark/benchmark.h>
#include <openvdb/openvdb.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "default_tree.h"
#include "mesh/volumes/metaballs.h"
#include "pairs.h"
#include "vdb_surface.h"
#include "world/vegetal.h"

namespace {

// The default tree's field at cell size cs, set as the generator sets it.
CMetaballs* TrunkField(float cs) {
  static std::unique_ptr<CMetaballs> fields[2];
  std::unique_ptr<CMetaballs>& f = fields[cs > 0.3f];
  if (f) return f.get();
  f = std::make_unique<CMetaballs>();
  static CVegetalParams p = DefaultTreeParams();
  CVegetal v;
  v.begin(&p, 0);
  v.metaballs = f.get();
  f->Centring = f->VertexBuffer = f->Normals = 0;
  CVector d = {SMALLF, -1, 0};
  d.Normalise();
  v.recursMeta(0, CVector{0, 0, 0}, d, 5.0f);
  v.metaballs = nullptr;
  f->SetEquipotentielle(3.8f, 0.0001f);
  f->CellSize = cs;
  return f.get();
}

void BM_TreeTrunk(benchmark::State& state) {
  CMetaballs* m = TrunkField(state.range(0) / 100.0f);
  for (auto _ : state) {
    m->Calculate();
    benchmark::DoNotOptimize(m->Result.nFaces);
  }
  state.counters["faces"] = m->Result.nFaces;
  m->Free();
}

void BM_TreeTrunkVdb(benchmark::State& state) {
  openvdb::initialize();
  CMetaballs* m = TrunkField(state.range(0) / 100.0f);
  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec4I> quads;
  std::vector<openvdb::Vec3I> tris;
  for (auto _ : state) benchmark::DoNotOptimize(VdbPeerMesh(*m, &points, &quads, &tris));
  state.counters["faces"] = (double)(2 * quads.size() + tris.size());
}

BENCHMARK(BM_TreeTrunk)->Arg(23)->Arg(45)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeTrunkVdb)->Arg(23)->Arg(45)->Unit(benchmark::kMillisecond)->UseRealTime();

void TrunkSetup() {
  openvdb::initialize();
  static tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
  for (int c : {23, 45}) {
    CMetaballs* m = TrunkField(c / 100.0f);
    m->Calculate();
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec4I> quads;
    std::vector<openvdb::Vec3I> tris;
    VdbPeerMesh(*m, &points, &quads, &tris);
    const double peer = 2.0 * quads.size() + tris.size();
    const VdbSurface a = VdbOurs(m->Result), b = VdbPeer(points, quads, tris);
    const CVector da = a.hi - a.lo, db = b.hi - b.lo;
    const float slack = 2 * m->CellSize;
    std::printf("default tree trunk, %d balls and %d tubes, cell %.2f: %d triangles here, %.0f there (quads split)\n",
                m->nBalls, m->nTubes, c / 100.0, m->Result.nFaces, peer);
    if (!(m->Result.nFaces > 0 && peer > 0 && std::fabs(da.x - db.x) <= slack && std::fabs(da.y - db.y) <= slack &&
          std::fabs(da.z - db.z) <= slack)) {
      std::fprintf(stderr, "tree trunk bench: the two meshes are not the same surface\n");
      std::exit(1);
    }
    m->Free();
  }
  AddPair("Default tree's metaball trunk, cell 0.23, vs OpenVDB volumeToMesh", "BM_TreeTrunk/23/real_time",
          "BM_TreeTrunkVdb/23/real_time", 1.0);
  AddPair("Default tree's metaball trunk, cell 0.45, vs OpenVDB volumeToMesh", "BM_TreeTrunk/45/real_time",
          "BM_TreeTrunkVdb/45/real_time", 1.0);
}
const BenchSetup trunk_setup(TrunkSetup);

}  // namespace
