// The world mapper on 200 objects of 5,000 faces beside the same choice of
// each face's best direction written plainly: every face scored against the
// 2,048 sampled directions, no vertex transformed. Both give the same best
// score per face, checked before timing.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/scene/automapping.h"
#include "pairs.h"
#include "scene/qel.h"

namespace {

const int kObjects = 200, kSide = 50;  // 50 x 50 quads: 5,000 faces

// A bumpy sphere of 5,000 faces, turned by seeded angles.
CObject3D* BumpyObject(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> jitter(0.8f, 1.2f), angle(-180.0f, 180.0f);
  CObject3D* o = new CObject3D;
  o->Init((kSide + 1) * (kSide + 1), 2 * kSide * kSide);
  for (int z = 0; z <= kSide; ++z)
    for (int x = 0; x <= kSide; ++x) {
      const float th = (float)x / kSide * 3.1f, ph = (float)z / kSide * 6.2f, r = jitter(rng);
      o->Vertices[z * (kSide + 1) + x].Stok = CVector{r * sinf(th) * cosf(ph), r * cosf(th), r * sinf(th) * sinf(ph)};
    }
  int f = 0;
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x) {
      const int a = z * (kSide + 1) + x, b = a + 1, c = a + kSide + 1, d = c + 1;
      o->Faces[f++].Init(a, c, b);
      o->Faces[f++].Init(b, c, d);
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Rot = CVector{angle(rng), angle(rng), angle(rng)};
  return o;
}

std::vector<CObject3D*>& Objects() {
  static std::vector<CObject3D*> objects;
  return objects;
}

void PutInScene() {
  for (int i = 0; i < kObjects; ++i) Scene.World[i] = Objects()[i];
  Scene.nbWorld = kObjects;
}

// The plain choice: each face's greatest |D . n| above 0.7 over the 2,048
// directions, n its normal turned by the object's rotation.
void PlainBestDirections(std::vector<float>& best) {
  static float dx[2048], dy[2048], dz[2048];
  int k = 0;
  for (int i = -16; i <= 15; ++i)
    for (int j = 0; j <= 63; ++j, ++k) {
      const float a = (float)(2 * i) * 0.049087387f, b = (float)(2 * j) * 0.049087387f;
      CVector d{-(sinf(b) * cosf(a)), -sinf(a), -(cosf(b) * cosf(a))};
      d.Normalise();
      dx[k] = d.x, dy[k] = d.y, dz[k] = d.z;
    }
  size_t out = 0;
  for (CObject3D* o : Objects()) {
    CMatrix rot;
    rot.Id();
    rot.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
    for (int f = 0; f < o->nFaces; ++f) {
      const CVector n = o->Faces[f].Norm * rot;
      float top = 0;
      for (int d = 0; d < 2048; ++d) {
        const float s = f_abs(dx[d] * n.x + dy[d] * n.y + dz[d] * n.z);
        if (s > 0.7f && s > top) top = s;
      }
      best[out++] = top;
    }
  }
}

void BM_WorldMapper(benchmark::State& state) {
  PutInScene();
  for (auto _ : state) benchmark::DoNotOptimize(WorldMapper(0.5f));
  state.counters["faces"] = (double)kObjects * 2 * kSide * kSide;
}
BENCHMARK(BM_WorldMapper)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainBestDirections(benchmark::State& state) {
  std::vector<float> best((size_t)kObjects * 2 * kSide * kSide);
  for (auto _ : state) {
    PlainBestDirections(best);
    benchmark::DoNotOptimize(best.data());
  }
}
BENCHMARK(BM_PlainBestDirections)->Unit(benchmark::kMillisecond)->UseRealTime();

void Setup() {
  for (int i = 0; i < kObjects; ++i) Objects().push_back(BumpyObject(1000 + i));
  // Same work: the mapper's best score of every face equals the plain one.
  PutInScene();
  WorldMapper(0.5f);
  std::vector<float> best((size_t)kObjects * 2 * kSide * kSide);
  PlainBestDirections(best);
  size_t k = 0;
  for (CObject3D* o : Objects())
    for (int f = 0; f < o->nFaces; ++f, ++k)
      if (o->Faces[f].coef != best[k]) {
        fprintf(stderr, "automapper bench: face %zu scores %g, plainly %g\n", k, o->Faces[f].coef, best[k]);
        exit(1);
      }
  AddPair("WorldMapper 200 x 5k faces vs plain best directions", "BM_WorldMapper/real_time",
          "BM_PlainBestDirections/real_time", 1.5);
}
const BenchSetup setup(Setup);

}  // namespace
