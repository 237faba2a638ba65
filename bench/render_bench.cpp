// Rendering beside plain copies: MTLUpdateVertexBuffer of a 1M-vertex layout-3 buffer
// and the 2D quad batch (100k quads a frame through Quad and Flush), each against
// memcpy of the same number of vertex bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include "pairs.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/shaderhooks.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"

namespace {

constexpr int kVertices = 1 << 20;
constexpr size_t kBytes = (size_t)36 * kVertices;

float* Filled(int floats, float scale) {
  float* a = (float*)malloc(sizeof(float) * (size_t)floats);
  for (int k = 0; k < floats; ++k) a[k] = scale * (float)(k % 4099);
  return a;
}

void Register() {
  InstallRecordingOnce();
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

// ---------------------------------------------------------------------------
// The quad batch: 100k quads a frame through Quad, drawn 512 at a time and by the
// final Flush, against a plain copy of the bytes those quads' vertices hold
// (position, colour and one texture coordinate: 9 floats a vertex).

namespace {

constexpr int kQuads = 100000;
constexpr size_t kQuadBytes = (size_t)kQuads * 4 * 9 * sizeof(float);

C3DAPI* quad_api = nullptr;

// Before the static objects go: the interface's buffers leave the live list.
void DropQuadApi() {
  quad_api->MiscFree();
  if (TheClass3DAPI == quad_api) TheClass3DAPI = nullptr;
  delete quad_api;
  quad_api = nullptr;
}

void RegisterQuads() {
  // Runs after Register above, which installed the recording back end; installing
  // it again would free the staging block of the upload benchmark's buffer.
  ShaderInstallCompiler();
  C3DAPI* api = quad_api = new C3DAPI;  // kept for the whole run
  atexit(DropQuadApi);
  api->InitVideoWindowed(1024, 768, 0);
  api->SetViewport(0, 0, 1024, 768);

  unsigned char* source = (unsigned char*)malloc(kQuadBytes);
  unsigned char* target = (unsigned char*)malloc(kQuadBytes);
  for (size_t k = 0; k < kQuadBytes; ++k) source[k] = (unsigned char)(k * 131u >> 3);
  memset(target, 0, kQuadBytes);

  benchmark::RegisterBenchmark("render_quad_batch/100k", [api](benchmark::State& s) {
    for (auto _ : s) {
      api->BEGIN();
      for (int q = 0; q < kQuads; ++q) {
        const float x = (float)(q % 1000), y = (float)(q / 1000 * 7);
        api->Quad(x, y, 8, 8, 0, 0, 1, 1, 1, 0.5f, 0.25f, 1);
      }
      api->Flush();
      api->END();
      DuzodClearLog();
      benchmark::ClobberMemory();
    }
    s.SetBytesProcessed((int64_t)s.iterations() * (int64_t)kQuadBytes);
  });
  benchmark::RegisterBenchmark("memcpy_quad_vertices/100k", [source, target](benchmark::State& s) {
    for (auto _ : s) {
      memcpy(target, source, kQuadBytes);
      benchmark::DoNotOptimize(target);
      benchmark::ClobberMemory();
    }
    s.SetBytesProcessed((int64_t)s.iterations() * (int64_t)kQuadBytes);
  });
  AddPair("Quad batching and Flush, 100k quads vs memcpy", "render_quad_batch/100k", "memcpy_quad_vertices/100k",
          4.0);
}

const BenchSetup quads_setup(RegisterQuads);

}  // namespace

void InstallRecordingOnce() {
  static bool installed = false;
  if (!installed) DuzodInstallRecording();
  installed = true;
}
