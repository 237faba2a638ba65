// Tests of CBSP2D: inside tests against a plain crossing-number test on convex
// and concave polygons, the sides of single edges, and pushing edges through.

#include "mesh/polygons/bsp2d.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/polygons/figure.h"

namespace {

struct Pt {
  float x, y;
};

// Crossing-number point-in-polygon test, independent of the tree.
bool PlainInside(const std::vector<Pt>& poly, Pt p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Pt a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

struct Tree {
  std::vector<CVertex> V;
  CFigure f;
  CBSP2D bsp;
  explicit Tree(const std::vector<Pt>& poly) {
    V.resize(poly.size());
    for (size_t i = 0; i < poly.size(); ++i) {
      V[i] = CVertex{};
      V[i].Stok.Init(poly[i].x, poly[i].y, 0);
      f.Add((int)i);
    }
    CVector n{0, 0, 1};
    bsp.Build(&f, V.data(), n);
  }
  bool Inside(float x, float y) {
    CVector p{x, y, 0};
    return bsp.Inside(bsp.root, p);
  }
};

}  // namespace

TEST(BSP2D, MatchesPlainInsideTest) {
  // Clockwise about +z: a square, and a concave "E"-like comb with two notches.
  const std::vector<Pt> square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const std::vector<Pt> comb = {{0, 0}, {0, 5}, {5, 5}, {5, 4}, {1, 4}, {1, 3},
                                {5, 3}, {5, 2}, {1, 2}, {1, 1}, {5, 1}, {5, 0}};
  const std::vector<Pt> arrow = {{0, 0}, {2, 4}, {4, 0}, {2, 1.5f}};
  for (const auto* poly : {&square, &comb, &arrow}) {
    Tree t(*poly);
    ASSERT_NE(t.bsp.root, nullptr);
    for (float y = -0.55f; y < 5.6f; y += 0.3f) {
      for (float x = -0.55f; x < 5.6f; x += 0.3f) {
        EXPECT_EQ(t.Inside(x, y), PlainInside(*poly, Pt{x, y})) << "point " << x << ", " << y << " of a polygon of "
                                                                 << poly->size();
      }
    }
  }
}

TEST(BSP2D, SquareSidesAndOrder) {
  Tree cw({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  EXPECT_TRUE(cw.Inside(0.5f, 0.5f));
  EXPECT_FALSE(cw.Inside(1.5f, 0.5f));
  EXPECT_TRUE(cw.Inside(0, 0.5f));  // points of the edges count as inside
  EXPECT_TRUE(cw.Inside(1, 0.5f));
  Tree ccw({{1, 0}, {1, 1}, {0, 1}, {0, 0}});
  EXPECT_FALSE(ccw.Inside(0.5f, 0.5f));
  EXPECT_TRUE(ccw.Inside(1.5f, 0.5f));
}

TEST(BSP2D, OneEdgeAndEmpty) {
  Tree one({{0, 0}});
  EXPECT_EQ(one.bsp.root->kind, BSP2D_SPLIT);  // a zero edge still splits
  CVertex V[2] = {};
  V[1].Stok.Init(0, 1, 0);
  CFigure f;
  f.Add(0);
  f.Add(1);
  CBSP2D b;
  CVector n{0, 0, 1};
  b.Build(&f, V, n);
  // Build a single-edge tree by hand through BuildNode.
  CList<CSegment> l;
  l.Add(CSegment{CVector{0, 0, 0}, CVector{0, 1, 0}});
  b.FreeNode(b.root);
  b.root = b.BuildNode(&l);
  ASSERT_EQ(b.root->kind, BSP2D_SPLIT);
  EXPECT_EQ(b.root->front->kind, BSP2D_FRONT);
  EXPECT_EQ(b.root->back->kind, BSP2D_BACK);
  CVector right{0.5f, 3, 0}, left{-0.5f, 3, 0}, on{0, 7, 0};
  EXPECT_TRUE(b.Inside(b.root, right));
  EXPECT_FALSE(b.Inside(b.root, left));
  EXPECT_TRUE(b.Inside(b.root, on));  // on the plane: back
  CFigure empty;
  CBSP2D none;
  none.Build(&empty, V, n);
  EXPECT_EQ(none.root, nullptr);
}

TEST(BSP2D, ApplySplitsEdgesAndRespectsCapacity) {
  Tree t({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  CVector pts[8] = {{-1, 0.5f, 0}, {2, 0.5f, 0}, {0.2f, 0.2f, 0}, {0.8f, 0.8f, 0}};
  t.bsp.points = pts;
  t.bsp.nPoints = 4;
  t.bsp.nPointsMax = 8;
  CList<CSegmenti> l;
  l.Add(CSegmenti{0, 1, 7});  // crosses the square
  l.Add(CSegmenti{2, 3, 9});  // wholly inside
  ASSERT_EQ(t.bsp.Apply(t.bsp.root, &l), 1);
  float insideLen = 0, outsideLen = 0;
  for (CElement<CSegmenti>* e = t.bsp.inside.First; e; e = e->next) insideLen += (pts[e->data.b] - pts[e->data.a]).Norme();
  for (CElement<CSegmenti>* e = t.bsp.outside.First; e; e = e->next) outsideLen += (pts[e->data.b] - pts[e->data.a]).Norme();
  EXPECT_NEAR(insideLen, 1.0f + 0.8485281f, 1e-4f);
  EXPECT_NEAR(outsideLen, 2.0f, 1e-4f);
  EXPECT_LE(t.bsp.nPoints, 8);

  // No room for the split points: refused, nothing written past the array.
  Tree u({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  u.bsp.points = pts;
  u.bsp.nPoints = 4;
  u.bsp.nPointsMax = 4;
  CList<CSegmenti> m;
  m.Add(CSegmenti{0, 1, 0});
  EXPECT_EQ(u.bsp.Apply(u.bsp.root, &m), 0);
  EXPECT_EQ(u.bsp.nPoints, 4);
  CList<CSegmenti> bad;
  bad.Add(CSegmenti{0, 40, 0});
  EXPECT_EQ(u.bsp.Apply(u.bsp.root, &bad), 0);
}
