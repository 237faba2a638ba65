// Tests of the code-length search of LZCOMPRESS: known distributions, and the fast
// search against a plain transcription of the visiting order on many weight sets.
#include "foundation/lzcompress.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "test_rng.h"

namespace {

// The search exactly as it visits: every split at depths 1 to 6, half of the free
// slots from depth 7 on, each leaf costed by walking the records from the first.
struct PlainSearch {
  int depthCounts[LZ_DEPTHS] = {0};
  int bestDepthCounts[LZ_DEPTHS] = {0};
  unsigned bestCost = UINT_MAX;
  int maxCodeLength = 15;
  const repetition* records = nullptr;

  void Evaluate(int deepest) {
    unsigned cost = 0;
    int r = 0;
    for (int k = 0; k <= deepest; k++) {
      unsigned sum = 0;
      for (int j = 0; j < depthCounts[k]; j++) sum += records[r++].weight;
      cost += (unsigned)k * sum;
    }
    if (cost < bestCost) {
      bestCost = cost;
      memset(bestDepthCounts, 0, sizeof bestDepthCounts);
      for (int k = 0; k <= deepest; k++) bestDepthCounts[k] = depthCounts[k];
    }
  }

  void Search(int c, int depth, int n) {
    if (depth > maxCodeLength) return;
    if (depth < 7) {
      if (n >= c) {
        depthCounts[depth] = c;
        Evaluate(depth);
        return;
      }
      if (n < 2) return;
      for (int i = 0; i <= n - 2; i++) {
        depthCounts[depth] = i;
        Search(c - i, depth + 1, 2 * (n - i));
      }
      return;
    }
    while (n < c) {
      depthCounts[depth] = n / 2;
      c -= n / 2;
      n = 2 * (n - n / 2);
      if (depth >= maxCodeLength) return;
      depth++;
    }
    depthCounts[depth] = c;
    Evaluate(depth);
  }
};

std::vector<repetition> Records(const std::vector<unsigned>& weights) {
  std::vector<repetition> r(LZ_LITERALS, repetition{0, 0, 0, 0});
  for (size_t i = 0; i < weights.size(); i++) r[i] = repetition{weights[i], 0, (unsigned)i, weights[i]};
  return r;
}

// Runs the library search from the start the encoder uses.
void RunSearch(LZCOMPRESS& z, repetition* records, int c, int maxLength) {
  z.PrepareCodeLengths();
  z.bestCost = UINT_MAX;
  z.maxCodeLength = maxLength;
  z.recursCodelengths2(c, 1, 2, records);
}

TEST(LzCodeLengthsSearch, KnownDistributions) {
  struct Case {
    std::vector<unsigned> weights;
    std::vector<unsigned> lengths;
    unsigned cost;
    const char* name;
  };
  const Case cases[] = {
      {{5}, {1}, 5, "one symbol gets length 1"},
      {{3, 2}, {1, 1}, 5, "two symbols both get length 1"},
      {{10, 1, 1}, {2, 2, 2}, 24, "depth 1 never takes a leaf when n - 2 = 0"},
      {{1, 1, 1, 1, 1}, {2, 2, 3, 3, 3}, 13, "depth 2 takes at most two leaves, one code left free"},
  };
  auto z = std::make_unique<LZCOMPRESS>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.weights.size(); i++)
      z->symbolWork[i] = repetition{c.weights[i], 0, (unsigned)i, c.weights[i]};
    RunSearch(*z, z->symbolWork, (int)c.weights.size(), 15);
    EXPECT_EQ(z->bestCost, c.cost);
    z->StockeCodeLengths(LZ_DEPTHS - 1);
    for (size_t i = 0; i < c.lengths.size(); i++) EXPECT_EQ(z->symbolWork[i].codeLength, c.lengths[i]) << i;
  }
}

// Many weight sets: sorted like the encoder's (descending) and unsorted, flat, skewed
// and tied, for the literal maximum of 15 and the code-length maximum of 7.
TEST(LzCodeLengthsSearch, MatchesPlainSearch) {
  auto z = std::make_unique<LZCOMPRESS>();
  auto plain = std::make_unique<PlainSearch>();
  Rng rng{12345};
  int compared = 0;
  for (int trial = 0; trial < 700; trial++) {
    int c;
    if (trial < 40)
      c = 100 + (int)rng.Below(187);  // up to 286, as many as the literal alphabet
    else if (trial < 300)
      c = 1 + (int)rng.Below(100);
    else
      c = 1 + (int)rng.Below(19);
    int maxLength = (trial % 3 == 0) ? 7 : 15;
    int shape = trial % 5;
    std::vector<unsigned> w((size_t)c);
    for (int i = 0; i < c; i++) {
      switch (shape) {
        case 0: w[i] = 1 + rng.Below(1000); break;                       // flat
        case 1: w[i] = 1 + (unsigned)(5000 >> std::min(20, (int)rng.Below(14))); break;  // skewed
        case 2: w[i] = 1 + rng.Below(3); break;                          // many ties
        case 3: w[i] = 1; break;                                         // all equal
        default: w[i] = rng.Below(4) == 0 ? 1 + rng.Below(400) : 1 + rng.Below(4); break;
      }
    }
    if (trial % 4 != 3) std::sort(w.begin(), w.end(), std::greater<unsigned>());
    std::vector<repetition> records = Records(w);

    RunSearch(*z, records.data(), c, maxLength);
    *plain = PlainSearch();
    plain->maxCodeLength = maxLength;
    plain->records = records.data();
    plain->Search(c, 1, 2);

    ASSERT_EQ(z->bestCost, plain->bestCost) << "trial " << trial << " c " << c;
    ASSERT_EQ(0, memcmp(z->bestDepthCounts, plain->bestDepthCounts, sizeof plain->bestDepthCounts))
        << "trial " << trial << " c " << c;
    compared++;
  }
  EXPECT_EQ(compared, 700);
}

// Starts the encoder never uses: part of the records already placed, more free slots
// than the memo covers, a best cost already lower, and weights whose costs wrap.
TEST(LzCodeLengthsSearch, OtherStartsMatchPlainSearch) {
  struct Case {
    int c, depth, n, maxLength;
    std::vector<int> placed;  // depth counts below depth
    unsigned startBest;
    unsigned weightScale;
    const char* name;
  };
  const Case cases[] = {
      {40, 3, 6, 15, {0, 1, 1}, UINT_MAX, 1, "two records already at depths 1 and 2"},
      {60, 2, 4, 15, {0, 0}, UINT_MAX, 1, "start at depth 2"},
      {30, 1, 7, 15, {0}, UINT_MAX, 1, "more slots than the memo covers"},
      {25, 8, 12, 15, {0, 0, 2, 2, 2, 2, 2, 2}, UINT_MAX, 1, "start in the greedy part"},
      {50, 1, 2, 15, {0}, 900, 1, "a best cost that no leaf beats"},
      {50, 1, 2, 15, {0}, 200000, 1, "a best cost that some leaves beat"},
      {20, 1, 2, 15, {0}, UINT_MAX, 1u << 26, "costs that wrap around 32 bits"},
      {80, 1, 2, 5, {0}, UINT_MAX, 1, "a maximum length too small for any leaf"},
  };
  auto z = std::make_unique<LZCOMPRESS>();
  auto plain = std::make_unique<PlainSearch>();
  Rng rng{777};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int before = 0;
    for (int v : k.placed) before += v;
    std::vector<unsigned> w((size_t)(before + k.c));
    for (auto& x : w) x = (1 + rng.Below(500)) * k.weightScale;
    std::sort(w.begin(), w.end(), std::greater<unsigned>());
    std::vector<repetition> records = Records(w);

    z->PrepareCodeLengths();
    *plain = PlainSearch();
    for (size_t d = 0; d < k.placed.size(); d++) z->depthCounts[d] = plain->depthCounts[d] = k.placed[d];
    z->bestCost = plain->bestCost = k.startBest;
    z->maxCodeLength = plain->maxCodeLength = k.maxLength;
    plain->records = records.data();
    z->recursCodelengths2(k.c, k.depth, k.n, records.data());
    plain->Search(k.c, k.depth, k.n);
    EXPECT_EQ(z->bestCost, plain->bestCost);
    EXPECT_EQ(0, memcmp(z->bestDepthCounts, plain->bestDepthCounts, sizeof plain->bestDepthCounts));
  }
}

TEST(LzCodeLengthsHelpers, RunsAndNonzeroRecords) {
  std::vector<repetition> r = Records({9, 5, 5, 5, 2, 0, 0});
  auto z = std::make_unique<LZCOMPRESS>();
  struct Case {
    int i, run, nonzero;
    const char* name;
  };
  const Case cases[] = {
      {0, 1, 0, "first record"},
      {3, 3, 3, "end of a run of three"},
      {2, 2, 2, "inside a run"},
      {4, 1, 4, "last nonzero record"},
      {6, 2, 4, "zeros skip back to the last nonzero record"},
      {-1, 0, -1, "before the first record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(z->nbrerepetitionsids(r.data(), c.i), c.run);
    EXPECT_EQ(z->n_rdifferentzero(r.data(), c.i), c.nonzero);
  }
  std::vector<repetition> zeros = Records({0, 0});
  EXPECT_EQ(z->n_rdifferentzero(zeros.data(), 1), -1);
}

TEST(LzCodeLengthsHelpers, CostKeepAndStore) {
  auto z = std::make_unique<LZCOMPRESS>();
  std::vector<repetition> r = Records({8, 4, 2, 1, 1});
  z->PrepareCodeLengths();
  z->depthCounts[1] = 1;
  z->depthCounts[2] = 1;
  z->depthCounts[3] = 1;
  z->depthCounts[4] = 2;
  EXPECT_EQ(z->CalculeGAIN(5, r.data()), 8u * 1 + 4 * 2 + 2 * 3 + 4 * 2);
  EXPECT_EQ(z->CalculeGAIN(3, r.data()), 8u * 1 + 4 * 2);  // depths 0..2 only

  z->bestDepthCounts[7] = 99;
  z->RetiensCodeLengths(30, 5);
  EXPECT_EQ(z->bestCost, 30u);
  EXPECT_EQ(z->bestDepthCounts[4], 2);
  EXPECT_EQ(z->bestDepthCounts[7], 0) << "entries past m are cleared";

  for (int i = 0; i < 5; i++) z->symbolWork[i] = r[(size_t)i];
  z->StockeCodeLengths(LZ_DEPTHS - 1);
  const unsigned expected[] = {1, 2, 3, 4, 4};
  for (int i = 0; i < 5; i++) EXPECT_EQ(z->symbolWork[i].codeLength, expected[i]) << i;

  z->PrepareCodeLengths();
  for (int k = 0; k < LZ_DEPTHS; k++) ASSERT_TRUE(z->depthCounts[k] == 0 && z->bestDepthCounts[k] == 0);
}

}  // namespace
