// BumpMapBigSmooth of a 4096 x 4096 height map beside OpenCV's filter2D with
// the same 7 x 7 kernel (zero border, float sums) and a pass that divides each
// sum by the weight of the kernel positions inside the image (the weight image
// made once, outside the timing). Before timing, both outputs must agree byte
// for byte. Both sides run on one thread; ours smooths a fresh copy each call
// (the copy made outside the timing).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "modelling/texture/bumpsmooth.h"
#include "pairs.h"

namespace bumpsmooth_bench {

enum { SIDE = 4096 };

// The library's kernel as OpenCV's float kernel.
struct FloatKernel {
  float k[49];
  FloatKernel() {
    for (int i = 0; i < 49; ++i) k[i] = (float)BUMP_BIG_KERNEL[i];
  }
};
const FloatKernel kFloatKernel;

// Rolling hills with texel noise.
const std::vector<unsigned char>& Input() {
  static const std::vector<unsigned char> p = [] {
    std::vector<unsigned char> v((size_t)SIDE * SIDE);
    unsigned seed = 777;
    for (int y = 0; y < SIDE; ++y)
      for (int x = 0; x < SIDE; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int hill = ((x >> 3) ^ (y >> 4)) & 127;
        v[(size_t)y * SIDE + x] = (unsigned char)(hill + (int)(seed >> 27) * 4);
      }
    return v;
  }();
  return p;
}

struct Peer {
  cv::Mat kernel, weights, sums;
  Peer() : kernel(7, 7, CV_32F, (void*)kFloatKernel.k) {
    cv::Mat ones(SIDE, SIDE, CV_32F, cv::Scalar(1.0f));
    cv::filter2D(ones, weights, CV_32F, kernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
  }
  void Run(const unsigned char* in, unsigned char* out) {
    const cv::Mat src(SIDE, SIDE, CV_8U, (void*)in);
    cv::filter2D(src, sums, CV_32F, kernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
    const float* s = sums.ptr<float>();
    const float* w = weights.ptr<float>();
    const size_t n = (size_t)SIDE * SIDE;
    for (size_t i = 0; i < n; ++i) out[i] = (unsigned char)(int)(s[i] / w[i]);
  }
};

Peer& ThePeer() {
  static Peer p;
  return p;
}

void Register() {
  cv::setNumThreads(1);
  std::vector<unsigned char> ours = Input(), theirs(Input().size());
  BumpMapBigSmooth(ours.data(), SIDE, SIDE);
  ThePeer().Run(Input().data(), theirs.data());
  size_t wrong = 0;
  for (size_t i = 0; i < ours.size(); ++i) wrong += ours[i] != theirs[i];
  const std::string why = std::to_string(wrong) + " bytes differ from filter2D";
  benchmark::RegisterBenchmark("bump_big_smooth/4096", [wrong, why](benchmark::State& s) {
    if (wrong) {
      s.SkipWithError(why.c_str());
      return;
    }
    std::vector<unsigned char> heights(Input().size());
    for (auto _ : s) {
      s.PauseTiming();
      memcpy(heights.data(), Input().data(), heights.size());
      s.ResumeTiming();
      benchmark::DoNotOptimize(BumpMapBigSmooth(heights.data(), SIDE, SIDE));
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("opencv_filter2d_weighted/4096", [wrong, why](benchmark::State& s) {
    if (wrong) {
      s.SkipWithError(why.c_str());
      return;
    }
    cv::setNumThreads(1);
    std::vector<unsigned char> out(Input().size());
    for (auto _ : s) {
      ThePeer().Run(Input().data(), out.data());
      benchmark::DoNotOptimize(out.data());
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("BumpMapBigSmooth vs OpenCV filter2D and a weight pass", "bump_big_smooth/4096/real_time",
          "opencv_filter2d_weighted/4096/real_time", 1.5);
}
const BenchSetup setup(Register);

}  // namespace bumpsmooth_bench
