// The scene object: construction plus Clean beside calloc and memset of the same
// size; Clean of 8192 added objects sharing buffers in groups of 8 beside
// releasing the same distinct buffers found through a pointer set.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <unordered_set>

#include "mesh/object/object3d.h"
#include "pairs.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"

namespace {

void* (*volatile Fill)(void*, int, size_t) = memset;

// 8192 added objects without arrays, each group of 8 sharing one vertex buffer
// and one edge buffer.
void Populate(QEL* q) {
  for (int j = 0; j < SCENE_OBJECTS; ++j) {
    if (j % 8 == 0) {
      q->AddedVB[j] = new CVertexBuffer;
      q->AddedVB[j]->Init(3, 3);
      q->AddedEdgesVB[j] = new CVertexBuffer;
      q->AddedEdgesVB[j]->Init(3, 3);
    } else {
      q->AddedVB[j] = q->AddedVB[j - j % 8];
      q->AddedEdgesVB[j] = q->AddedEdgesVB[j - j % 8];
    }
    q->Added[j] = new CObject3D;
  }
  q->nbAdded = SCENE_OBJECTS;
}

void Register() {
  benchmark::RegisterBenchmark("scene_construct_clean", [](benchmark::State& s) {
    for (auto _ : s) {
      QEL* q = new QEL;
      q->Clean();
      benchmark::DoNotOptimize(q->nbAdded);
      delete q;
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("calloc_memset_scene_size", [](benchmark::State& s) {
    for (auto _ : s) {
      void* p = calloc(1, sizeof(QEL));
      Fill(p, 0, sizeof(QEL));
      benchmark::DoNotOptimize(p);
      free(p);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Scene construction and Clean vs calloc and memset of its size", "scene_construct_clean",
          "calloc_memset_scene_size", 1.5);

  QEL* shared = new QEL;
  benchmark::RegisterBenchmark("scene_clean_8192_shared_added", [shared](benchmark::State& s) {
    for (auto _ : s) {
      s.PauseTiming();
      Populate(shared);
      s.ResumeTiming();
      shared->Clean();
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pointer_set_release_8192_shared_added", [shared](benchmark::State& s) {
    for (auto _ : s) {
      s.PauseTiming();
      Populate(shared);
      s.ResumeTiming();
      std::unordered_set<CVertexBuffer*> distinct;
      for (int j = 0; j < SCENE_OBJECTS; ++j) {
        if (shared->AddedVB[j]) distinct.insert(shared->AddedVB[j]);
        if (shared->AddedEdgesVB[j]) distinct.insert(shared->AddedEdgesVB[j]);
        shared->AddedVB[j] = shared->AddedEdgesVB[j] = nullptr;
        DeleteObject(shared->Added[j]);
        shared->Added[j] = nullptr;
      }
      for (CVertexBuffer* vb : distinct) {
        vb->Release();
        delete vb;
      }
      shared->nbAdded = 0;
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Clean of 8192 added objects sharing buffers by 8 vs pointer-set release",
          "scene_clean_8192_shared_added", "pointer_set_release_8192_shared_added", 2.0);
}

const BenchSetup setup(Register);

}  // namespace
