// Random displacement (Randomize, strength 1) of a 1000 x 1000 vertex grid
// beside the memory floor: one pass that moves each vertex along its normal
// by its draw, with the same size measure and the same normal recomputation,
// so both give the same surface on a grid without coincident vertices
// (checked before timing). A copy of the grid is restored each round.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <string>

#include "foundation/random.h"
#include "mesh/object/object3d.h"
#include "modelling/deform/randomize.h"
#include "pairs.h"

namespace {

enum { kSide = 1000 };

CObject3D* Grid() {
  const int n = kSide - 1;
  CObject3D* o = new CObject3D;
  o->Init(kSide * kSide, 2 * n * n);
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x)
      o->Vertices[z * kSide + x].Stok = CVector{(float)x - 500, 8.0f * sinf(x * 0.01f) * cosf(z * 0.013f), (float)z - 500};
  int f = 0;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int a = z * kSide + x, b = a + 1, c = a + kSide + 1, d = a + kSide;
      o->Faces[f++].Init(a, c, b);
      o->Faces[f++].Init(a, d, c);
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

// The floor: the box for the size measure, one move per vertex along its
// normal, the normals again.
void MoveAlongNormals(CObject3D* o, float strength) {
  CVertex* V = o->Vertices;
  const int n = o->nVertices;
  CVector mn = V[0].Stok, mx = V[0].Stok;
  for (int i = 0; i < n; ++i) GrowBox(&mn, &mx, V[i].Stok);
  const CVector s = mx - mn;
  const float big = fmaxf(s.x, fmaxf(s.y, s.z)), small = fminf(s.x, fminf(s.y, s.z));
  const float a = strength * 0.0000016666667f * (big + 2.0f * small);
  for (int i = 0; i < n; ++i) V[i].Stok += V[i].Norm * ((float)(staticrandom() % 10000) * a);
  o->CalculateNormals(-1);
}

void Copy(CObject3D* o, const CObject3D* source) {
  memcpy(static_cast<void*>(o->Vertices), source->Vertices, sizeof(CVertex) * source->nVertices);
}

bool SameSurface(const CObject3D* a, const CObject3D* b) {
  for (int i = 0; i < a->nVertices; ++i)
    if (memcmp(&a->Vertices[i].Stok, &b->Vertices[i].Stok, sizeof(CVector)) ||
        memcmp(&a->Vertices[i].Norm, &b->Vertices[i].Norm, sizeof(CVector)))
      return false;
  return true;
}

void Register() {
  CObject3D* source = Grid();
  const std::string ours = "randomize/1M_vertices", peer = "move_along_normals/1M_vertices";
  bool same;
  {
    CObject3D* a = source->Duplicate2();
    CObject3D* b = source->Duplicate2();
    initrandom();
    Randomize(a, 1.0f);
    initrandom();
    MoveAlongNormals(b, 1.0f);
    same = SameSurface(a, b);
    DeleteObject(a);
    DeleteObject(b);
  }
  benchmark::RegisterBenchmark(ours.c_str(), [source, same](benchmark::State& s) {
    if (!same) s.SkipWithError("Randomize and the floor give different surfaces");
    CObject3D* o = source->Duplicate2();
    for (auto _ : s) {
      if (!same) break;
      s.PauseTiming();
      Copy(o, source);
      s.ResumeTiming();
      initrandom();
      Randomize(o, 1.0f);
    }
    DeleteObject(o);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(peer.c_str(), [source](benchmark::State& s) {
    CObject3D* o = source->Duplicate2();
    for (auto _ : s) {
      s.PauseTiming();
      Copy(o, source);
      s.ResumeTiming();
      initrandom();
      MoveAlongNormals(o, 1.0f);
    }
    DeleteObject(o);
  })->Unit(benchmark::kMillisecond);
  AddPair("Randomize 1M vertices vs one move along the normals (same normals pass)", ours, peer, 3.0);
}

const BenchSetup setup(Register);

}  // namespace
