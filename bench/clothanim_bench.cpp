// Clothing animation: "Create Double Animation Clothe" (CreateClothAnimation,
// two steps a key) with K = 64 on a 71 x 71 cloth sheet (5,041 vertices)
// hanging in front of a 60-bone body (a 40 x 60 vertex tube, one ring of
// vertices a bone, bones in a chain: 256 spheres). Report only: the first
// call is timed and printed (first figure), the benchmark gives the warm
// figure. The result object is released outside the timing. One thread.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>

#include "elapsed.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/clothanim.h"
#include "modelling/bones/treeseparate.h"
#include "pairs.h"

namespace clothanim_bench {

const int kBones = 60;
const int kRing = 40;
const int kSheet = 71;
const int kKey = 64;

struct Scene {
  CObject3D body, cloth;
  CTree tree;
  CNode* bones[kBones];

  Scene() {
    unsigned state = 33143;
    auto next = [&state]() {
      state = state * 1664525u + 1013904223u;
      return (state >> 8) * (1.0f / 16777216.0f);
    };
    const float step = 0.1f;
    for (int i = 0; i < kBones; ++i) {
      CNode* parent = i ? bones[i - 1] : nullptr;
      bones[i] = new CNode(parent, i);
      if (parent) parent->Add(bones[i]);
      bones[i]->Pivot.Init(0, step * (float)i, 0);
      for (int k = 0; k < NODE_KEYS; ++k) {
        bones[i]->KeyEuler[k].Init(next() * 4 - 2, next() * 4 - 2, next() * 4 - 2);
        bones[i]->KeyTranslate[k].Init(0, 0, 0);
        bones[i]->KeyScale[k].Init(1, 1, 1);
        bones[i]->KeyQuaternion[k].Id();
      }
    }
    tree.Root = bones[0];
    body.Init(kRing * kBones, 2 * kRing * (kBones - 1));
    for (int r = 0; r < kBones; ++r)
      for (int a = 0; a < kRing; ++a) {
        CVertex& v = body.Vertices[r * kRing + a];
        const float t = 6.2831853f * (float)a / (float)kRing;
        v.Stok.Init(0.5f * cosf(t), step * (float)r, 0.5f * sinf(t));
        SetBoneIndex(v, 0, (unsigned short)r);
        SetBoneWeight(v, 0, 1);
      }
    int f = 0;
    for (int r = 0; r + 1 < kBones; ++r)
      for (int a = 0; a < kRing; ++a) {
        const int p = r * kRing + a, q = r * kRing + (a + 1) % kRing;
        body.Faces[f++].Init(p, q, p + kRing);
        body.Faces[f++].Init(q, q + kRing, p + kRing);
      }
    cloth.Init(kSheet * kSheet, 2 * (kSheet - 1) * (kSheet - 1));
    for (int y = 0; y < kSheet; ++y)
      for (int x = 0; x < kSheet; ++x) {
        CVertex& v = cloth.Vertices[y * kSheet + x];
        v.Stok.Init(-1.0f + 2.0f * (float)x / (kSheet - 1), step * kBones * (float)y / (kSheet - 1), 0.6f);
        v.tag2 = y == kSheet - 1 ? 1 : 0;
      }
    f = 0;
    for (int y = 0; y + 1 < kSheet; ++y)
      for (int x = 0; x + 1 < kSheet; ++x) {
        const int a = y * kSheet + x;
        cloth.Faces[f++].Init(a, a + 1, a + kSheet);
        cloth.Faces[f++].Init(a + 1, a + kSheet + 1, a + kSheet);
      }
  }
};

Scene* scene = nullptr;

CObject3D* Run() {
  CObject3D* out = nullptr;
  if (CreateClothAnimation(&scene->body, &scene->tree, &scene->cloth, kKey, 2, false, kBones - 1, 0, &out) !=
          CLOTH_OK ||
      !out || out->nKeys != 2 * kKey)
    abort();
  return out;
}

void Prepare() {
  if (scene) return;
  scene = new Scene;
  auto start = std::chrono::steady_clock::now();
  CObject3D* out = Run();
  const double first = MillisSince(start);
  printf("create double animation clothe, K %d, cloth %d vertices %d faces, body %d vertices %d bones, "
         "%d spheres: first call %.1f ms\n",
         kKey, scene->cloth.nVertices, scene->cloth.nFaces, scene->body.nVertices, kBones, nBallsTree, first);
  DeleteObject(out);
}

void Register() {
  benchmark::RegisterBenchmark("createclothanimation_double_k64_5k_cloth_60_bones", [](benchmark::State& st) {
    Prepare();
    for (auto _ : st) {
      CObject3D* out = Run();
      benchmark::DoNotOptimize(out->Keys[0][0].Stok);
      st.PauseTiming();
      DeleteObject(out);
      st.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond)->Iterations(2);
}

BenchSetup setup(Register);

}  // namespace clothanim_bench
