// A call as a fresh process meets it: run in a forked child that first hands
// its free heap back to the system, timed on the wall clock, the figure sent
// back to the parent through a pipe.
#pragma once

#include <malloc.h>    // Required for: malloc_trim()
#include <stdio.h>     // Required for: fflush()
#include <sys/wait.h>  // Required for: waitpid()
#include <unistd.h>    // Required for: fork(), pipe()

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "elapsed.h"
#include "pairs.h"

// What body returns when run in a forked child (a plain value, sent as bytes);
// failed when the child fails.
template <typename T, typename Body>
T InForkedChild(T failed, const Body& body) {
  static_assert(std::is_trivially_copyable<T>::value, "sent through a pipe as bytes");
  int fd[2];
  if (pipe(fd) != 0) return failed;
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    const T r = body();
    _exit(write(fd[1], &r, sizeof r) == (ssize_t)sizeof r ? 0 : 1);
  }
  close(fd[1]);
  T r = failed;
  if (pid < 0 || read(fd[0], &r, sizeof r) != (ssize_t)sizeof r) r = failed;
  close(fd[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return r;
}

// Milliseconds of one call of timed after setup (untimed; may be empty) and
// after the free heap has been handed back; -1 when timed returns false.
inline double TimedOnceMs(const std::function<void()>& setup, const std::function<bool()>& timed) {
  if (setup) setup();
  malloc_trim(0);
  const auto start = std::chrono::steady_clock::now();
  const bool ok = timed();
  const double ms = MillisSince(start);
  return ok ? ms : -1;
}

// TimedOnceMs in a forked child; -1 when the child fails.
inline double FirstCallMs(const std::function<void()>& setup, const std::function<bool()>& timed) {
  return InForkedChild(-1.0, [&] { return TimedOnceMs(setup, timed); });
}

// One call of work (returning nothing), nothing before it.
template <typename Work>
double FirstCallMs(const Work& work) {
  static_assert(std::is_void<decltype(work())>::value, "a checked call takes FirstCallMs(setup, timed)");
  return FirstCallMs(nullptr, [&] {
    work();
    return true;
  });
}

// FirstCallMs with setup and timed on a thread of their own in the child, so
// that no per-thread array kept by an earlier call is found.
inline double FirstCallMsOnThread(const std::function<void()>& setup, const std::function<bool()>& timed) {
  return InForkedChild(-1.0, [&] {
    double ms = -1;
    std::thread([&] { ms = TimedOnceMs(setup, timed); }).join();
    return ms;
  });
}

// Each iteration of state one first call (on a thread of its own in the child
// when onThread), its time as manual time; a failed call stops the run with
// failure as its error.
inline void TimeFirstCalls(benchmark::State& state, const std::function<void()>& setup,
                           const std::function<bool()>& timed, const char* failure, bool onThread = false) {
  for (auto _ : state) {
    const double ms = onThread ? FirstCallMsOnThread(setup, timed) : FirstCallMs(setup, timed);
    if (ms < 0) {
      state.SkipWithError(failure);
      return;
    }
    state.SetIterationTime(ms / 1e3);
  }
}

// Registers ours and peer as first calls (each iteration one call in a fresh
// forked child, 8 of them, manual time; a false result stops the run) and pairs
// them as label with the goal.
inline void AddFirstCallPair(const std::string& label, const std::string& ours, const std::function<bool()>& oursCall,
                             const std::string& peer, const std::function<bool()>& peerCall, double goal) {
  for (const auto& side : {std::make_pair(ours, oursCall), std::make_pair(peer, peerCall)}) {
    const std::function<bool()> call = side.second;
    const std::string failure = side.first + ": the call failed";
    benchmark::RegisterBenchmark(side.first.c_str(), [call, failure](benchmark::State& state) {
      TimeFirstCalls(state, nullptr, call, failure.c_str());
    })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
  }
  AddPair(label, ours + "/iterations:8/manual_time", peer + "/iterations:8/manual_time", goal);
}
