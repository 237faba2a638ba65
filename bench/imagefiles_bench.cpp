// RESAMPLEIMG of a 2000 x 2000 RGBA picture (to 2048 x 2048, nearest texel)
// beside memcpy of the same 16,000,000 bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include "image/imagedata.h"
#include "pairs.h"
#include "render/imagefiles.h"

namespace {

constexpr int kSide = 2000;
constexpr size_t kBytes = (size_t)4 * kSide * kSide;

void Register() {
  unsigned char* source = (unsigned char*)malloc(kBytes);
  unsigned char* target = (unsigned char*)malloc(kBytes);
  for (size_t k = 0; k < kBytes; ++k) source[k] = (unsigned char)(k * 2654435761u >> 24);
  memset(target, 0, kBytes);

  benchmark::RegisterBenchmark("resampleimg/2000x2000_rgba", [source](benchmark::State& s) {
    for (auto _ : s) {
      // A fresh record each time: the resample frees the buffer it is given.
      s.PauseTiming();
      IMAGE_DATAS image = {};
      image.data = (unsigned char*)malloc(kBytes);
      memcpy(image.data, source, kBytes);
      image.width = image.height = kSide;
      image.alpha = 1;
      s.ResumeTiming();
      if (RESAMPLEIMG(&image) != 1 || image.width != 2048) s.SkipWithError("resample refused");
      benchmark::DoNotOptimize(image.data);
      benchmark::ClobberMemory();
      s.PauseTiming();
      free(image.data);
      s.ResumeTiming();
    }
    s.SetBytesProcessed((int64_t)s.iterations() * (int64_t)kBytes);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("memcpy_rgba/2000x2000", [source, target](benchmark::State& s) {
    for (auto _ : s) {
      memcpy(target, source, kBytes);
      benchmark::DoNotOptimize(target);
      benchmark::ClobberMemory();
    }
    s.SetBytesProcessed((int64_t)s.iterations() * (int64_t)kBytes);
  })->Unit(benchmark::kMillisecond);
  AddPair("RESAMPLEIMG 2000 x 2000 RGBA vs memcpy", "resampleimg/2000x2000_rgba", "memcpy_rgba/2000x2000", 5.0);
}

const BenchSetup setup(Register);

}  // namespace
