// RescaleImage shrinking a 4096 x 4096 RGBA texture to 1024 x 1024 beside
// stb_image_resize's box filter on the same pixels and size. The two filters
// differ (ours averages one 2 x 2 block a texel, stb's box the whole 4 x 4
// footprint): before timing, a flat image must come out the same from both and
// the smooth bench image within a few levels. Each call gets a fresh copy of
// the input outside the timing, on both sides (RescaleImage frees its input).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

// Static, so that no other bench file's copy collides; its unused entry points are no warning.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_resize.h>
#pragma GCC diagnostic pop

#include <string>
#include <vector>

#include "image/imagedata.h"
#include "modelling/texture/resize.h"
#include "pairs.h"

namespace resize_bench {

enum { SIDE = 4096, TARGET = 1024 };

// Smooth colour ramps with a little texel noise.
const std::vector<unsigned char>& Input() {
  static const std::vector<unsigned char> p = [] {
    std::vector<unsigned char> v((size_t)SIDE * SIDE * 4);
    unsigned seed = 12345;
    for (int y = 0; y < SIDE; ++y)
      for (int x = 0; x < SIDE; ++x) {
        unsigned char* c = &v[((size_t)y * SIDE + x) * 4];
        seed = seed * 1664525u + 1013904223u;
        const int n = (int)(seed >> 30);
        c[0] = (unsigned char)((x >> 5) + n), c[1] = (unsigned char)((y >> 5) + n);
        c[2] = (unsigned char)(((x + y) >> 6) + n), c[3] = 255;
      }
    return v;
  }();
  return p;
}

unsigned char* Copy(const std::vector<unsigned char>& src) {
  unsigned char* c = (unsigned char*)malloc(src.size());
  memcpy(c, src.data(), src.size());
  return c;
}

// Our shrink of a copy (the image then owns the result).
IMAGE_DATAS Ours(const std::vector<unsigned char>& src) {
  IMAGE_DATAS im = {Copy(src), SIDE, SIDE, 0, 1, 0};
  RescaleImage(TARGET, TARGET, &im);
  return im;
}

int Peer(const unsigned char* in, unsigned char* out) {
  return stbir_resize_uint8_generic(in, SIDE, SIDE, 0, out, TARGET, TARGET, 0, 4, STBIR_ALPHA_CHANNEL_NONE, 0,
                                    STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
}

// The largest byte difference of the two shrinks of src; -1 when one fails.
int Difference(const std::vector<unsigned char>& src) {
  IMAGE_DATAS ours = Ours(src);
  std::vector<unsigned char> theirs((size_t)TARGET * TARGET * 4);
  int worst = -1;
  if (ours.width == TARGET && ours.height == TARGET && Peer(src.data(), theirs.data())) {
    worst = 0;
    for (size_t i = 0; i < theirs.size(); ++i) {
      const int d = abs((int)ours.data[i] - (int)theirs[i]);
      if (d > worst) worst = d;
    }
  }
  free(ours.data);
  return worst;
}

void Register() {
  const std::vector<unsigned char> flat((size_t)SIDE * SIDE * 4, 77);
  const int flatDiff = Difference(flat);
  const int diff = Difference(Input());
  const bool same = flatDiff == 0 && diff >= 0 && diff <= 4;
  const std::string why = "flat " + std::to_string(flatDiff) + ", ramps " + std::to_string(diff);
  benchmark::RegisterBenchmark("rescale_image/4096_to_1024", [same, why, diff](benchmark::State& s) {
    if (!same) {
      s.SkipWithError(why.c_str());
      return;
    }
    for (auto _ : s) {
      s.PauseTiming();
      IMAGE_DATAS im = {Copy(Input()), SIDE, SIDE, 0, 1, 0};
      s.ResumeTiming();
      benchmark::DoNotOptimize(RescaleImage(TARGET, TARGET, &im));
      s.PauseTiming();
      free(im.data);
      s.ResumeTiming();
    }
    s.counters["max_byte_diff"] = diff;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("stbir_box/4096_to_1024", [same, why](benchmark::State& s) {
    if (!same) {
      s.SkipWithError(why.c_str());
      return;
    }
    std::vector<unsigned char> out((size_t)TARGET * TARGET * 4);
    for (auto _ : s) {
      s.PauseTiming();
      unsigned char* in = Copy(Input());
      s.ResumeTiming();
      benchmark::DoNotOptimize(Peer(in, out.data()));
      s.PauseTiming();
      free(in);
      s.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("RescaleImage vs stb_image_resize box filter", "rescale_image/4096_to_1024/real_time",
          "stbir_box/4096_to_1024/real_time", 1.0);
}
const BenchSetup setup(Register);

}  // namespace resize_bench
