// Texture glow copies and reduction of a 4096 x 4096 picture beside a memcpy of
// the same bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include "image/imagedata.h"
#include "pairs.h"
#include "scene/qel.h"
#include "scene/textureops.h"

namespace {

constexpr int kSide = 4096;
constexpr size_t kBytes = size_t(kSide) * kSide * 4;

void* (*volatile Copy)(void*, const void*, size_t) = memcpy;

unsigned char* Picture() {
  unsigned char* p = static_cast<unsigned char*>(malloc(kBytes));
  for (size_t i = 0; i < kBytes; ++i) p[i] = static_cast<unsigned char>(i * 2654435761u >> 24);
  return p;
}

void Register() {
  FillPrecalcColors();
  unsigned char* source = Picture();
  benchmark::RegisterBenchmark("overglow_4096", [source](benchmark::State& s) {
    IMAGE_DATAS image = {source, kSide, kSide, 0, 1, 0};
    for (auto _ : s) {
      unsigned char* glow = OverglowTexture(&image, 0x4A7, 3);
      benchmark::DoNotOptimize(glow);
      free(glow);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("redim_4096_to_1024", [source](benchmark::State& s) {
    for (auto _ : s) {
      s.PauseTiming();
      IMAGE_DATAS image = {static_cast<unsigned char*>(malloc(kBytes)), kSide, kSide, 0, 1, 0};
      memcpy(image.data, source, kBytes);
      s.ResumeTiming();
      benchmark::DoNotOptimize(ReDim(&image, 0x800));
      s.PauseTiming();
      free(image.data);
      s.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("memcpy_4096", [source](benchmark::State& s) {
    for (auto _ : s) {
      unsigned char* copy = static_cast<unsigned char*>(malloc(kBytes));
      Copy(copy, source, kBytes);
      benchmark::DoNotOptimize(copy);
      free(copy);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Glow copy of a 4096 x 4096 picture vs memcpy", "overglow_4096", "memcpy_4096", 3.0);
  AddPair("Reduction of a 4096 x 4096 picture vs memcpy", "redim_4096_to_1024", "memcpy_4096", 5.0);
}

const BenchSetup setup(Register);

}  // namespace
