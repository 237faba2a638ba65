// The edit view's distance order: 8,192 records (distance from the camera plus
// radius, object index; one NaN distance) sorted by the scene's quicksort beside
// std::sort of the same records, NaN as 0 and largest first. Each round copies
// the frame's unsorted records into the sorted array first, on both sides; the
// two orders are compared before timing.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "pairs.h"
#include "scene/qel.h"

namespace {

const int kRecords = 8192;

std::vector<QEL::sort_value> Input;
std::vector<QEL::sort_value> Work((size_t)kRecords);

void OursOnce() {
  memcpy(Work.data(), Input.data(), sizeof(QEL::sort_value) * kRecords);
  QEL::QuickSort(Work.data(), 0, kRecords - 1);
}

void PeerOnce() {
  memcpy(Work.data(), Input.data(), sizeof(QEL::sort_value) * kRecords);
  for (QEL::sort_value& v : Work)
    if (v.key != v.key) v.key = 0;
  std::sort(Work.begin(), Work.end(), [](const QEL::sort_value& a, const QEL::sort_value& b) { return a.key > b.key; });
}

void Register() {
  // Objects scattered in a 2000-unit cube around the camera at the origin.
  std::mt19937 rng(56);
  std::uniform_real_distribution<float> pos(-1000, 1000), radius(0.5f, 20);
  Input.resize((size_t)kRecords);
  for (int i = 0; i < kRecords; ++i) {
    const float x = pos(rng), y = pos(rng), z = pos(rng);
    Input[(size_t)i] = {sqrtf(x * x + y * y + z * z) + radius(rng), i};
  }
  Input[4096].key = NAN;
  OursOnce();
  const std::vector<QEL::sort_value> ours = Work;
  PeerOnce();
  // The same keys in the same order; records of equal keys (their order is left
  // open) the same within each run.
  bool same = true;
  int ties = 0;
  for (int i = 0; i < kRecords && same;) {
    int j = i;
    while (j < kRecords && Work[(size_t)j].key == Work[(size_t)i].key) ++j;
    std::vector<int> a, b;
    for (int k = i; k < j; ++k) {
      same &= ours[(size_t)k].key == Work[(size_t)i].key;
      a.push_back(ours[(size_t)k].index);
      b.push_back(Work[(size_t)k].index);
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    same &= a == b;
    ties += j - i - 1;
    i = j;
  }
  fprintf(stderr, "editpass sort: %d records, %d equal to the one before; orders %s\n", kRecords, ties,
          same ? "equal" : "differ");
  if (!same) {
    fprintf(stderr, "editpass sort: the two orders differ, not timed\n");
    return;
  }
  benchmark::RegisterBenchmark("edit_view_quicksort/8192", [](benchmark::State& s) {
    for (auto _ : s) {
      OursOnce();
      benchmark::DoNotOptimize(Work.data());
      benchmark::ClobberMemory();
    }
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("edit_view_std_sort/8192", [](benchmark::State& s) {
    for (auto _ : s) {
      PeerOnce();
      benchmark::DoNotOptimize(Work.data());
      benchmark::ClobberMemory();
    }
  })->Unit(benchmark::kMicrosecond);
  AddPair("Edit view distance sort of 8,192 objects: QEL::QuickSort vs std::sort", "edit_view_quicksort/8192",
          "edit_view_std_sort/8192", 1.2);
}

const BenchSetup setup(Register);

}  // namespace
