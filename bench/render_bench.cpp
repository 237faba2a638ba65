// The back end's vertex upload beside a plain copy: MTLUpdateVertexBuffer of a
// 1M-vertex layout-3 buffer (interleaving positions, colours and set 0) against
// memcpy of the same number of output bytes from one prepared block.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include "pairs.h"
#include "platform/duzod/recording.h"
#include "render/backend.h"
#include "render/shaderhooks.h"
#include "render/vertexbuffer.h"

namespace {

constexpr int kVertices = 1 << 20;
constexpr size_t kBytes = (size_t)36 * kVertices;

float* Filled(int floats, float scale) {
  float* a = (float*)malloc(sizeof(float) * (size_t)floats);
  for (int k = 0; k < floats; ++k) a[k] = scale * (float)(k % 4099);
  return a;
}

void Register() {
  DuzodInstallRecording();
  // Filled by hand as the buffer's Init would leave it; kept for the whole run.
  CVertexBuffer* vb = new CVertexBuffer;
  vb->format = VB_POSITIONS | VB_COLOURS | VB_TEX0;
  vb->vertex_layout = 3;
  vb->vertex_capacity = vb->vertex_count = kVertices;
  vb->positions = Filled(3 * kVertices, 0.5f);
  vb->colours = Filled(4 * kVertices, 0.001f);
  vb->texcoords0 = Filled(2 * kVertices, 0.25f);
  MTLCreateBuffer(vb);
  MTLUpdateVertexBuffer(vb);

  unsigned char* source = (unsigned char*)malloc(kBytes);
  unsigned char* target = (unsigned char*)malloc(kBytes);
  memcpy(source, vb->staging, kBytes);
  memset(target, 0, kBytes);

  benchmark::RegisterBenchmark("mtl_update_vertex_buffer/1M_layout3", [vb](benchmark::State& s) {
    for (auto _ : s) {
      MTLUpdateVertexBuffer(vb);
      DuzodClearLog();
      benchmark::DoNotOptimize(vb->staging);
      benchmark::ClobberMemory();
    }
    s.SetBytesProcessed((int64_t)s.iterations() * (int64_t)kBytes);
  });
  benchmark::RegisterBenchmark("memcpy_interleaved_bytes/1M_layout3", [source, target](benchmark::State& s) {
    for (auto _ : s) {
      memcpy(target, source, kBytes);
      benchmark::DoNotOptimize(target);
      benchmark::ClobberMemory();
    }
    s.SetBytesProcessed((int64_t)s.iterations() * (int64_t)kBytes);
  });
  AddPair("MTLUpdateVertexBuffer 1M layout-3 vertices vs memcpy", "mtl_update_vertex_buffer/1M_layout3",
          "memcpy_interleaved_bytes/1M_layout3", 2.0);
}

const BenchSetup setup(Register);

}  // namespace
