// The trees' random source: its table against the transcription's, the read
// position after init and after each kind of draw, and managers of other sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/random.h"
#include "world/random.h"

namespace {

std::vector<unsigned> FixtureValues() {
  const std::vector<unsigned char> bytes = ReadFixture("world/random_values.txt");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<unsigned> out;
  for (unsigned v; in >> v;) out.push_back(v);
  return out;
}

TEST(TreeRandomTest, TableIsTheTranscriptionsAndTheFoundationTablesEntries1500To2499) {
  const std::vector<unsigned> expected = FixtureValues();
  ASSERT_EQ(expected.size(), 1000u);
  ASSERT_EQ(SIZE_random_values, 4000);
  unsigned lo = 99999, hi = 0;
  for (int k = 0; k < 1000; ++k) {
    EXPECT_EQ(FILE_random_values[k], expected[k]) << k;
    EXPECT_EQ(FILE_random_values[k], (unsigned)FILE_RAND[1500 + k]) << k;
    lo = std::min(lo, FILE_random_values[k]);
    hi = std::max(hi, FILE_random_values[k]);
  }
  const unsigned first[8] = {13716, 19932, 25452, 2741, 4954, 6813, 2862, 10396};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(FILE_random_values[k], first[k]);
  EXPECT_EQ(lo, 21u);
  EXPECT_EQ(hi, 32765u);
  EXPECT_EQ(hazard.count, 1000);
  for (int k = 0; k < 1000; ++k) ASSERT_EQ(hazard.values[k], expected[k]);
}

TEST(TreeRandomTest, InitTakesTheSeedModuloTheCount) {
  CRandomManager m(0, 1000);
  const struct {
    int seed, index;
  } cases[] = {{2500, 500}, {0, 0}, {999, 999}, {1000, 0}, {-1, 999}, {-2500, 500}};
  for (const auto& c : cases) {
    m.init(c.seed);
    EXPECT_EQ(m.index, c.index) << c.seed;
  }
}

TEST(TreeRandomTest, DrawsAdvanceByTheirStepAndWrap) {
  CRandomManager m(0, 1000);
  m.init(995);
  EXPECT_EQ(m.getRaw10(), FILE_random_values[995]);
  EXPECT_EQ(m.index, 5);
  m.init(999);
  EXPECT_EQ(m.getRand(), FILE_random_values[999]);
  EXPECT_EQ(m.index, 0);
  m.init(0);
  EXPECT_EQ(m.getRand(50), -34);
  EXPECT_EQ(m.index, 10);
  EXPECT_EQ(m.getRand(50), (int)(FILE_random_values[10] % 100) - 50);
  EXPECT_EQ(m.index, 20);
}

TEST(TreeRandomTest, StepTenDrawWithoutSpreadGivesZeroAndStillAdvances) {
  CRandomManager m(0, 1000);
  for (int n : {0, -3}) {
    m.init(7);
    EXPECT_EQ(m.getRand(n), 0) << n;
    EXPECT_EQ(m.index, 17) << n;
  }
}

TEST(TreeRandomTest, ManagersOfOtherSizesRepeatTheTable) {
  CRandomManager big(0, 2500);
  EXPECT_EQ(big.count, 2500);
  for (int k = 0; k < 2500; ++k) ASSERT_EQ(big.values[k], FILE_random_values[k % 1000]) << k;
  CRandomManager empty(0, 0);
  EXPECT_EQ(empty.count, 1);
  EXPECT_EQ(empty.getRand(), FILE_random_values[0]);
  EXPECT_EQ(empty.index, 0);
}

}  // namespace
