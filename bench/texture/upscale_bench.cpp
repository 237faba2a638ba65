// The 2x upscalers beside their peers. FSRUpscaleRGBA2x of a 1024 x 1024
// photo-like texture against OpenCV's Lanczos-4 resize to the same size, one
// thread each (the row pool of 8 workers shown beside); before timing a flat
// image must come out flat and equal from both, and the photo within a small
// mean difference. UpscaleTextureX2 of 256 x 256 against the plain scalar
// transcription (every pattern pair through compare) with the same seeded
// jitter: the bytes must be equal before timing; OpenCV's cubic 2x is shown.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "modelling/texture/fsr.h"
#include "modelling/texture/upscale.h"
#include "pairs.h"
#include "upscale_literal.h"

namespace upscale_bench {

// Smooth ramps, soft discs, hard stripes and texel noise.
std::vector<unsigned char> PhotoLike(int side) {
  std::vector<unsigned char> v((size_t)side * side * 4);
  unsigned seed = 2026;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int n = (int)(seed >> 28);
      const int dx = x % 128 - 64, dy = y % 128 - 64;
      const int disc = dx * dx + dy * dy < 1600 ? 60 : 0;
      const int stripe = ((x + 3 * y) / 9) % 7 == 0 ? 90 : 0;
      unsigned char* c = &v[((size_t)y * side + x) * 4];
      const int r = (x * 200) / side + disc + n, g = (y * 180) / side + stripe + n, b = ((x + y) * 100) / side + n;
      c[0] = (unsigned char)(r > 255 ? 255 : r), c[1] = (unsigned char)(g > 255 ? 255 : g);
      c[2] = (unsigned char)(b > 255 ? 255 : b), c[3] = 255;
    }
  return v;
}

cv::Mat Lanczos(const std::vector<unsigned char>& img, int side, int interpolation) {
  cv::Mat in(side, side, CV_8UC4, (void*)img.data()), out;
  cv::resize(in, out, cv::Size(2 * side, 2 * side), 0, 0, interpolation);
  return out;
}

// Mean absolute byte difference of our upscale and OpenCV's; -1 on a failure.
double MeanDifference(const std::vector<unsigned char>& img, int side) {
  unsigned char* ours = FSRUpscaleRGBA2x(img.data(), side, side, 1);
  const cv::Mat theirs = Lanczos(img, side, cv::INTER_LANCZOS4);
  if (!ours || theirs.total() != (size_t)4 * side * side) {
    free(ours);
    return -1;
  }
  double sum = 0;
  const size_t n = (size_t)side * side * 16;
  for (size_t i = 0; i < n; ++i) sum += abs((int)ours[i] - (int)theirs.data[i]);
  free(ours);
  return sum / (double)n;
}

struct Jitter {
  unsigned state;
  static int Next(void* s) {
    Jitter* j = (Jitter*)s;
    j->state = j->state * 1103515245u + 12345u;
    return (int)((j->state >> 16) & 0x7fff);
  }
};

enum { FSR_SIDE = 1024, PATTERN_SIDE = 256 };

void Register() {
  cv::setNumThreads(1);
  const std::vector<unsigned char>& photo = *new std::vector<unsigned char>(PhotoLike(FSR_SIDE));
  const std::vector<unsigned char> flat((size_t)64 * 64 * 4, 143);
  const double flatDiff = MeanDifference(flat, 64);
  const double diff = MeanDifference(photo, FSR_SIDE);
  const bool close = flatDiff == 0 && diff >= 0 && diff <= 6;
  const std::string why = "flat " + std::to_string(flatDiff) + ", photo " + std::to_string(diff);
  for (int workers : {1, 8}) {
    benchmark::RegisterBenchmark(("fsr_upscale_rgba_2x/1024/workers:" + std::to_string(workers)).c_str(),
                                 [&photo, close, why, diff, workers](benchmark::State& s) {
                                   if (!close) return s.SkipWithError(why.c_str());
                                   for (auto _ : s) {
                                     unsigned char* out = FSRUpscaleRGBA2x(photo.data(), FSR_SIDE, FSR_SIDE, workers);
                                     benchmark::DoNotOptimize(out);
                                     free(out);
                                   }
                                   s.counters["mean_byte_diff"] = diff;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("opencv_lanczos4_2x/1024",
                               [&photo, close, why](benchmark::State& s) {
                                 if (!close) return s.SkipWithError(why.c_str());
                                 cv::setNumThreads(1);
                                 for (auto _ : s)
                                   benchmark::DoNotOptimize(Lanczos(photo, FSR_SIDE, cv::INTER_LANCZOS4).data);
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  AddPair("FSRUpscaleRGBA2x vs OpenCV Lanczos-4 2x, one thread", "fsr_upscale_rgba_2x/1024/workers:1/real_time",
          "opencv_lanczos4_2x/1024/real_time", 2.5);
  AddPair("FSRUpscaleRGBA2x, 8 workers vs OpenCV Lanczos-4 2x, one thread (reported)",
          "fsr_upscale_rgba_2x/1024/workers:8/real_time", "opencv_lanczos4_2x/1024/real_time", 2.5);

  const std::vector<unsigned char>& small = *new std::vector<unsigned char>(PhotoLike(PATTERN_SIDE));
  Jitter a{99}, b{99};
  unsigned char* ours = UpscaleTextureX2(small.data(), PATTERN_SIDE, PATTERN_SIDE, Jitter::Next, &a);
  const std::vector<unsigned char> literal =
      upscale_literal::TextureX2(small.data(), PATTERN_SIDE, PATTERN_SIDE, Jitter::Next, &b);
  const bool same = ours && std::vector<unsigned char>(ours, ours + literal.size()) == literal;
  free(ours);
  benchmark::RegisterBenchmark("upscale_texture_x2/256",
                               [&small, same](benchmark::State& s) {
                                 if (!same) return s.SkipWithError("bytes differ from the scalar transcription");
                                 for (auto _ : s) {
                                   Jitter j{99};
                                   unsigned char* out =
                                       UpscaleTextureX2(small.data(), PATTERN_SIDE, PATTERN_SIDE, Jitter::Next, &j);
                                   benchmark::DoNotOptimize(out);
                                   free(out);
                                 }
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(
      "upscale_texture_x2_scalar/256",
      [&small, same](benchmark::State& s) {
        if (!same) return s.SkipWithError("bytes differ from the scalar transcription");
        for (auto _ : s) {
          Jitter j{99};
          benchmark::DoNotOptimize(
              upscale_literal::TextureX2(small.data(), PATTERN_SIDE, PATTERN_SIDE, Jitter::Next, &j).data());
        }
      })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("opencv_cubic_2x/256",
                               [&small](benchmark::State& s) {
                                 cv::setNumThreads(1);
                                 for (auto _ : s)
                                   benchmark::DoNotOptimize(Lanczos(small, PATTERN_SIDE, cv::INTER_CUBIC).data);
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  AddPair("UpscaleTextureX2 vs its scalar transcription", "upscale_texture_x2/256/real_time",
          "upscale_texture_x2_scalar/256/real_time", 0.5);
  AddPair("UpscaleTextureX2 vs OpenCV cubic 2x (reported)", "upscale_texture_x2/256/real_time",
          "opencv_cubic_2x/256/real_time", 1000.0);
}
const BenchSetup setup(Register);

}  // namespace upscale_bench
