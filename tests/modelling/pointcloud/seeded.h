// The seeded values the point-cloud fixtures were made with (make_pointcloud.py):
// x = (1664525 x + 1013904223) mod 2^32, value (x >> 8) / 2^24 in [0, 1).
#pragma once

#include <stdint.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

struct SeededValues {
  uint32_t x;
  explicit SeededValues(uint32_t seed) : x(seed) {}
  float next() {
    x = 1664525u * x + 1013904223u;
    return (float)(x >> 8) / 16777216.0f;
  }
  float signed_() { return 2.0f * next() - 1.0f; }
};

// The lines of a fixture text, comments left out.
inline std::vector<std::string> FixtureLines(const std::string& relative) {
  std::ifstream f(FixturePath(relative));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(f, line))
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// The numbers of a line after its first `skip` words.
inline std::vector<double> LineNumbers(const std::string& line, int skip) {
  std::istringstream in(line);
  std::string word;
  for (int i = 0; i < skip; ++i) in >> word;
  std::vector<double> v;
  double d;
  while (in >> d) v.push_back(d);
  return v;
}
