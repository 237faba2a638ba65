// First calls as benchmarks: each iteration one call in a fresh child, its wall
// time as manual time and its peak memory as a counter.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

#include "peak_memory.h"

// prepare runs in the child before the call, outside its time and memory.
inline void FirstCalls(benchmark::State& state, const std::function<void()>& prepare,
                       const std::function<void()>& body) {
  double peak = -1;
  for (auto _ : state) {
    const FreshCall c = RunFresh(prepare, body);
    if (c.seconds < 0) {
      state.SkipWithError("the child failed");
      return;
    }
    state.SetIterationTime(c.seconds);
    peak = std::max(peak, c.peakMiB);
  }
  state.counters["peak_MiB"] = peak;
}

inline void FirstCalls(benchmark::State& state, const std::function<void()>& body) { FirstCalls(state, nullptr, body); }
