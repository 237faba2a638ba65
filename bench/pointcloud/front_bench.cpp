// The point-set re-meshing's front with its directed edges in a hash set beside
// the same front with an n x n bitmap of the vertices, on a sphere of 400,000
// points whose grid gives about 20,000 cell vertices; both give the same
// vertices and faces, checked before timing. Each call makes everything anew.
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/pointsets.h"
#include "mesh/object/object3d.h"
#include "pairs.h"

namespace {

const int kResolution = 75;

CObject3D* TheCloud() {
  static CObject3D* o = nullptr;
  if (o) return o;
  const int n = 400000;
  o = new CObject3D;
  o->Init(n, 0);
  unsigned seed = 777;
  for (int i = 0; i < n; ++i) {
    const double z = 1 - 2 * (i + 0.5) / n, s = sqrt(1 - z * z), a = M_PI * (3 - sqrt(5.0)) * (i + 0.5);
    seed = seed * 1103515245u + 12345u;
    const double k = 1 + 0.002 * (((seed >> 8) & 0xFFFF) / 32767.5 - 1);
    CVertex& v = o->Vertices[i];
    v.Stok = CVector{(float)(k * s * cos(a)), (float)(k * s * sin(a)), (float)(k * z)};
    v.Norm = CVector{(float)(s * cos(a)), (float)(s * sin(a)), (float)z};
    v.Diffuse.Init(1, 1, 1, 1);
  }
  return o;
}

std::string Check() {
  static std::string fault = "unchecked";
  if (fault != "unchecked") return fault;
  CObject3D* a = ReModelizeObjectTriangulateOnlyVertices(TheCloud(), kResolution, nullptr);
  CObject3D* b = ReModelizeObjectTriangulateOnlyVerticesBitmap(TheCloud(), kResolution);
  bool same = a && b && a->nVertices == b->nVertices && a->nFaces == b->nFaces && a->nFaces > 0;
  for (int f = 0; same && f < a->nFaces; ++f)
    same = a->Faces[f].v0 == b->Faces[f].v0 && a->Faces[f].v1 == b->Faces[f].v1 && a->Faces[f].v2 == b->Faces[f].v2;
  for (int v = 0; same && v < a->nVertices; ++v) same = !memcmp(&a->Vertices[v].Stok, &b->Vertices[v].Stok, 12);
  printf("front over %d cell vertices: %d faces with the hash set, %d with the bitmap, %s\n", a ? a->nVertices : 0,
         a ? a->nFaces : 0, b ? b->nFaces : 0, same ? "the same" : "DIFFERENT");
  DeleteObject(a);
  DeleteObject(b);
  fault = same ? "" : "the faces differ";
  return fault;
}

template <bool bitmap>
void Grow(benchmark::State& state) {
  const std::string fault = Check();
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  for (auto _ : state) {
    CObject3D* o = bitmap ? ReModelizeObjectTriangulateOnlyVerticesBitmap(TheCloud(), kResolution)
                          : ReModelizeObjectTriangulateOnlyVertices(TheCloud(), kResolution, nullptr);
    benchmark::DoNotOptimize(o->nFaces);
    DeleteObject(o);
  }
}

void Setup() {
  benchmark::RegisterBenchmark("pointcloud/front_20k/hash", Grow<false>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pointcloud/front_20k/bitmap", Grow<true>)->Unit(benchmark::kMillisecond);
  AddPair("point-set re-meshing front, hash set beside bitmap", "pointcloud/front_20k/hash",
          "pointcloud/front_20k/bitmap", 1.2);
}

const BenchSetup kSetup(Setup);

}  // namespace
