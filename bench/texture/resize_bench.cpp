// RescaleImage shrinking a 4096 x 4096 RGBA texture to 1024 x 1024.
//
// The pair: a peer made of two libraries that gives our bytes. Ours reads, for
// each new texel, the 2 x 2 block at the source row and column it maps to and
// takes the truncated mean of each byte. OpenCV's remap (nearest, integer maps)
// gathers those blocks into a 2048 x 2048 image, and pixman's bilinear filter
// at a scale of 2 samples each block at its shared corner: a quarter weight a
// texel and a truncating shift, the same bytes. Both are checked byte for byte
// on the bench image and on noise (any alpha: the SRC operator interpolates the
// four bytes alike and never converts premultiplied colour) before timing.
//
// stb_image_resize's box filter is timed beside it, not as a pair: it reads
// all 16 texels of each 4 x 4 footprint in float, which is other work.
//
// Each call gets a fresh copy of the input outside the timing, on both sides;
// each side allocates its results and frees the input inside it (RescaleImage
// frees its input). One thread each side. First calls run in forked children.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <stdlib.h>
#include <string.h>

#include <opencv2/imgproc.hpp>

// Static, so that no other bench file's copy collides; its unused entry points are no warning.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_resize.h>
#pragma GCC diagnostic pop

#include <chrono>
#include <string>
#include <vector>

#include "first_call.h"
#include "image/imagedata.h"
#include "modelling/texture/resize.h"
#include "pairs.h"

namespace resize_bench {

enum { SIDE = 4096, TARGET = 1024, GATHERED = 2 * TARGET };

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

// Every byte random, alpha included.
std::vector<unsigned char> Noise() {
  std::vector<unsigned char> v((size_t)SIDE * SIDE * 4);
  unsigned seed = 777;
  for (unsigned char& b : v) {
    seed = seed * 1664525u + 1013904223u;
    b = (unsigned char)(seed >> 24);
  }
  return v;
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

// The gather's map: new texel (j, i) is the block of source columns c, c + 1 and
// rows r, r + 1 (the last column and row repeated at the edge) with c and r
// spread over the source as the shrink spreads them.
int Spread(int i) { return (int)((long long)(SIDE - 1) * i / (TARGET - 1)); }
int Pick(int g) {
  const int c = Spread(g >> 1) + (g & 1);
  return c < SIDE ? c : SIDE - 1;
}
cv::Mat GatherMap() {
  cv::Mat map(GATHERED, GATHERED, CV_16SC2);
  for (int y = 0; y < GATHERED; ++y) {
    short* m = map.ptr<short>(y);
    for (int x = 0; x < GATHERED; ++x) m[2 * x] = (short)Pick(x), m[2 * x + 1] = (short)Pick(y);
  }
  return map;
}

// The peer's shrink: frees in (as RescaleImage frees its input) and returns
// the new pixels (malloc), null on a failure.
unsigned char* Peer(const cv::Mat& map, unsigned char* in) {
  cv::Mat blocks;
  cv::remap(cv::Mat(SIDE, SIDE, CV_8UC4, in), blocks, map, cv::noArray(), cv::INTER_NEAREST, cv::BORDER_REPLICATE);
  free(in);
  unsigned char* out = (unsigned char*)malloc((size_t)TARGET * TARGET * 4);
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_a8b8g8r8, GATHERED, GATHERED, (uint32_t*)blocks.data, (int)blocks.step);
  pixman_image_t* dst = out ? pixman_image_create_bits(PIXMAN_a8b8g8r8, TARGET, TARGET, (uint32_t*)out, TARGET * 4)
                            : nullptr;
  if (!src || !dst) {
    if (src) pixman_image_unref(src);
    free(out);
    return nullptr;
  }
  pixman_transform_t half;
  pixman_transform_init_scale(&half, pixman_int_to_fixed(2), pixman_int_to_fixed(2));
  pixman_image_set_transform(src, &half);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, TARGET, TARGET);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  return out;
}

int Stb(const unsigned char* in, unsigned char* out) {
  return stbir_resize_uint8_generic(in, SIDE, SIDE, 0, out, TARGET, TARGET, 0, 4, STBIR_ALPHA_CHANNEL_NONE, 0,
                                    STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
}

// Bytes of the peer's shrink of src that differ from ours; -1 when one fails.
long PeerDifferences(const cv::Mat& map, const std::vector<unsigned char>& src) {
  IMAGE_DATAS ours = Ours(src);
  unsigned char* theirs = Peer(map, Copy(src));
  long differ = -1;
  if (ours.width == TARGET && ours.height == TARGET && theirs) {
    differ = 0;
    for (size_t i = 0; i < (size_t)TARGET * TARGET * 4; ++i) differ += ours.data[i] != theirs[i];
  }
  free(ours.data);
  free(theirs);
  return differ;
}

// The largest byte difference of our and stb's shrinks of src; -1 when one fails.
int StbDifference(const std::vector<unsigned char>& src) {
  IMAGE_DATAS ours = Ours(src);
  std::vector<unsigned char> theirs((size_t)TARGET * TARGET * 4);
  int worst = -1;
  if (ours.width == TARGET && ours.height == TARGET && Stb(src.data(), theirs.data())) {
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
  cv::setNumThreads(1);
  const auto mapStart = std::chrono::steady_clock::now();
  const cv::Mat& map = *new cv::Mat(GatherMap());
  const double mapMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mapStart).count();
  const long benchDiffer = PeerDifferences(map, Input());
  const long noiseDiffer = PeerDifferences(map, Noise());
  const bool same = benchDiffer == 0 && noiseDiffer == 0;
  const std::string why = "remap + pixman differ from ours in " + std::to_string(benchDiffer) +
                          " bytes of the bench image and " + std::to_string(noiseDiffer) + " of noise";

  benchmark::RegisterBenchmark("rescale_image/4096_to_1024", [same, why](benchmark::State& s) {
    if (!same) return s.SkipWithError(why.c_str());
    for (auto _ : s) {
      s.PauseTiming();
      IMAGE_DATAS im = {Copy(Input()), SIDE, SIDE, 0, 1, 0};
      s.ResumeTiming();
      benchmark::DoNotOptimize(RescaleImage(TARGET, TARGET, &im));
      s.PauseTiming();
      free(im.data);
      s.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("remap_pixman_bilinear/4096_to_1024", [&map, same, why, mapMs](benchmark::State& s) {
    if (!same) return s.SkipWithError(why.c_str());
    cv::setNumThreads(1);
    for (auto _ : s) {
      s.PauseTiming();
      unsigned char* in = Copy(Input());
      s.ResumeTiming();
      unsigned char* out = Peer(map, in);
      benchmark::DoNotOptimize(out);
      s.PauseTiming();
      free(out);
      s.ResumeTiming();
    }
    s.counters["map_setup_ms"] = mapMs;  // once for the sizes, outside the timing
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("RescaleImage vs OpenCV remap (the 2 x 2 blocks) + pixman bilinear at 1/2, same bytes",
          "rescale_image/4096_to_1024/real_time", "remap_pixman_bilinear/4096_to_1024/real_time", 1.0);

  // First calls, each in a forked child that hands its free heap back, the
  // input copied untimed; the peer makes its map, as a user shrinking one
  // texture must.
  static unsigned char* firstInput = nullptr;
  const auto copyInput = [] { firstInput = Copy(Input()); };
  benchmark::RegisterBenchmark("rescale_image_first_call/4096_to_1024", [same, why, copyInput](benchmark::State& s) {
    if (!same) return s.SkipWithError(why.c_str());
    TimeFirstCalls(s, copyInput, [] {
      IMAGE_DATAS im = {firstInput, SIDE, SIDE, 0, 1, 0};
      return RescaleImage(TARGET, TARGET, &im) == 1;
    }, "RescaleImage failed");
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
  benchmark::RegisterBenchmark("remap_pixman_first_call/4096_to_1024", [same, why, copyInput](benchmark::State& s) {
    if (!same) return s.SkipWithError(why.c_str());
    cv::setNumThreads(1);
    TimeFirstCalls(s, copyInput, [] { return Peer(GatherMap(), firstInput) != nullptr; }, "the peer's shrink failed");
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
  AddPair("RescaleImage vs OpenCV remap + pixman bilinear, same bytes, first call (the peer's map included)",
          "rescale_image_first_call/4096_to_1024/iterations:8/manual_time",
          "remap_pixman_first_call/4096_to_1024/iterations:8/manual_time", 1.0);

  // Not a pair: stb reads all 16 texels of each footprint in float. A flat
  // image must come out the same, the bench image within a few levels.
  const std::vector<unsigned char> flat((size_t)SIDE * SIDE * 4, 77);
  const int flatDiff = StbDifference(flat);
  const int diff = StbDifference(Input());
  const bool close = flatDiff == 0 && diff >= 0 && diff <= 4;
  const std::string stbWhy = "flat " + std::to_string(flatDiff) + ", ramps " + std::to_string(diff);
  benchmark::RegisterBenchmark("stbir_box_reads_all_16_texels_other_work/4096_to_1024",
                               [close, stbWhy, diff](benchmark::State& s) {
                                 if (!close) return s.SkipWithError(stbWhy.c_str());
                                 std::vector<unsigned char> out((size_t)TARGET * TARGET * 4);
                                 for (auto _ : s) {
                                   s.PauseTiming();
                                   unsigned char* in = Copy(Input());
                                   s.ResumeTiming();
                                   benchmark::DoNotOptimize(Stb(in, out.data()));
                                   s.PauseTiming();
                                   free(in);
                                   s.ResumeTiming();
                                 }
                                 s.counters["max_byte_diff_to_ours"] = diff;
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}
const BenchSetup setup(Register);

}  // namespace resize_bench
