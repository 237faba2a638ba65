// Peak memory of one call, for the import benchmarks that print it beside
// their times, and the time and peak memory of a call as a fresh process meets
// it.
#pragma once

#include <malloc.h>  // Required for: malloc_trim()
#include <stdio.h>   // Required for: fopen(), fgets()
#include <stdlib.h>  // Required for: atol()
#include <string.h>  // Required for: strncmp(), strlen()

#include <chrono>
#include <functional>

#include "first_call.h"

// A "Key:" line of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
inline long StatusKiB(const char* key) {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  const size_t n = strlen(key);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, key, n) == 0 && line[n] == ':') kib = atol(line + n + 1);
  fclose(f);
  return kib;
}

// Hands the free heap back and resets the peak resident size (a fork inherits
// the parent's); the resident size then, in KiB, or -1.
inline long FreshResidentKiB() {
  malloc_trim(0);
  if (FILE* reset = fopen("/proc/self/clear_refs", "w")) {
    fputs("5", reset);
    fclose(reset);
  }
  return StatusKiB("VmRSS");
}

// The peak resident size above base (from FreshResidentKiB) in MiB; -1 when
// unknown.
inline double GrowthMiB(long base) {
  const long peak = StatusKiB("VmHWM");
  return base < 0 || peak < 0 ? -1.0 : double(peak - base) / 1024.0;
}

// The resident growth of one call of body, in MiB, measured in a forked child;
// -1 when unknown.
inline double PeakMiB(const std::function<void()>& body) {
  return InForkedChild(-1.0, [&] {
    const long base = FreshResidentKiB();
    body();
    return GrowthMiB(base);
  });
}

struct FreshCall {
  double seconds = -1;  // -1 when the child failed
  double peakMiB = -1;  // -1 when unknown
};

// One call of body in a forked child, timed on the wall clock, with the growth
// of its resident memory; prepare (when given) runs in the child first, outside
// both.
inline FreshCall RunFresh(const std::function<void()>& prepare, const std::function<void()>& body) {
  return InForkedChild(FreshCall(), [&] {
    FreshCall c;
    if (prepare) prepare();
    const long base = FreshResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    body();
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    c.peakMiB = GrowthMiB(base);
    return c;
  });
}

inline FreshCall RunFresh(const std::function<void()>& body) { return RunFresh(nullptr, body); }
