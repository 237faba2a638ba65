// Island detection (Calc) on a 4096 x 4096 coverage mask holding 2,000 seeded
// islands, beside OpenCV on the same work: the 256 x 256 block grid by an area
// resize (a block is occupied when its mean is not 0) and
// connectedComponentsWithStats with 4-connectivity. Both give the same
// rectangles, in the same order, which is checked before timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "modelling/atlas/islands.h"
#include "pairs.h"

namespace islands_bench {

const int kSide = 4096, kGrid = 256, kBlock = kSide / kGrid, kIslands = 2000;

// Islands of one to four blocks on a lattice of 3 x 3 blocks (so they never
// touch), each covered block holding a random run of texel rows.
std::vector<unsigned char> IbMask() {
  std::vector<unsigned char> mask((size_t)kSide * kSide, 0);
  std::mt19937 rng(2000);
  const int lattice = kGrid / 3;
  std::vector<int> cells(lattice * lattice);
  for (int k = 0; k < (int)cells.size(); ++k) cells[k] = k;
  std::shuffle(cells.begin(), cells.end(), rng);
  // Shapes over the 2 x 2 blocks of a lattice cell, each side-connected.
  const int shapes[6][4][2] = {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {1, 0}, {1, 0}, {1, 0}},
                               {{0, 0}, {0, 1}, {0, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {1, 1}},
                               {{0, 0}, {0, 1}, {1, 1}, {1, 1}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
  for (int k = 0; k < kIslands; ++k) {
    const int bi = 3 * (cells[k] / lattice), bj = 3 * (cells[k] % lattice);
    const int s = (int)(rng() % 6);
    for (const auto& b : shapes[s]) {
      const int i = bi + b[1], j = bj + b[0];
      const int y0 = i * kBlock + (int)(rng() % 8), y1 = y0 + 1 + (int)(rng() % 8);
      const int x0 = j * kBlock + (int)(rng() % 8), x1 = x0 + 1 + (int)(rng() % 8);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) mask[(size_t)y * kSide + x] = 255;
    }
  }
  return mask;
}

const std::vector<unsigned char>& IbInput() {
  static const std::vector<unsigned char> mask = IbMask();
  return mask;
}

std::vector<SepQuads> IbOurs(const std::vector<unsigned char>& mask) {
  SepMask = const_cast<unsigned char*>(mask.data());
  SepMaskW = SepMaskH = kSide;
  Calc(kGrid);
  std::vector<SepQuads> out(Seps, Seps + nSeps);
  SepMask = nullptr;
  SepMaskW = SepMaskH = 0;
  return out;
}

std::vector<SepQuads> IbPeer(const std::vector<unsigned char>& mask) {
  const cv::Mat texels(kSide, kSide, CV_8U, const_cast<unsigned char*>(mask.data()));
  cv::Mat means, grid, labels, stats, centroids;
  cv::resize(texels, means, cv::Size(kGrid, kGrid), 0, 0, cv::INTER_AREA);
  cv::threshold(means, grid, 0, 255, cv::THRESH_BINARY);
  const int n = cv::connectedComponentsWithStats(grid, labels, stats, centroids, 4, CV_32S);
  std::vector<SepQuads> out;
  for (int k = 1; k < n; ++k) {
    const int* s = stats.ptr<int>(k);
    out.push_back({kBlock * s[cv::CC_STAT_LEFT], kBlock * s[cv::CC_STAT_TOP],
                   kBlock * (s[cv::CC_STAT_LEFT] + s[cv::CC_STAT_WIDTH]),
                   kBlock * (s[cv::CC_STAT_TOP] + s[cv::CC_STAT_HEIGHT])});
  }
  return out;
}

bool IbSame(const std::vector<SepQuads>& a, const std::vector<SepQuads>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].left != b[k].left || a[k].top != b[k].top || a[k].right != b[k].right || a[k].bottom != b[k].bottom)
      return false;
  return true;
}

void Register() {
  benchmark::RegisterBenchmark("Calc/4096_2000_islands",
                               [](benchmark::State& s) {
                                 const std::vector<unsigned char>& mask = IbInput();
                                 const std::vector<SepQuads> ours = IbOurs(mask);
                                 if (ours.size() != (size_t)kIslands || !IbSame(ours, IbPeer(mask))) {
                                   s.SkipWithError("islands differ from OpenCV's components");
                                   return;
                                 }
                                 for (auto _ : s) benchmark::DoNotOptimize(IbOurs(mask));
                                 s.counters["islands"] = (double)ours.size();
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("connectedComponentsWithStats/4096_2000_islands",
                               [](benchmark::State& s) {
                                 const std::vector<unsigned char>& mask = IbInput();
                                 for (auto _ : s) benchmark::DoNotOptimize(IbPeer(mask));
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  AddPair("Calc on a 4096 x 4096 mask with 2,000 islands vs OpenCV's area grid and connectedComponentsWithStats",
          "Calc/4096_2000_islands/real_time", "connectedComponentsWithStats/4096_2000_islands/real_time", 2.0);
}
const BenchSetup setup(Register);

}  // namespace islands_bench
