// The volume morph of scene scripts: volumInterpol(128, 0, 1, 2, 0) between two
// 128^3 slots (noisy spheres of radii 40 and 56, the boxes 0 to 128 so that the
// mesh stays in voxel units), which blends them through the easing table into
// a new working grid, polygonises it at cell 2 (three refinement steps) and
// rebuilds the volume's vertex buffer; beside OpenVDB copyFromDense of the same
// blend (made beforehand, untimed) and volumeToMesh at the same level. In the
// same run, the polygoniser alone on the blend against the same peer (the
// ratio the morph's is held to, within a tenth), and the blend alone, printed.
// Before timing, the morph's mesh and the peer's must enclose the same volume
// within 3 % and span the same box within two cells. Warm calls, and first
// calls (a forked child that makes the slots untimed, with the volume state as
// the script start leaves it, then one timed call). Both run on one thread.
#include <benchmark/benchmark.h>
#include <openvdb/openvdb.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "first_call.h"
#include "pairs.h"
#include "platform/duzod/recording.h"
#include "script/program.h"  // Required for: Variable
#include "scriptapi/modelling/volumes.h"
#include "vdb_surface.h"
#include "volum_literal.h"

namespace {

const int kRez = 128, kT = 128, kCell = 2;

const std::vector<unsigned char>& SlotBytes(int k) {
  static const std::vector<unsigned char> a = VolumNoisySphere(kRez, 40, 24, 12, 11);
  static const std::vector<unsigned char> b = VolumNoisySphere(kRez, 56, 24, 12, 12);
  return k ? b : a;
}

// The volume state as the script start leaves it (the table of squares), then
// slots 0 and 1 of the two spheres at the working resolution.
bool MakeSlots() {
  Variable none[1] = {};
  script_init_volum(none);
  volum_start = kRez;
  for (int k = 0; k < 2; ++k) {
    erls[k].rez = kRez;
    erls[k].mini = CVector{0, 0, 0};
    erls[k].maxi = CVector{(float)kRez, (float)kRez, (float)kRez};
    erls[k].data = VolumBufferNew((long long)kRez * kRez * kRez);
    if (!erls[k].data) return false;
    memcpy(erls[k].data, SlotBytes(k).data(), SlotBytes(k).size());
  }
  return true;
}

// volumInterpol(t, 0, 1, cell, 0): 0 when done.
int Morph() {
  Variable a[5] = {};
  a[0].ival = kT, a[1].ival = 0, a[2].ival = 1, a[3].fval = (float)kCell, a[4].ival = 0;
  return script_interpol_volum(a);
}

// The blend the built-in makes, voxel for voxel, from the easing table.
void Blend(std::vector<unsigned char>* out) {
  const unsigned char* x = SlotBytes(0).data();
  const unsigned char* y = SlotBytes(1).data();
  const unsigned char* up = interpol + kT * 256;
  const unsigned char* down = interpol + (255 - kT) * 256;
  out->resize(SlotBytes(0).size());
  for (size_t i = 0; i < out->size(); ++i)
    (*out)[i] = x[i] == y[i] ? x[i] : x[i] < y[i] ? (unsigned char)(x[i] + up[y[i] - x[i]])
                                                   : (unsigned char)(y[i] + down[x[i] - y[i]]);
}

std::vector<unsigned char>& Blended() {
  static std::vector<unsigned char> b;
  return b;
}

struct Peer {
  std::vector<unsigned char> sub;
  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec4I> quads;
  std::vector<openvdb::Vec3I> tris;
  size_t Mesh() {
    return VdbVoxelsMesh(Blended().data(), kRez, kCell, VOLUM_EQ, &sub, &points, &quads, &tris);
  }
};

void BM_VolumMorph(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Morph());
  state.counters["faces"] = VOLUM.mesh.nFaces;
}

void BM_VolumMorphFirstCall(benchmark::State& state) {
  TimeFirstCalls(state, [] { MakeSlots(); }, [] { return Morph() == 0 && VOLUM.mesh.nFaces > 0; },
                 "the morph failed");
}

// The polygoniser alone on the blend, as the morph runs it.
void BM_VolumBlendPolygonise(benchmark::State& state) {
  static CVolum v;
  v.SetVolum(Blended().data(), kRez);
  v.SetEquipotentielle(VOLUM_EQ, 0.0001f);
  v.CellSize = (float)kCell;
  v.Init();
  for (auto _ : state) benchmark::DoNotOptimize(v.Calculate());
  state.counters["faces"] = v.mesh.nFaces;
}

void BM_VolumBlendPolygoniseFirstCall(benchmark::State& state) {
  CVolum* v = nullptr;
  TimeFirstCalls(
      state,
      [&] {
        v = new CVolum;
        v->SetVolum(Blended().data(), kRez);
        v->SetEquipotentielle(VOLUM_EQ, 0.0001f);
        v->CellSize = (float)kCell;
        v->Init();
      },
      [&] { return v->Calculate() >= 0 && v->mesh.nFaces > 0; }, "the polygoniser failed");
}

void BM_VolumBlendAlone(benchmark::State& state) {
  std::vector<unsigned char> out;
  for (auto _ : state) {
    Blend(&out);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_OpenVdbBlendToMesh(benchmark::State& state) {
  Peer p;
  for (auto _ : state) benchmark::DoNotOptimize(p.Mesh());
  state.counters["faces"] = (double)(2 * p.quads.size() + p.tris.size());
}

void BM_OpenVdbBlendToMeshFirstCall(benchmark::State& state) {
  Peer* p = nullptr;
  TimeFirstCalls(state, [&] { p = new Peer; }, [&] { return p->Mesh() > 0; }, "the peer failed");
}

void MorphSetup() {
  openvdb::initialize();
  static tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
  DuzodInstallRecording();
  if (!MakeSlots()) {
    std::fprintf(stderr, "morph bench: the slots cannot be made\n");
    return;
  }
  Blend(&Blended());
  const int done = Morph();
  Peer p;
  p.Mesh();
  VdbSurface a = VdbOurs(VOLUM.mesh);
  a.lo = a.lo + VOLUM_COO, a.hi = a.hi + VOLUM_COO;
  const VdbSurface b = VdbPeer(p.points, p.quads, p.tris);
  const double peer = 2.0 * p.quads.size() + p.tris.size();
  std::printf("volume morph 128^3 at t %d, cell %d: %d faces here, %.0f triangles (quads split) there\n", kT, kCell,
              VOLUM.mesh.nFaces, peer);
  std::printf("  enclosed volumes %.1f and %.1f, box %.2f..%.2f %.2f..%.2f %.2f..%.2f and %.2f..%.2f %.2f..%.2f "
              "%.2f..%.2f\n", std::fabs(a.volume), std::fabs(b.volume), a.lo.x, a.hi.x, a.lo.y, a.hi.y, a.lo.z,
              a.hi.z, b.lo.x, b.hi.x, b.lo.y, b.hi.y, b.lo.z, b.hi.z);
  const float slack = 2.0f * (float)kCell;
  const bool same = done == 0 && VOLUM.mesh.nFaces > 0 && peer > 0 && VB_VOLUM &&
                    std::fabs(std::fabs(a.volume) - std::fabs(b.volume)) <= 0.03 * std::fabs(b.volume) &&
                    std::fabs(a.lo.x - b.lo.x) <= slack && std::fabs(a.lo.y - b.lo.y) <= slack &&
                    std::fabs(a.lo.z - b.lo.z) <= slack && std::fabs(a.hi.x - b.hi.x) <= slack &&
                    std::fabs(a.hi.y - b.hi.y) <= slack && std::fabs(a.hi.z - b.hi.z) <= slack;
  if (!same) {
    std::fprintf(stderr, "morph bench: the two meshes are not the same surface\n");
    return;
  }
  benchmark::RegisterBenchmark("BM_VolumMorph", BM_VolumMorph)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("BM_VolumMorphFirstCall", BM_VolumMorphFirstCall)
      ->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_VolumBlendPolygonise", BM_VolumBlendPolygonise)
      ->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("BM_VolumBlendPolygoniseFirstCall", BM_VolumBlendPolygoniseFirstCall)
      ->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_VolumBlendAlone", BM_VolumBlendAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("BM_OpenVdbBlendToMesh", BM_OpenVdbBlendToMesh)
      ->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("BM_OpenVdbBlendToMeshFirstCall", BM_OpenVdbBlendToMeshFirstCall)
      ->UseManualTime()->Unit(benchmark::kMillisecond);
  AddPair("Volume morph 128^3, cell 2 (blend, polygonise, buffer) vs OpenVDB copyFromDense + volumeToMesh",
          "BM_VolumMorph/real_time", "BM_OpenVdbBlendToMesh/real_time", 1.65);
  AddPair("The polygoniser alone on the blend vs the same", "BM_VolumBlendPolygonise/real_time",
          "BM_OpenVdbBlendToMesh/real_time", 1.5);
  AddPair("Volume morph 128^3, cell 2, first call, vs OpenVDB copyFromDense + volumeToMesh",
          "BM_VolumMorphFirstCall/manual_time", "BM_OpenVdbBlendToMeshFirstCall/manual_time", 1.65);
  AddPair("The polygoniser alone on the blend, first call, vs the same", "BM_VolumBlendPolygoniseFirstCall/manual_time",
          "BM_OpenVdbBlendToMeshFirstCall/manual_time", 1.5);
}
const BenchSetup morph_setup(MorphSetup);

}  // namespace
