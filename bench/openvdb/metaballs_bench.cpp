// The metaball preview (one refinement step, the drawable-copy setting) beside
// OpenVDB's volumeToMesh of a FloatGrid holding the same potential at the same
// active grid points. Both sides sample the field in the timed loop. Before
// timing, both meshes must span the same box within two cells (the two methods
// place different vertices, so the meshes are not equal); the volumes they
// enclose are printed beside it, as the peer's active points only approximate
// ours along the tubes.
// Both run on one thread.
#include <benchmark/benchmark.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "first_call.h"
#include "isosurface_literal.h"
#include "mesh/volumes/metaballs.h"
#include "pairs.h"
#include "peak_memory.h"
#include "vdb_surface.h"

namespace {

CMetaballs* VdbBenchSet(int balls, float cs, int steps) {
  static std::unique_ptr<CMetaballs> sets[2][2][2];
  const int b = balls == 200, c = cs < 0.075f, s = steps > 1;
  if (!sets[b][c][s]) {
    sets[b][c][s] = std::make_unique<CMetaballs>();
    IsoSeededSet(*sets[b][c][s], balls, 20, 76, cs);
    sets[b][c][s]->VertexBuffer = steps > 1 ? 0 : 1;
    sets[b][c][s]->Iter = steps;
  }
  return sets[b][c][s].get();
}

void BM_MetaballsPreview(benchmark::State& state) {
  CMetaballs* m = VdbBenchSet((int)state.range(0), state.range(1) / 1000.0f, (int)state.range(2));
  for (auto _ : state) {
    m->Calculate();
    benchmark::DoNotOptimize(m->Result.nFaces);
  }
  state.counters["faces"] = m->Result.nFaces;
  m->Free();
}

void BM_OpenVdbVolumeToMesh(benchmark::State& state) {
  openvdb::initialize();
  CMetaballs* m = VdbBenchSet((int)state.range(0), state.range(1) / 1000.0f, (int)state.range(2));
  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec4I> quads;
  std::vector<openvdb::Vec3I> tris;
  for (auto _ : state) benchmark::DoNotOptimize(VdbPeerMesh(*m, &points, &quads, &tris));
  state.counters["faces"] = (double)(2 * quads.size() + tris.size());
}

#define VDB_ARGS ->Args({50, 100, 1})->Args({200, 100, 1})->Args({50, 50, 1})->Args({200, 50, 1})->Args({200, 100, 4})
BENCHMARK(BM_MetaballsPreview) VDB_ARGS->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenVdbVolumeToMesh) VDB_ARGS->Unit(benchmark::kMillisecond)->UseRealTime();

void VdbSetup() {
  openvdb::initialize();
  // One thread on both sides: the polygoniser runs on its caller's thread.
  static tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
  // Both sides give the same surface on every input.
  const int cases[5][3] = {{50, 100, 1}, {200, 100, 1}, {50, 50, 1}, {200, 50, 1}, {200, 100, 4}};
  for (const auto& c : cases) {
    CMetaballs* m = VdbBenchSet(c[0], c[1] / 1000.0f, c[2]);
    m->Calculate();
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec4I> quads;
    std::vector<openvdb::Vec3I> tris;
    VdbPeerMesh(*m, &points, &quads, &tris);
    const double ours = m->Result.nFaces, peer = 2.0 * quads.size() + tris.size();
    std::printf("metaballs %d balls, cell %g, %d steps: %d faces (%d vertices) here, %.0f triangles (quads split, %zu points) there\n",
                c[0], c[1] / 1000.0, c[2], m->Result.nFaces, m->Result.nVertices, peer, points.size());
    const VdbSurface a = VdbOurs(m->Result), b = VdbPeer(points, quads, tris);
    const CVector da = a.hi - a.lo, db = b.hi - b.lo;
    const float slack = 2 * m->CellSize;
    const double va = std::fabs(a.volume), vb = std::fabs(b.volume);
    const bool same = ours > 0 && peer > 0 &&
                      std::fabs(da.x - db.x) <= slack && std::fabs(da.y - db.y) <= slack &&
                      std::fabs(da.z - db.z) <= slack;
    std::printf("  enclosed volumes %.4f and %.4f (%+.1f%%), box %.3f %.3f %.3f and %.3f %.3f %.3f\n", va, vb,
                100.0 * (va - vb) / vb, da.x, da.y, da.z, db.x, db.y, db.z);
    if (!same) {
      std::fprintf(stderr, "metaball bench: the two meshes are not the same surface\n");
      std::exit(1);
    }
    m->Free();
    // The peak resident growth of one call of each side in a fresh process.
    const double ours_mib = PeakMiB([m] {
      m->Calculate();
      m->Free();
    });
    const double peer_mib = PeakMiB([m] {
      std::vector<openvdb::Vec3s> p;
      std::vector<openvdb::Vec4I> q;
      std::vector<openvdb::Vec3I> t;
      VdbPeerMesh(*m, &p, &q, &t);
    });
    std::printf("  peak memory of a first call %.1f MiB here, %.1f MiB there\n", ours_mib, peer_mib);
  }
  AddPair("Metaball preview 50 balls + 20 tubes, cell 0.1 vs OpenVDB volumeToMesh",
          "BM_MetaballsPreview/50/100/1/real_time", "BM_OpenVdbVolumeToMesh/50/100/1/real_time", 1.0);
  AddPair("Metaball preview 200 balls + 20 tubes, cell 0.1 vs OpenVDB volumeToMesh",
          "BM_MetaballsPreview/200/100/1/real_time", "BM_OpenVdbVolumeToMesh/200/100/1/real_time", 1.0);
  AddPair("Metaball preview 50 balls + 20 tubes, cell 0.05 vs OpenVDB volumeToMesh",
          "BM_MetaballsPreview/50/50/1/real_time", "BM_OpenVdbVolumeToMesh/50/50/1/real_time", 1.0);
  AddPair("Metaball preview 200 balls + 20 tubes, cell 0.05 vs OpenVDB volumeToMesh",
          "BM_MetaballsPreview/200/50/1/real_time", "BM_OpenVdbVolumeToMesh/200/50/1/real_time", 1.0);
  AddPair("Metaballs 200 balls + 20 tubes, cell 0.1, 4 steps, no buffer vs OpenVDB volumeToMesh",
          "BM_MetaballsPreview/200/100/4/real_time", "BM_OpenVdbVolumeToMesh/200/100/4/real_time", 1.0);
  CMetaballs* first = VdbBenchSet(200, 0.1f, 1);
  AddFirstCallPair(
      "Metaball preview 200 balls + 20 tubes, cell 0.1 vs OpenVDB volumeToMesh, first call in a fresh process",
      "BM_MetaballsPreviewFirstCall",
      [first] {
        first->Calculate();
        const bool ok = first->Result.nFaces > 0;
        first->Free();
        return ok;
      },
      "BM_OpenVdbVolumeToMeshFirstCall",
      [first] {
        std::vector<openvdb::Vec3s> p;
        std::vector<openvdb::Vec4I> q;
        std::vector<openvdb::Vec3I> t;
        return VdbPeerMesh(*first, &p, &q, &t) > 0;
      },
      1.0);
}
const BenchSetup vdb_setup(VdbSetup);

}  // namespace
