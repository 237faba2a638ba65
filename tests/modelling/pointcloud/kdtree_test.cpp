// The k-d tree: leaves and splits, ties, windows around a point, short result
// arrays, the brute force, ranges that cannot split, a deep spiral, and the
// distances scipy's cKDTree finds.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "modelling/pointcloud/kdtree.h"
#include "seeded.h"

namespace {

using namespace kdtree;

struct Cloud {
  std::vector<float> v;
  KDTreeArray a;
  explicit Cloud(const std::vector<float>& xyz, int dims = 3) : v(xyz) {
    a.values = v.data();
    a.count = (int)v.size() / 3;
    a.dims = dims;
  }
};

// Points (i, 0, 0) for i = 0 .. n - 1.
std::vector<float> Line(int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.insert(v.end(), {(float)i, 0, 0});
  return v;
}

struct Found {
  std::vector<KDTreeResult> items;
  KDTreeResultVector r;
  explicit Found(int capacity) : items(capacity) {
    r.items = items.data();
    r.capacity = capacity;
  }
  std::vector<int> indices() const {
    std::vector<int> out;
    for (int i = 0; i < r.count; ++i) out.push_back(r.items[i].index);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(KDTreeBuild, ThirteenPointsMakeALeaf) {
  for (int n : {13, 14}) {
    SCOPED_TRACE(n);
    Cloud c(Line(n));
    KDTree t(c.a, true, -1);
    ASSERT_NE(t.root, nullptr);
    const bool leaf = !t.root->left && !t.root->right;
    EXPECT_EQ(leaf, n == 13);
    if (n == 14) {
      // The mean 6.5: 0..6 left, 7..13 right; the split halfway between.
      EXPECT_EQ(t.root->left->last - t.root->left->first + 1, 7);
      EXPECT_FLOAT_EQ(t.root->split_value, 6.5f);
      EXPECT_EQ(t.root->left->left, nullptr);
    }
  }
}

TEST(KDTreeBuild, ACoordinateAtTheMeanGoesLeft) {
  // 15 points: x = 0 .. 14, mean 7: point 7 is on the left.
  Cloud c(Line(15));
  KDTree t(c.a, true, -1);
  const KDTreeNode* left = t.root->left;
  bool seven = false;
  for (int p = left->first; p <= left->last; ++p) seven |= t.perm[p] == 7;
  EXPECT_TRUE(seven);
  EXPECT_FLOAT_EQ(t.root->left_edge, 7.0f);
  EXPECT_FLOAT_EQ(t.root->right_edge, 8.0f);
}

TEST(KDTreeBuild, RangesThatCannotSplitAtTheMean) {
  // 40 coincident points: no coordinate has an extent.
  std::vector<float> same;
  for (int i = 0; i < 40; ++i) same.insert(same.end(), {0.1f, 0.1f, 0.1f});
  Cloud c(same);
  KDTree t(c.a, true, -1);
  EXPECT_EQ(t.root->left, nullptr);
  Found f(3);
  const floatvector q = {0.1f, 0.1f, 0.1f};
  t.n_nearest(q, 3, f.r);
  EXPECT_EQ(f.r.count, 3);
  // Two values a float apart whose mean rounds past both: split between them.
  std::vector<float> near;
  for (int i = 0; i < 30; ++i) near.insert(near.end(), {i % 2 ? 0.1f : nextafterf(0.1f, 1), 0, 0});
  Cloud d(near);
  KDTree u(d.a, true, -1);
  ASSERT_NE(u.root->left, nullptr);
  ASSERT_NE(u.root->right, nullptr);
  EXPECT_TRUE(u.root->left->coincident && u.root->right->coincident);
  EXPECT_EQ(u.root->left->last - u.root->left->first + 1, 15);
  Found g(1);
  const floatvector up = {1, 0, 0};
  u.n_nearest(up, 1, g.r);
  ASSERT_EQ(g.r.count, 1);
  EXPECT_EQ(g.r.items[0].index % 2, 0);
}

TEST(KDTreeSearch, CoincidentPointsAnswerAsTestedOneByOne) {
  // 40 points at one place: a single leaf. The first three fill the list, then
  // each later one takes the place of entry 0 (the first of the largest).
  std::vector<float> same;
  for (int i = 0; i < 40; ++i) same.insert(same.end(), {1, 2, 3});
  Cloud c(same);
  KDTree t(c.a, true, -1);
  struct Case {
    int centre, window;
    std::vector<int> expected;
  };
  const Case cases[] = {{-1, 0, {39, 1, 2}}, {5, 2, {39, 1, 2}}, {39, 3, {36, 1, 2}}, {1, 3, {39, 5, 6}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.centre);
    Found f(3);
    if (k.centre < 0) {
      const floatvector q = {0, 0, 0};
      t.n_nearest(q, 3, f.r);
    } else {
      t.n_nearest_around_point(k.centre, k.window, 3, f.r);
    }
    ASSERT_EQ(f.r.count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.r.items[i].index, k.expected[i]) << i;
  }
  // A query that is not a number: every distance is NaN, so the nearer side's
  // first leaf (points 0 to 7 of a line of 30) is taken whole, each point in turn.
  Cloud line(Line(30));
  KDTree l(line.a, true, -1);
  Found nan(2);
  const floatvector nq = {NAN, 0, 0};
  l.n_nearest(nq, 2, nan.r);
  ASSERT_EQ(nan.r.count, 2);
  EXPECT_EQ(nan.r.items[0].index, 7);
  EXPECT_EQ(nan.r.items[1].index, 1);
  // A short list: the first points, the ball never set.
  Found two(2);
  const floatvector q = {0, 0, 0};
  t.n_nearest(q, 5, two.r);
  EXPECT_EQ(two.indices(), (std::vector<int>{0, 1}));
}

TEST(KDTreeBuild, ADeepSpiralNeedsNoRecursion) {
  // A million points on an exponential spiral: the mean splits peel off a few
  // points at a time, so the tree is far deeper than a stack of calls allows.
  const int n = 1000000;
  std::vector<float> v((size_t)n * 3);
  for (int i = 0; i < n; ++i) {
    const double a = i * 0.001, r = exp(i * 0.00002);
    v[3 * i] = (float)(r * cos(a));
    v[3 * i + 1] = (float)(r * sin(a));
    v[3 * i + 2] = 0;
  }
  Cloud c(v);
  KDTree t(c.a, true, -1);
  Found f(1);
  for (int i : {0, 1, 5000, 999999}) {
    const floatvector q = {v[3 * i], v[3 * i + 1], 0};
    t.n_nearest(q, 1, f.r);
    ASSERT_EQ(f.r.count, 1);
    EXPECT_EQ(f.r.items[0].sqdist, 0.0f);
  }
}

TEST(KDTreeSearch, ExactHitsAndTies) {
  Cloud c(Line(20));
  KDTree t(c.a, true, -1);
  Found f(1);
  const floatvector at5 = {5, 0, 0};
  t.n_nearest(at5, 1, f.r);
  EXPECT_EQ(f.r.items[0].index, 5);
  EXPECT_EQ(f.r.items[0].sqdist, 0.0f);
  // 5.5 lies between 5 and 6: the later tested of the two (6, in the leaf order) wins.
  const floatvector mid = {5.5f, 0, 0};
  t.n_nearest(mid, 1, f.r);
  EXPECT_FLOAT_EQ(f.r.items[0].sqdist, 0.25f);
  int later = -1;
  for (int p = 0; p < 20; ++p)
    if (t.perm[p] == 5 || t.perm[p] == 6) later = t.perm[p];
  EXPECT_EQ(f.r.items[0].index, later);
}

TEST(KDTreeSearch, WindowsAroundAPoint) {
  Cloud c(Line(20));
  KDTree t(c.a, true, -1);
  struct Case {
    int point, window, nn;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {5, 0, 3, {4, 5, 6}},
      {5, 2, 3, {3, 7, 2}},
      {0, 2, 2, {0, 1}},  // a centre of 0 excludes nothing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.point * 100 + k.window);
    Found f(k.nn);
    t.n_nearest_around_point(k.point, k.window, k.nn, f.r);
    std::vector<int> want = k.expected;
    std::sort(want.begin(), want.end());
    if (k.point == 5 && k.window == 2) {
      // 3 and 7 at distance 2, then one of 2 and 8 at 3.
      ASSERT_EQ(f.r.count, 3);
      const std::vector<int> got = f.indices();
      EXPECT_TRUE(std::count(got.begin(), got.end(), 3) && std::count(got.begin(), got.end(), 7));
      for (int i : got) EXPECT_TRUE(i < 4 || i > 6);
    } else {
      EXPECT_EQ(f.indices(), want);
    }
  }
}

TEST(KDTreeSearch, TwoDimensionsNeverReadTheThird) {
  std::vector<float> v = Line(30);
  for (int i = 0; i < 30; ++i) v[3 * i + 2] = NAN;
  Cloud c(v, 2);
  KDTree t(c.a, false, -1);
  Found f(2);
  const floatvector q = {3.2f, 0, NAN};
  t.n_nearest(q, 2, f.r);
  EXPECT_EQ(f.indices(), (std::vector<int>{3, 4}));
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(isnan(f.r.items[i].sqdist));
}

TEST(KDTreeSearch, AShortResultArrayNeverFills) {
  Cloud c(Line(40));
  KDTree t(c.a, true, -1);
  Found f(3);
  const floatvector q = {20, 0, 0};
  t.n_nearest(q, 5, f.r);
  EXPECT_EQ(f.r.count, 3);
  // The ball never shrank: the three kept are the first the search met, not the nearest.
  Found all(40);
  t.n_nearest(q, 40, all.r);
  EXPECT_EQ(all.r.count, 40);
}

TEST(KDTreeSearch, SortedOutputAndBruteForce) {
  Cloud c(Line(30));
  KDTree t(c.a, true, -1);
  t.sort_output = true;
  Found f(5);
  const floatvector q = {10.2f, 0, 0};
  t.n_nearest(q, 5, f.r);
  for (int i = 1; i < f.r.count; ++i) EXPECT_LE(f.r.items[i - 1].sqdist, f.r.items[i].sqdist);
  EXPECT_EQ(f.r.items[0].index, 10);
  Found b(30);
  t.n_nearest_brute_force(q, 30, b.r);
  ASSERT_EQ(b.r.count, 30);
  for (int i = 1; i < 30; ++i) EXPECT_LE(b.r.items[i - 1].sqdist, b.r.items[i].sqdist);
  Found few(4);
  t.n_nearest_brute_force(q, 4, few.r);
  EXPECT_EQ(few.indices(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(few.r.items[0].index, 3);
}

// 10,000 seeded points: the 1 and 10 nearest squared distances of scipy's cKDTree.
TEST(KDTreeSearch, AgreesWithScipy) {
  const std::vector<std::string> lines = FixtureLines("pointcloud/knn.txt");
  ASSERT_EQ(lines.size(), 500u);
  SeededValues gp(777), gq(999);
  std::vector<float> v(30000);
  for (float& x : v) x = gp.next() * 10.0f;
  Cloud c(v);
  KDTree t(c.a, true, -1);
  Found one(1), ten(10);
  for (int q = 0; q < 500; ++q) {
    floatvector p;
    for (float& x : p) x = gq.next() * 10.0f;
    const std::vector<double> want = LineNumbers(lines[q], 0);
    t.n_nearest(p, 1, one.r);
    ASSERT_EQ(one.r.count, 1);
    EXPECT_NEAR(one.r.items[0].sqdist, want[0], 1e-5 * want[0] + 1e-7);
    t.n_nearest(p, 10, ten.r);
    std::vector<float> d;
    for (int i = 0; i < ten.r.count; ++i) d.push_back(ten.r.items[i].sqdist);
    std::sort(d.begin(), d.end());
    ASSERT_EQ(d.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(d[i], want[i], 1e-5 * want[i] + 1e-7);
  }
}

}  // namespace
