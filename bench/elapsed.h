// Wall-clock milliseconds since a start point, for the first-call figures that
// benchmarks print beside their warm timings.
#pragma once

#include <chrono>

inline double MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
