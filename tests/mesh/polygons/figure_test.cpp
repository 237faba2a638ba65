// Tests of CFigure: list removal and insertion, copies, splicing, winding, hull
// reduction, overlap and the clean-up passes.

#include "mesh/polygons/figure.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"

namespace {

struct Pt {
  float x, y;
};

std::vector<CVertex> Verts(const std::vector<Pt>& p) {
  std::vector<CVertex> v(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    v[i] = CVertex{};
    v[i].Stok.Init(p[i].x, p[i].y, 0);
  }
  return v;
}

void Fill(CFigure& f, const std::vector<int>& idx) {
  f.Free();
  for (int k : idx) f.Add(k);
}

std::vector<int> Items(CFigure& f) {
  std::vector<int> r;
  for (CElement<int>* e = f.First; e; e = e->next) r.push_back(e->data);
  return r;
}

const CVector Z{0, 0, 1};

}  // namespace

TEST(Figure, ListRemovalAndInsertion) {
  CFigure f;
  Fill(f, {1, 2, 3});
  f.Del(5);
  EXPECT_EQ(Items(f), (std::vector<int>{1, 2, 3}));
  f.Del(-1);
  EXPECT_EQ(Items(f), (std::vector<int>{2, 3}));
  f.DelEl(f.Last);
  f.DelEl(f.First);
  EXPECT_EQ(f.Count(), 0);
  EXPECT_EQ(f.First, nullptr);
  EXPECT_EQ(f.Last, nullptr);
  f.Current = nullptr;
  f.InsertCurrent(4);  // no cursor: in front
  f.InsertCurrent(6);  // after the cursor, becomes the cursor
  f.Current = f.First;
  f.InsertCurrent(5);
  EXPECT_EQ(Items(f), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(f.Last->data, 6);
}

TEST(Figure, CopiesAndSplice) {
  CFigure a, b;
  Fill(a, {3, 7, 9});
  b.InvCopy(&a);
  EXPECT_EQ(Items(b), (std::vector<int>{9, 7, 3}));
  b.Copy(&a);
  EXPECT_EQ(Items(b), (std::vector<int>{3, 7, 9}));
  EXPECT_EQ(b.CachedIndex, -1);

  CFigure o, h;
  Fill(o, {10, 11, 12, 13});
  Fill(h, {20, 21, 22});
  o.Add(1, &h, 2);
  EXPECT_EQ(Items(o), (std::vector<int>{10, 11, 22, 20, 21, 22, 11, 12, 13}));
  Fill(o, {10, 11, 12, 13});
  o.Add(3, &h, 0);  // after the last point
  EXPECT_EQ(Items(o), (std::vector<int>{10, 11, 12, 13, 20, 21, 22, 20, 13}));
  EXPECT_EQ(o.Last->data, 13);
  o.Add(40, &h, 0);  // outside the contract: nothing
  EXPECT_EQ(o.Count(), 9);
}

TEST(Figure, Sens) {
  auto V = Verts({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  CFigure ccw, cw;
  Fill(ccw, {0, 1, 2, 3});
  Fill(cw, {3, 2, 1, 0});
  EXPECT_TRUE(ccw.Sens(1, V.data(), Z));
  EXPECT_FALSE(cw.Sens(1, V.data(), Z));
  EXPECT_FALSE(ccw.Sens(-1, V.data(), Z));
  EXPECT_TRUE(cw.Sens(-1, V.data(), Z));
  EXPECT_FALSE(ccw.Sens(1, V.data(), CVector{0, 0, -1}));
  EXPECT_EQ(ccw.Count(), 4);  // unchanged
  CFigure two;
  Fill(two, {0, 1});
  EXPECT_FALSE(two.Sens(1, V.data(), Z));
  EXPECT_FALSE(two.Sens(-1, V.data(), Z));
  // A concave counter-clockwise outline whose first corner is a dent.
  auto W = Verts({{0.5f, 0.8f}, {0, 1}, {0, 0}, {1, 0}, {1, 1}});
  CFigure dent;
  Fill(dent, {0, 1, 2, 3, 4});
  EXPECT_TRUE(dent.Sens(1, W.data(), Z));
}

TEST(Figure, ConvexHull) {
  auto V = Verts({{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.8f}, {0, 1}});
  CFigure t;
  Fill(t, {0, 1, 2});
  t.ConvexHull(V.data(), Z);
  EXPECT_EQ(Items(t), (std::vector<int>{0, 1, 2}));
  CFigure p;
  Fill(p, {0, 1, 2, 3, 4});
  p.ConvexHull(V.data(), Z);
  EXPECT_EQ(Items(p), (std::vector<int>{0, 1, 3, 4}));
}

TEST(Figure, Disjoint) {
  // Clockwise about +z: 0..3 big square, 4..7 small square inside, 8..11 far
  // square, 12..15 a bar crossing the big square with no corner inside it.
  auto V = Verts({{0, 0}, {0, 4}, {4, 4}, {4, 0},
                  {1, 1}, {1, 2}, {2, 2}, {2, 1},
                  {10, 10}, {10, 11}, {11, 11}, {11, 10},
                  {-1, 1}, {-1, 2}, {5, 2}, {5, 1}});
  CFigure big, small, far, bar, empty;
  Fill(big, {0, 1, 2, 3});
  Fill(small, {4, 5, 6, 7});
  Fill(far, {8, 9, 10, 11});
  Fill(bar, {12, 13, 14, 15});
  EXPECT_FALSE(big.Disjoint(V.data(), Z, &small));
  EXPECT_TRUE(small.Disjoint(V.data(), Z, &big));
  EXPECT_TRUE(big.Disjoint(V.data(), Z, &far));
  EXPECT_TRUE(big.Disjoint(V.data(), Z, &bar));
  EXPECT_TRUE(big.Disjoint(V.data(), Z, &empty));
  EXPECT_EQ(small.Count(), 4);
}

TEST(Figure, OptimizeFrom) {
  struct Row {
    const char* name;
    std::vector<Pt> pts;
    float coef;
    std::vector<int> kept;
  };
  const Row rows[] = {
      {"two points stay", {{0, 0}, {1, 0}}, 1, {0, 1}},
      {"three collinear points vanish", {{0, 0}, {1, 0}, {2, 0}}, 1, {}},
      {"middle of a side", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, {0, 2, 3, 4}},
      {"slightly off the side stays", {{0, 0}, {0.5f, -0.005f}, {1, 0}, {1, 1}, {0, 1}}, 1, {0, 1, 2, 3, 4}},
      {"slightly off the side, coarse", {{0, 0}, {0.5f, -0.005f}, {1, 0}, {1, 1}, {0, 1}}, 100, {0, 2, 3, 4}},
      {"coincident pair keeps the second", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, {0, 2, 3, 4}},
      {"needle tip", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 3}}, 1, {0, 1, 2, 3}},
  };
  for (const Row& r : rows) {
    auto V = Verts(r.pts);
    CFigure f;
    std::vector<int> idx;
    for (int i = 0; i < (int)r.pts.size(); ++i) idx.push_back(i);
    Fill(f, idx);
    COEF_MUL_OPTIMIZEFROM = COEF_MUL_OPTIMIZEFROM_LOCAL = r.coef;
    f.OptimizeFrom(V.data());
    COEF_MUL_OPTIMIZEFROM = COEF_MUL_OPTIMIZEFROM_LOCAL = 1;
    EXPECT_EQ(Items(f), r.kept) << r.name;
  }
}

TEST(Figure, OptimizeFromPreserve) {
  auto V = Verts({{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}});
  for (auto& v : V) v.tag2 = 1;
  CFigure f;
  Fill(f, {0, 1, 2, 3, 4});
  V[1].tag2 = 0;  // flags 1, 0, 1 around the middle point
  f.OptimizeFromPreserve(V.data());
  EXPECT_EQ(Items(f), (std::vector<int>{0, 1, 2, 3, 4}));
  V[1].tag2 = 1;
  f.OptimizeFromPreserve(V.data());
  EXPECT_EQ(Items(f), (std::vector<int>{0, 2, 3, 4}));
  for (auto& v : V) v.tag2 = 0;
  Fill(f, {0, 1, 2, 3, 4});
  f.OptimizeFromPreserve(V.data());
  EXPECT_EQ(Items(f), (std::vector<int>{0, 2, 3, 4}));
}

TEST(Figure, PreOptimizeFrom) {
  auto V = Verts({{0, 0}, {0, 0.000001f}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 1}});
  CFigure one;
  Fill(one, {2});
  one.preOptimizeFrom(V.data());
  EXPECT_EQ(one.Count(), 0);
  CFigure f;
  Fill(f, {0, 1, 2, 3, 4});
  f.preOptimizeFrom(V.data());
  EXPECT_EQ(Items(f), (std::vector<int>{1, 2, 3, 4}));
  Fill(f, {0, 2, 3, 5, 4});  // straight middle point of the top side
  f.preOptimizeFrom(V.data());
  EXPECT_EQ(Items(f), (std::vector<int>{0, 2, 3, 4}));
  // The same bend (1/1000 off the side's middle) is merged on a unit side and
  // kept on a side of length 100, where the angle tolerance is 100 times finer.
  for (float k : {1.0f, 100.0f}) {
    auto W = Verts({{0, 0}, {0.5f * k, 0.0005f * k}, {k, 0}, {k, k}, {0, k}});
    Fill(f, {0, 1, 2, 3, 4});
    f.preOptimizeFrom(W.data());
    EXPECT_EQ(f.Count(), k == 1 ? 4 : 5) << "side " << k;
  }
}

TEST(Figure, OptimizeHugeFrom) {
  // A point straight between far neighbours stays; a close duplicate and a
  // short needle go.
  auto V = Verts({{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {1, 1.0001f}, {0, 1}});
  CFigure f;
  Fill(f, {0, 1, 2, 3, 4, 5});
  f.OptimizeHugeFrom(V.data());
  EXPECT_EQ(Items(f), (std::vector<int>{0, 1, 2, 4, 5}));
  // (0, 1) is the tip of a needle between (0.5, 1) and (0.002, 1).
  auto W = Verts({{0, 0}, {1, 0}, {1, 1}, {0.5f, 1}, {0.0f, 1}, {0.002f, 1}});
  Fill(f, {0, 1, 2, 3, 4, 5});
  f.OptimizeHugeFrom(W.data());
  EXPECT_EQ(Items(f), (std::vector<int>{0, 1, 2, 3, 5}));
}
