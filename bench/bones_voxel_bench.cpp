// The voxel affectation of unbound vertices on 200k faces, 40% of them unbound
// in 2,000 pieces (reported), and on a tenth of that beside the form that
// rescans every face for every group (same bindings and tags, checked first).
// The first call of each is timed once and printed.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <vector>

#include "../tests/support/voxel_literal.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/skinnodes.h"
#include "modelling/bones/voxelaffect.h"
#include "pairs.h"

namespace {

struct VoxelBenchLcg {
  unsigned state;
  unsigned Next() { return (state = state * 1664525u + 1013904223u) >> 8; }
};

// pieces patches of 10 x 5 quads (100 faces) of step 0.5 on a jittered
// lattice of five layers; in each, the vertices of the first 4 rows of quads but one row
// bound to one of 60 bones, the rest 6666: 40 of the 100 faces unbound.
CObject3D* VoxelBenchPieces(int pieces) {
  VoxelBenchLcg rng{74};
  const int qx = 10, qz = 5, vx = qx + 1, vz = qz + 1;
  CObject3D* o = new CObject3D;
  o->Init(pieces * vx * vz, pieces * qx * qz * 2);
  // Five layers in z whatever the count, so that the grid's cells and the
  // painting threshold are the same at both sizes.
  const int side = (int)ceilf(sqrtf((float)pieces / 5));
  int v = 0, f = 0;
  for (int k = 0; k < pieces; ++k) {
    const int cz = k % 5, cx = (k / 5) % side, cy = k / (5 * side);
    const CVector at{cx * 7.0f + (rng.Next() % 100) * 0.01f, cy * 3.0f + (rng.Next() % 100) * 0.01f,
                     cz * 4.0f + (rng.Next() % 100) * 0.01f};
    const unsigned short bone = (unsigned short)(k % 60);
    const int first = v;
    for (int z = 0; z < vz; ++z)
      for (int x = 0; x < vx; ++x, ++v) {
        o->Vertices[v].Stok = at + CVector{x * 0.5f, 0.05f * (float)((x + z) % 3), z * 0.5f};
        SetBoneIndex(o->Vertices[v], 0, z < 3 ? bone : 6666);
      }
    for (int z = 0; z < qz; ++z)
      for (int x = 0; x < qx; ++x) {
        const int a = first + z * vx + x, b = a + 1, c = a + vx, d = c + 1;
        o->Faces[f++].Init(a, c, b);
        o->Faces[f++].Init(b, c, d);
      }
  }
  o->SetFaces();
  o->SetF012();
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& t = o->Faces[i];
    o->Faces[i].tag = BoneIndex(o->Vertices[t.v0], 0) != 6666 && BoneIndex(o->Vertices[t.v1], 0) != 6666 &&
                      BoneIndex(o->Vertices[t.v2], 0) != 6666;
  }
  return o;
}

void VoxelBenchRestore(CObject3D* o, const CObject3D* source) {
  memcpy(static_cast<void*>(o->Vertices), source->Vertices, sizeof(CVertex) * source->nVertices);
  memcpy(static_cast<void*>(o->Faces), source->Faces, sizeof(CFace) * source->nFaces);
  o->SetFaces();
}

bool VoxelBenchSame(const CObject3D* a, const CObject3D* b) {
  for (int i = 0; i < a->nVertices; ++i)
    if (BoneIndex(a->Vertices[i], 0) != BoneIndex(b->Vertices[i], 0)) return false;
  for (int i = 0; i < a->nFaces; ++i)
    if (a->Faces[i].tag != b->Faces[i].tag) return false;
  return true;
}

double VoxelBenchFirstMs(void (*run)(CObject3D*), CObject3D* source) {
  CObject3D* o = source->Duplicate2();
  const auto t0 = std::chrono::steady_clock::now();
  run(o);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  DeleteObject(o);
  return ms;
}

void VoxelBenchRegister() {
  nRNT_Nodes = 60;
  start_percent = 0.6f;
  length_percent = 0.2f;
  CObject3D* big = VoxelBenchPieces(2000);
  CObject3D* small = VoxelBenchPieces(200);
  bool same;
  {
    CObject3D* a = small->Duplicate2();
    CObject3D* b = small->Duplicate2();
    AffectCloseVoxel(a);
    voxel_literal::AffectCloseVoxelLiteral(b);
    same = VoxelBenchSame(a, b);
    DeleteObject(a);
    DeleteObject(b);
  }
  const double firstBig = VoxelBenchFirstMs(AffectCloseVoxel, big);
  const double firstSmall = VoxelBenchFirstMs(AffectCloseVoxel, small);
  const double firstLiteral = VoxelBenchFirstMs(voxel_literal::AffectCloseVoxelLiteral, small);
  printf("voxel affectation, first call: 200k faces %.1f ms; 20k faces %.2f ms, rescanning form %.1f ms%s\n",
         firstBig, firstSmall, firstLiteral, same ? "" : " (results differ)");

  auto add = [](const char* name, CObject3D* source, void (*run)(CObject3D*), bool ok) {
    benchmark::RegisterBenchmark(name, [source, run, ok](benchmark::State& s) {
      if (!ok) s.SkipWithError("the two forms give different bindings");
      CObject3D* o = source->Duplicate2();
      for (auto _ : s) {
        if (!ok) break;
        s.PauseTiming();
        VoxelBenchRestore(o, source);
        s.ResumeTiming();
        run(o);
      }
      s.counters["faces"] = source->nFaces;
      DeleteObject(o);
    })->Unit(benchmark::kMillisecond);
  };
  add("AffectCloseVoxel/200k_faces", big, AffectCloseVoxel, true);
  add("AffectCloseVoxel/20k_faces", small, AffectCloseVoxel, same);
  add("affect_close_voxel_rescan/20k_faces", small, voxel_literal::AffectCloseVoxelLiteral, same);
  AddPair("AffectCloseVoxel 20k faces vs the rescan of all faces per group", "AffectCloseVoxel/20k_faces",
          "affect_close_voxel_rescan/20k_faces", 1.0);
}

const BenchSetup voxelBenchSetup(VoxelBenchRegister);

}  // namespace
