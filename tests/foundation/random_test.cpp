// The reproducible random table against an independent generator's output.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/random.h"

namespace {

TEST(Random, TableMatchesTheReferenceGenerator) {
  std::ifstream f(FixturePath("random/file_rand.txt"));
  std::string line, word;
  std::vector<long long> first;
  long long last = -1, sum = -1;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    in >> word;
    long long v;
    if (word == "first") {
      while (in >> v) first.push_back(v);
    }
    if (word == "last") in >> last;
    if (word == "sum") in >> sum;
  }
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(first[0], 41);
  long long total = 0;
  for (int i = 0; i < SIZE_RAND; ++i) {
    ASSERT_GE(FILE_RAND[i], 0);
    ASSERT_LE(FILE_RAND[i], 32767);
    if (i < 16) {
      EXPECT_EQ(FILE_RAND[i], first[i]) << i;
    }
    total += FILE_RAND[i];
  }
  EXPECT_EQ(FILE_RAND[65535], last);
  EXPECT_EQ(total, sum);
}

TEST(Random, CursorRewindsAndWraps) {
  initrandom();
  EXPECT_EQ(staticrandom(), 41);
  EXPECT_EQ(staticrandom(), 18467);
  EXPECT_EQ(staticrandom(), 6334);
  initrandom();
  for (int i = 0; i < 65536; ++i) staticrandom();
  EXPECT_EQ(pos_RAND, 0);
  EXPECT_EQ(staticrandom(), 41);
  pos_RAND = -3;  // a cursor moved out of range by a caller stays in the table
  staticrandom();
  EXPECT_GE(pos_RAND, 0);
  EXPECT_LT(pos_RAND, 65536);
  initrandom();
}

}  // namespace
