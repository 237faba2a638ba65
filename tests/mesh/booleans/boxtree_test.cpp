// The box tree, built by median splits and along the Morton curve: the boxes a
// query meets (touching included, malformed boxes left out), the candidates of
// a ray, and large trees that visit alike however many workers built them.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "mesh/booleans/boxtree.h"
#include "mesh/booleans/workers.h"
#include "test_rng.h"

namespace {

float Unit(Rng& rng) { return float(rng.Below(1u << 20)) / float(1u << 20); }

// n small boxes scattered in the unit cube, many ties among their centres (a
// coarse grid), every 97th one malformed (lower bound above the upper).
std::vector<CBox> Boxes(int n, unsigned seed) {
  Rng rng{seed};
  std::vector<CBox> boxes(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    CBox& b = boxes[size_t(i)];
    for (int k = 0; k < 3; ++k) {
      const float c = float(rng.Below(64)) / 64.0f, h = 0.002f + 0.01f * Unit(rng);
      b.lo[k] = c - h;
      b.hi[k] = c + h;
    }
    if (i % 97 == 5) std::swap(b.lo[1], b.hi[1]);
  }
  return boxes;
}

void Build(CBoxTree* tree, const std::vector<CBox>& boxes, bool curve) {
  if (curve) tree->BuildByCurve(boxes);
  else tree->Build(boxes);
}

// The items whose boxes meet q, by a scan.
std::vector<int> Meeting(const std::vector<CBox>& boxes, const CBox& q) {
  std::vector<int> want;
  for (int i = 0; i < int(boxes.size()); ++i) {
    const CBox& b = boxes[size_t(i)];
    const bool formed = b.lo[0] <= b.hi[0] && b.lo[1] <= b.hi[1] && b.lo[2] <= b.hi[2];
    if (formed && CBoxTree::Meets(b, q.lo, q.hi)) want.push_back(i);
  }
  return want;
}

std::vector<int> Visits(const CBoxTree& tree, const float lo[3], const float hi[3]) {
  std::vector<int> v;
  tree.Query(lo, hi, [&](int item) { v.push_back(item); });
  return v;
}

std::vector<int> RayVisits(const CBoxTree& tree, const double o[3], const double d[3]) {
  std::vector<int> v;
  tree.Ray(o, d, [&](int item) { v.push_back(item); });
  return v;
}

// Query boxes: the boxes' own, some with a face just touching another box,
// and wide ones.
std::vector<CBox> Queries(const std::vector<CBox>& boxes, unsigned seed) {
  Rng rng{seed};
  std::vector<CBox> q;
  for (int k = 0; k < 40; ++k) {
    CBox b = boxes[rng.Below(unsigned(boxes.size()))];
    if (k % 4 == 1) b.lo[0] = b.hi[0] = boxes[rng.Below(unsigned(boxes.size()))].hi[0];
    if (k % 4 == 2)
      for (int a = 0; a < 3; ++a) b.lo[a] -= 0.1f, b.hi[a] += 0.1f;
    q.push_back(b);
  }
  return q;
}

TEST(BoxTree, QueriesMeetExactlyTheWellFormedBoxes) {
  for (bool curve : {false, true})
    for (int n : {0, 1, 3, 5, 300, 9000}) {
      SCOPED_TRACE(testing::Message() << n << (curve ? " along the curve" : ""));
      std::vector<CBox> boxes = Boxes(n, 7u + unsigned(n));
      CBoxTree tree;
      Build(&tree, boxes, curve);
      EXPECT_EQ(tree.Empty(), n == 0);
      if (n == 0) continue;
      for (const CBox& q : Queries(boxes, 11u)) {
        std::vector<int> got = Visits(tree, q.lo, q.hi);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, Meeting(boxes, q));
      }
    }
}

TEST(BoxTree, RaysVisitEveryBoxTheyCross) {
  const std::vector<CBox> boxes = Boxes(9000, 3u);
  for (bool curve : {false, true}) {
    SCOPED_TRACE(curve ? "along the curve" : "median splits");
    CBoxTree tree;
    Build(&tree, boxes, curve);
    const double origins[][3] = {{-1, 0.5, 0.5}, {0.3, 0.2, 0.9}, {0.5, 0.5, 0.5}};
    const double directions[][3] = {{1, 0.01, -0.02}, {0.2, 0.7, -1}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r) {
      double inv[3];
      for (int k = 0; k < 3; ++k) inv[k] = 1.0 / directions[r][k];
      std::vector<int> got = RayVisits(tree, origins[r], directions[r]);
      std::sort(got.begin(), got.end());
      EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end());
      int crossed = 0;
      for (int i = 0; i < int(boxes.size()); ++i) {
        const CBox& b = boxes[size_t(i)];
        if (!(b.lo[1] <= b.hi[1]) || !CBoxTree::Crosses(b, origins[r], inv)) continue;
        ++crossed;
        EXPECT_TRUE(std::binary_search(got.begin(), got.end(), i)) << "ray " << r << " box " << i;
      }
      EXPECT_GT(crossed, 0);
    }
  }
}

// The curve build where its codes give little to split by: every centre one
// point, centres on one plane or line, centres halving towards 0 (codes that
// part a bit at a time, then alike), huge and infinite boxes.
TEST(BoxTree, CurveBuildTakesTiesFlatsAndChains) {
  const float big = 3e38f, inf = INFINITY;
  std::vector<std::vector<CBox>> sets(5);
  for (int i = 0; i < 2000; ++i) sets[0].push_back(CBox{{-1, -1, -1}, {1, 1, 1}});
  for (int i = 0; i < 2000; ++i) {
    const float x = float(i % 50) * 0.1f, y = float(i / 50) * 0.1f;
    sets[1].push_back(CBox{{x, y, 2}, {x + 0.05f, y + 0.05f, 2}});
    sets[2].push_back(CBox{{x + 5 * y, -1, 0}, {x + 5 * y + 0.01f, -1, 0}});
  }
  for (int i = 0; i < 120; ++i) {
    const float x = ldexpf(1.0f, -i);
    sets[3].push_back(CBox{{x, x, 0}, {x, x, 0}});
  }
  for (int i = 0; i < 300; ++i) {
    const float x = float(i) * 1e36f;
    sets[4].push_back(CBox{{x, -big, 0}, {x + 1e35f, big, 1}});
  }
  sets[4].push_back(CBox{{-inf, -inf, -inf}, {inf, inf, inf}});
  sets[4].push_back(CBox{{0, 0, 0}, {inf, 1, 1}});
  for (size_t k = 0; k < sets.size(); ++k) {
    SCOPED_TRACE(k);
    const std::vector<CBox>& boxes = sets[k];
    CBoxTree tree;
    tree.BuildByCurve(boxes);
    std::vector<CBox> queries = Queries(boxes, 17u);
    queries.push_back(CBox{{-inf, -inf, -inf}, {inf, inf, inf}});
    for (const CBox& q : queries) {
      std::vector<int> got = Visits(tree, q.lo, q.hi);
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, Meeting(boxes, q));
    }
  }
}

// The splits order the centres as numbers, negative ones included: 64 boxes
// on a line across 0, numbered out of order, split into leaves of four
// along it, which a query of them all visits from the top end down.
TEST(BoxTree, SplitsOrderCentresAcrossZero) {
  std::vector<CBox> boxes(64);
  for (int i = 0; i < 64; ++i) {
    const float x = -1.5f + 3.0f * float((i * 37) % 64) / 63.0f;
    boxes[size_t(i)] = CBox{{x - 0.01f, -0.01f, -0.01f}, {x + 0.01f, 0.01f, 0.01f}};
  }
  CBoxTree tree;
  tree.Build(boxes);
  const float lo[3] = {-2, -1, -1}, hi[3] = {2, 1, 1};
  const std::vector<int> got = Visits(tree, lo, hi);
  ASSERT_EQ(got.size(), 64u);
  auto x = [&](int item) { return boxes[size_t(item)].lo[0]; };
  for (size_t leaf = 1; leaf < 16; ++leaf) {
    float above = x(got[4 * leaf - 4]), below = x(got[4 * leaf]);
    for (size_t k = 1; k < 4; ++k) {
      above = std::min(above, x(got[4 * leaf - 4 + k]));
      below = std::max(below, x(got[4 * leaf + k]));
    }
    EXPECT_LT(below, above) << "leaf " << leaf;
  }
}

// Callers may take the visits in the tree's order: a large tree built on a
// pool of several workers visits in the order of one built alone.
TEST(BoxTree, LargeTreesVisitAlikeOnAnyPool) {
  const int workers = BooleanWorkers();
  const std::vector<CBox> boxes = Boxes(40000, 5u);
  CBoxTree alone;
  alone.Build(boxes);
  for (int count : {2, 3, 8}) {
    SCOPED_TRACE(count);
    SetBooleanWorkers(count);
    CBoxTree pooled;
    {
      CWorkerScope pool(count);
      pooled.Build(boxes);
    }
    for (const CBox& q : Queries(boxes, 13u)) EXPECT_EQ(Visits(pooled, q.lo, q.hi), Visits(alone, q.lo, q.hi));
    const double o[3] = {-1, 0.45, 0.55}, d[3] = {1, 0.03, -0.01};
    EXPECT_EQ(RayVisits(pooled, o, d), RayVisits(alone, o, d));
  }
  SetBooleanWorkers(workers);
}

}  // namespace
