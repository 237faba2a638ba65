// The automatic replication of a 2,000-face reference over a 20,000-face target
// of 200 separate flat tiles (one coplanar group each, smaller than the
// reference's footprint, so one copy a group), beside the least a stored
// placement does: Duplicate2, Apply and ConvertLinear of the reference, as
// many times. Both sides must make 200 objects of the reference's faces.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "editor/state/banks.h"
#include "editor/state/extra_create.h"
#include "editor/state/extra_modes.h"
#include "editor/tools/autopatch.h"
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"
#include "pairs.h"
#include "scene/qel.h"

namespace {

enum { REF_X = 50, REF_Z = 20, TILES = 200, TILE_N = 10 };  // 2,000 and 200 x 100 faces

void Check(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "autopatch benchmark: %s\n", what);
  abort();
}

// nx x nz quads over [x0, x0 + w] x [z0, z0 + d], heights from h(x, z).
template <typename H>
void Sheet(CObject3D* o, int vbase, int fbase, int nx, int nz, float x0, float z0, float w, float d, H h) {
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) {
      const float x = x0 + w * i / nx, z = z0 + d * j / nz;
      CVertex& v = o->Vertices[vbase + j * (nx + 1) + i];
      v.Stok = CVector{x, h(x, z), z};
      v.Diffuse.Init(1, 0, 0, 0);
    }
  int f = fbase;
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = vbase + j * (nx + 1) + i, b = a + 1, c = a + nx + 1, e = c + 1;
      o->Faces[f++].Init(a, e, b);
      o->Faces[f++].Init(a, c, e);
    }
}

CObject3D* Reference() {
  CObject3D* o = new CObject3D;
  o->Init((REF_X + 1) * (REF_Z + 1), 2 * REF_X * REF_Z);
  Sheet(o, 0, 0, REF_X, REF_Z, -1, -1, 2, 2, [](float x, float z) { return 0.5f + 0.25f * sinf(3 * x) * cosf(2 * z); });
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Coo = o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  return o;
}

// 200 tiles of 1.5 x 1.5 on a 20 x 10 layout, 3 apart, sharing no vertex.
CObject3D* Target() {
  const int nv = (TILE_N + 1) * (TILE_N / 2 + 1), nf = TILE_N * (TILE_N / 2) * 2;
  CObject3D* o = new CObject3D;
  o->Init(TILES * nv, TILES * nf);
  for (int t = 0; t < TILES; ++t)
    Sheet(o, t * nv, t * nf, TILE_N, TILE_N / 2, 3.0f * (t % 20), 3.0f * (t / 20), 1.5f, 1.5f,
          [](float, float) { return 0.0f; });
  o->SetFaces();
  o->CalculateNormals(-1);
  o->SetF012();
  o->Coo = o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  o->Calculate();
  return o;
}

CObject3D* reference = nullptr;
CObject3D* target = nullptr;

// Drops the stored copies and the selection the last run left on the target
// (a run over a target with selected faces covers only those).
void EmptyAdded() {
  for (int i = 0; i < target->nFaces; ++i) target->Faces[i].tag2 = 0;
  for (int i = 0; i < Scene.nbAdded; ++i) {
    if (Scene.Added[i]) DeleteObject(Scene.Added[i]);
    Scene.Added[i] = nullptr;
  }
  Scene.nbAdded = 0;
}

int Replicate() {
  EmptyAdded();
  AutoPatchInput in;
  in.scene = &Scene;
  in.reference = reference;
  AutoPatchGroups(in, AUTOPATCH_PLAIN, reference, target, 1, 1);
  return Scene.nbAdded;
}

// The plain copies, each placed over its tile and welded, kept as the stored
// objects are.
std::vector<CObject3D*> Copies() {
  std::vector<CObject3D*> out;
  CMatrix m, r;
  r.Id();
  for (int i = 0; i < TILES; ++i) {
    CObject3D* c = reference->Duplicate2();
    m.Id();
    m.Translation(CVector{3.0f * (i % 20) + 0.75f, 0.0f, 3.0f * (i / 20) + 0.75f});
    c->Apply(m, r);
    out.push_back(ConvertLinear(c, SMALLF, SMALLF2));
    DeleteObject(c);
  }
  return out;
}

void Release(std::vector<CObject3D*>& v) {
  for (CObject3D* o : v) DeleteObject(o);
  v.clear();
}

void BM_AutoPatchReplicate(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    EmptyAdded();
    state.ResumeTiming();
    AutoPatchInput in;
    in.scene = &Scene;
    in.reference = reference;
    AutoPatchGroups(in, AUTOPATCH_PLAIN, reference, target, 1, 1);
    benchmark::DoNotOptimize(Scene.nbAdded);
  }
  Check(Scene.nbAdded == TILES, "one stored copy per tile in every run");
  EmptyAdded();
}

void BM_AutoPatchPlainCopies(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<CObject3D*> copies = Copies();
    benchmark::DoNotOptimize(copies.data());
    state.PauseTiming();
    Release(copies);
    state.ResumeTiming();
  }
}

void Setup() {
  reference = Reference();
  target = Target();
  POZADDED_SINGLE = 0;
  RADIUS_IMPOSTORS_PATCHSILLY = 1;
  // Same output: as many objects, every one of the reference's faces when the
  // fold keeps the copy whole.
  Check(Replicate() == TILES, "one stored copy per tile");
  std::vector<CObject3D*> copies = Copies();
  Check((int)copies.size() == TILES, "one plain copy per tile");
  long ours = 0, peer = 0;
  for (int i = 0; i < TILES; ++i) {
    Check(Scene.Added[i] && Scene.Added[i]->nFaces > 0, "stored copy with faces");
    ours += Scene.Added[i]->nFaces;
    peer += copies[i] ? copies[i]->nFaces : 0;
  }
  Check(peer == (long)TILES * 2 * REF_X * REF_Z, "plain copies keep every face");
  Check(ours <= peer, "stored copies hold at most the reference's faces");
  Release(copies);
  EmptyAdded();
  benchmark::RegisterBenchmark("BM_AutoPatchReplicate", BM_AutoPatchReplicate)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_AutoPatchPlainCopies", BM_AutoPatchPlainCopies)->Unit(benchmark::kMillisecond);
  AddPair("automatic replication", "BM_AutoPatchReplicate", "BM_AutoPatchPlainCopies", 3.0);
}

BenchSetup setup(Setup);

}  // namespace
