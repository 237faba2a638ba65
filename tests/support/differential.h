// The executors' differential comparison of two run outcomes written as text:
// everything alike to the letter, but floats marked with a leading '~', which
// may differ by the native code's margin: a relative 2e-5 by default, values
// below 1 measured against 1. NaN agrees with NaN.
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

inline std::vector<std::string> DifferentialWords(const std::string& t) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : t) {
    if (c == ' ' || c == '\n' || c == ',' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      parts.push_back(std::string(1, c));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

inline ::testing::AssertionResult DifferentialAgrees(const std::string& first, const std::string& second,
                                                     double margin = 2e-5) {
  if (first == second) return ::testing::AssertionSuccess();
  const std::vector<std::string> a = DifferentialWords(first), b = DifferentialWords(second);
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "first:\n" << first << "second:\n" << second;
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i] == b[i]) continue;
    bool within = false;
    if (a[i].size() > 1 && b[i].size() > 1 && a[i][0] == '~' && b[i][0] == '~') {
      char* end_a = nullptr;
      char* end_b = nullptr;
      const double x = strtod(a[i].c_str() + 1, &end_a), y = strtod(b[i].c_str() + 1, &end_b);
      within = *end_a == 0 && *end_b == 0 &&
               ((x != x && y != y) || fabs(x - y) <= margin * fmax(1.0, fmax(fabs(x), fabs(y))));
    }
    if (!within)
      return ::testing::AssertionFailure() << "\"" << a[i] << "\" / \"" << b[i] << "\"\nfirst:\n"
                                           << first << "second:\n"
                                           << second;
  }
  return ::testing::AssertionSuccess();
}
