// Reading committed test fixtures from tests/fixtures.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string FixturePath(const std::string& relative) {
  return std::string(VELMORA_FIXTURES) + "/" + relative;
}

// The bytes of a fixture file; empty when it cannot be read.
inline std::vector<unsigned char> ReadFixture(const std::string& relative) {
  std::ifstream f(FixturePath(relative), std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
