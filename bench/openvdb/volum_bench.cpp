// The voxel volume's Calculate (three refinement steps) on a 256^3 noisy
// sphere of bytes beside OpenVDB's volumeToMesh of a FloatGrid built from the
// same bytes (copyFromDense, the build timed with it). At cell size 2 the peer's
// grid holds every second voxel on each axis, the points our grid samples.
// Before timing, both meshes must span the same box within two cells; their
// enclosed volumes are printed beside it. Both run on one thread.
#include <benchmark/benchmark.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "first_call.h"
#include "mesh/volumes/volum.h"
#include "pairs.h"
#include "peak_memory.h"
#include "vdb_surface.h"
#include "volum_literal.h"

namespace {

const int kVoxN = 256;
const float kVoxLevel = 15.1f;

// Radius 100 at 128 (15.1 about 4.7 voxels further out), 24 a voxel of ramp,
// +-12 of noise: a bumpy surface about 105 voxels from the middle.
const std::vector<unsigned char>& VoxBytes() {
  static const std::vector<unsigned char> v = VolumNoisySphere(kVoxN, 100, 24, 12, 256);
  return v;
}

CVolum* VoxVolum(int cs) {
  static CVolum v[3];
  CVolum& o = v[cs];
  if (!o.Voxels) {
    o.SetVolum(VoxBytes().data(), kVoxN);
    o.SetEquipotentielle(kVoxLevel, 1);
    o.CellSize = (float)cs;
    o.Init();
  }
  return &o;
}

size_t VoxPeerMesh(int cs, std::vector<unsigned char>* sub, std::vector<openvdb::Vec3s>* points,
                   std::vector<openvdb::Vec4I>* quads, std::vector<openvdb::Vec3I>* tris) {
  return VdbVoxelsMesh(VoxBytes().data(), kVoxN, cs, kVoxLevel, sub, points, quads, tris);
}

void BM_VolumCalculate(benchmark::State& state) {
  CVolum* v = VoxVolum((int)state.range(0));
  VOLUM_K_ITERATIONS = 3;
  for (auto _ : state) benchmark::DoNotOptimize(v->Calculate());
  state.counters["faces"] = v->mesh.nFaces;
}

void BM_OpenVdbVoxelsToMesh(benchmark::State& state) {
  openvdb::initialize();
  const int cs = (int)state.range(0);
  std::vector<unsigned char> sub;
  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec4I> quads;
  std::vector<openvdb::Vec3I> tris;
  for (auto _ : state) benchmark::DoNotOptimize(VoxPeerMesh(cs, &sub, &points, &quads, &tris));
  state.counters["faces"] = (double)(2 * quads.size() + tris.size());
}

BENCHMARK(BM_VolumCalculate)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenVdbVoxelsToMesh)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void VoxSetup() {
  openvdb::initialize();
  static tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
  for (int cs : {1, 2}) {
    CVolum* v = VoxVolum(cs);
    VOLUM_K_ITERATIONS = 3;
    v->Calculate();
    std::vector<unsigned char> sub;
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec4I> quads;
    std::vector<openvdb::Vec3I> tris;
    VoxPeerMesh(cs, &sub, &points, &quads, &tris);
    const VdbSurface a = VdbOurs(v->mesh), b = VdbPeer(points, quads, tris);
    const double peer = 2.0 * quads.size() + tris.size();
    std::printf("voxels 256^3, cell %d: %d faces here, %.0f triangles (quads split) there\n", cs, v->mesh.nFaces, peer);
    std::printf("  enclosed volumes %.1f and %.1f (%+.2f%%), box %.2f..%.2f %.2f..%.2f %.2f..%.2f and %.2f..%.2f %.2f..%.2f %.2f..%.2f\n",
                std::fabs(a.volume), std::fabs(b.volume), 100.0 * (std::fabs(a.volume) - std::fabs(b.volume)) / std::fabs(b.volume), a.lo.x, a.hi.x, a.lo.y, a.hi.y, a.lo.z, a.hi.z, b.lo.x, b.hi.x,
                b.lo.y, b.hi.y, b.lo.z, b.hi.z);
    const float slack = 2.0f * (float)cs;
    const bool same = v->mesh.nFaces > 0 && peer > 0 && std::fabs(a.lo.x - b.lo.x) <= slack &&
                      std::fabs(a.lo.y - b.lo.y) <= slack && std::fabs(a.lo.z - b.lo.z) <= slack &&
                      std::fabs(a.hi.x - b.hi.x) <= slack && std::fabs(a.hi.y - b.hi.y) <= slack &&
                      std::fabs(a.hi.z - b.hi.z) <= slack;
    if (!same) {
      std::fprintf(stderr, "voxel bench: the two meshes are not the same surface\n");
      std::exit(1);
    }
    const double ours_mib = PeakMiB([v] { v->Calculate(); });
    const double peer_mib = PeakMiB([cs] {
      std::vector<unsigned char> s;
      std::vector<openvdb::Vec3s> p;
      std::vector<openvdb::Vec4I> q;
      std::vector<openvdb::Vec3I> t;
      VoxPeerMesh(cs, &s, &p, &q, &t);
    });
    std::printf("  peak memory of a first call %.1f MiB here, %.1f MiB there\n", ours_mib, peer_mib);
  }
  AddPair("Voxel volume 256^3 noisy sphere, cell 1, 3 steps vs OpenVDB copyFromDense + volumeToMesh",
          "BM_VolumCalculate/1/real_time", "BM_OpenVdbVoxelsToMesh/1/real_time", 1.5);
  AddPair("Voxel volume 256^3 noisy sphere, cell 2, 3 steps vs OpenVDB copyFromDense + volumeToMesh",
          "BM_VolumCalculate/2/real_time", "BM_OpenVdbVoxelsToMesh/2/real_time", 1.5);
  AddFirstCallPair(
      "Voxel volume 256^3 noisy sphere, cell 1, 3 steps vs OpenVDB copyFromDense + volumeToMesh, first call in a fresh process",
      "BM_VolumCalculateFirstCall",
      [] {
        VOLUM_K_ITERATIONS = 3;
        return VoxVolum(1)->Calculate() > 0 && VoxVolum(1)->mesh.nFaces > 0;
      },
      "BM_OpenVdbVoxelsToMeshFirstCall",
      [] {
        std::vector<unsigned char> s;
        std::vector<openvdb::Vec3s> p;
        std::vector<openvdb::Vec4I> q;
        std::vector<openvdb::Vec3I> t;
        return VoxPeerMesh(1, &s, &p, &q, &t) > 0;
      },
      1.5);
}
const BenchSetup vox_setup(VoxSetup);

}  // namespace
