// The tree generator in tube mode: the default tree against the transcription,
// the counts of children, levels without wood or cards, the blend weights of
// sway mode, the coarse variant's shared structure, grown builders and records
// brought into their ranges.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "tree_fixture.h"
#include "world/vegetal.h"

namespace {

// A generated pair of tube-mode trees, released at the end.
struct Tree {
  CVegetalParams params = DefaultTreeParams();
  float trunk = DefaultTrunk();
  CVegetal v;
  explicit Tree(int variant = 0, int seed = 0, int mode = 0) { Gen(variant, seed, mode); }
  Tree(const CVegetalParams& p, int variant = 0, int seed = 0) : params(p) { Gen(variant, seed, 0); }
  void Gen(int variant, int seed, int mode) {
    v.useMetaballs = 0;
    v.setMode(mode);
    v.gen(&params, trunk, seed, variant);
  }
  ~Tree() { v.clean(); }
  int Vertices(int k) const { return v.objects[k] ? v.objects[k]->nVertices : -1; }
  int Faces(int k) const { return v.objects[k] ? v.objects[k]->nFaces : -1; }
};

TEST(TreeGeneratorTest, DefaultTreeMatchesTheTranscriptionAtThreeSeeds) {
  for (int seed : {0, 3, 6}) {
    Tree t(0, seed);
    const int sides[3] = {6, 5, 5};
    for (int l = 0; l <= 3; ++l) {
      const std::vector<TreePiece> want = FixturePieces(seed, l);
      const char* kind = l == 3 ? "leaf" : "wood";
      const std::vector<TreePiece> got = MeshPieces(t.v.objects[l], l, kind, l < 3 ? sides[l] : 0, l == 0);
      ASSERT_FALSE(want.empty());
      ASSERT_EQ(got.size(), want.size()) << "seed " << seed << " level " << l;
      for (size_t i = 0; i < want.size(); ++i) {
        const std::string what = "seed " + std::to_string(seed) + " level " + std::to_string(l) + " piece " +
                                 std::to_string(i);
        ExpectNear(got[i].a, want[i].a, 1e-5f, what);
        if (want[i].kind == "wood") ExpectNear(Direction(got[i]), Direction(want[i]), 1e-5f, what + " direction");
      }
    }
  }
}

TEST(TreeGeneratorTest, DefaultTreeCountsOfChildren) {
  Tree t;
  // Trunk: one horn of 6 sides (4 rings of 7); 4 branches of 5 sides (2 rings of
  // 6), 4 each again; each level-2 branch: child 1 of 2 candidates and the tip.
  EXPECT_EQ(t.Vertices(0), 28);
  EXPECT_EQ(t.Faces(0), 36);
  EXPECT_EQ(t.Vertices(1), 4 * 12);
  EXPECT_EQ(t.Vertices(2), 16 * 12);
  EXPECT_EQ(t.Vertices(3), 16 * 2 * 8);
  EXPECT_EQ(t.Faces(3), 16 * 2 * 4);
  EXPECT_EQ(t.v.nbVertices, 28 + 48 + 192 + 256);
  for (int k = 4; k < VEGETAL_LEVELS; ++k) EXPECT_EQ(t.v.objects[k], nullptr) << k;
}

TEST(TreeGeneratorTest, NoLevelsIsOneLeafPairAndNoDraw) {
  CVegetalParams p = DefaultTreeParams();
  p.levels = 0;
  hazard.init(777);
  Tree t(p, 0, 42);
  EXPECT_EQ(hazard.index, 42);
  ASSERT_EQ(t.Vertices(0), 8);
  EXPECT_EQ(t.Faces(0), 4);
  const CVector c = Mean(t.v.objects[0], 0, 8);
  EXPECT_NEAR(c.x, 0, 1e-3f);
  EXPECT_NEAR(c.y, -DefaultTrunk() / 2, 1e-5f);
  EXPECT_NEAR(c.z, 0, 1e-6f);
  for (int i = 0; i < 8; ++i) {
    const CVector d = t.v.objects[0]->Vertices[i].Stok - c;
    EXPECT_NEAR(fabsf(d.x), 1.5f, 1e-3f) << i;
    EXPECT_NEAR(fabsf(d.z), 1.5f, 1e-3f) << i;
  }
}

TEST(TreeGeneratorTest, NoLeafSizeNoTerminalCardsNoLeafLevelNoWood) {
  CVegetalParams p = DefaultTreeParams();
  p.leafSize = 0;
  {
    Tree t(p);
    EXPECT_EQ(t.Vertices(3), 0);
    EXPECT_EQ(t.Vertices(2), 16 * 12);
  }
  p = DefaultTreeParams();
  p.leafLevel = 0;
  Tree t(p);
  // Card clusters (three pairs of 8) at every branch level, no tubes anywhere.
  EXPECT_EQ(t.Vertices(0), 24);
  EXPECT_EQ(t.Vertices(1), 4 * 24);
  EXPECT_EQ(t.Vertices(2), 16 * 24);
  EXPECT_EQ(t.Vertices(3), 16 * 2 * 8);
}

TEST(TreeGeneratorTest, SwayModeWeightsFollowTheHeight) {
  Tree t(0, 0, 1);
  const CVertex* largest = nullptr;   // the ground end (the tree grows toward -y)
  const CVertex* smallest = nullptr;  // the top of the crown
  for (int k = 0; k <= 3; ++k)
    for (int i = 0; i < t.v.objects[k]->nVertices; ++i) {
      const CVertex& v = t.v.objects[k]->Vertices[i];
      if (!largest || v.Stok.y > largest->Stok.y) largest = &v;
      if (!smallest || v.Stok.y < smallest->Stok.y) smallest = &v;
      EXPECT_FLOAT_EQ(v.Diffuse.r + v.Diffuse.g, 1.0f);
      EXPECT_EQ(v.Diffuse.b, 1.0f);
      EXPECT_EQ(v.Diffuse.a, 1.0f);
    }
  ASSERT_TRUE(largest && smallest);
  EXPECT_FLOAT_EQ(largest->Diffuse.r, 1 - SMALLF);
  EXPECT_NEAR(largest->Diffuse.g, SMALLF, 1e-7f);
  EXPECT_FLOAT_EQ(smallest->Diffuse.r, SMALLF);
  Tree plain;
  for (int i = 0; i < plain.v.objects[2]->nVertices; ++i) EXPECT_EQ(plain.v.objects[2]->Vertices[i].Diffuse.r, 1.0f);
}

TEST(TreeGeneratorTest, OneHeightTakesTheMiddleWeight) {
  CVegetalParams p = DefaultTreeParams();
  p.levels = 0;
  p.leafSize = 0;
  CVegetal v;
  v.useMetaballs = 0;
  v.setMode(1);
  v.gen(&p, 0, 0, 0);  // a card pair of no size: every y equal
  ASSERT_EQ(v.objects[0]->nVertices, 8);
  const float w = 1.5f * expf(0.333f * logf(0.5f)) - 0.5f;
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(v.objects[0]->Vertices[i].Diffuse.r, w);
  v.clean();
}

// The horn of 6 sides draws nothing from the C library; the coarse trunk's 3
// sides do.
TEST(TreeGeneratorTest, OnlyAThreeSidedTrunkDrawsFromTheLibrary) {
  for (int variant : {0, 1}) {
    srand(1234);
    const int expected = rand();
    srand(1234);
    Tree t(variant);
    EXPECT_EQ(rand() == expected, variant == 0) << variant;
  }
}

TEST(TreeGeneratorTest, CoarseVariantSharesTheBranchStructure) {
  Tree fine(0, 3), coarse(1, 3);
  // No geometry on the last branch level, 3 sides elsewhere.
  EXPECT_EQ(coarse.Vertices(2), 0);
  EXPECT_EQ(coarse.Vertices(0), 16);
  const std::vector<TreePiece> a = MeshPieces(fine.v.objects[1], 1, "wood", 5, false);
  const std::vector<TreePiece> b = MeshPieces(coarse.v.objects[1], 1, "wood", 3, false);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ExpectNear(a[i].a, b[i].a, 1e-5f, "branch start " + std::to_string(i));
    ExpectNear(Direction(a[i]), Direction(b[i]), 1e-5f, "branch direction " + std::to_string(i));
  }
  const std::vector<TreePiece> la = MeshPieces(fine.v.objects[3], 3, "leaf", 0, false);
  const std::vector<TreePiece> lb = MeshPieces(coarse.v.objects[3], 3, "leaf", 0, false);
  ASSERT_EQ(la.size(), lb.size());
  for (size_t i = 0; i < la.size(); ++i) ExpectNear(la[i].a, lb[i].a, 1e-5f, "leaf " + std::to_string(i));
}

TEST(TreeGeneratorTest, EqualInputsGiveIdenticalMeshes) {
  Tree a(0, 9), b(0, 9);
  for (int k = 0; k <= 3; ++k) {
    ASSERT_EQ(a.Vertices(k), b.Vertices(k));
    for (int i = 0; i < a.Vertices(k); ++i)
      ASSERT_EQ(memcmp(&a.v.objects[k]->Vertices[i].Stok, &b.v.objects[k]->Vertices[i].Stok, sizeof(CVector)), 0);
  }
  Tree c(0, 12);
  EXPECT_NE(memcmp(&a.v.objects[3]->Vertices[0].Stok, &c.v.objects[3]->Vertices[0].Stok, sizeof(CVector)), 0);
}

// A tree past a builder's room keeps what fits, the same with builders grown as
// needed as with builders made at their whole room.
TEST(TreeGeneratorTest, GrownBuildersGiveTheFullRoomsMeshes) {
  CVegetalParams p = DefaultTreeParams();
  p.levels = 4;
  p.leafLevel = 4;
  p.branchFactor = 2.2f;
  const int start = VegetalBuilderStart;
  VegetalBuilderStart = VEGETAL_BUILDER_VERTICES;
  Tree full(p);
  VegetalBuilderStart = start;
  Tree grown(p);
  EXPECT_EQ(full.Vertices(4), VEGETAL_BUILDER_VERTICES);
  for (int k = 0; k <= 4; ++k) {
    ASSERT_EQ(full.Vertices(k), grown.Vertices(k)) << k;
    ASSERT_EQ(full.Faces(k), grown.Faces(k)) << k;
    for (int i = 0; i < full.Vertices(k); ++i)
      ASSERT_EQ(memcmp(&full.v.objects[k]->Vertices[i].Stok, &grown.v.objects[k]->Vertices[i].Stok, 12), 0);
  }
}

// A stored record out of range: levels past 9 become 9, leafLevel stays within
// 0 to 9, angle below 5 is 5 (the tip turn divides by it).
TEST(TreeGeneratorTest, RecordsOutOfRangeAreBroughtIntoRange) {
  struct Case {
    const char* name;
    int levels, leafLevel, angle;
    int levelsAs, leafLevelAs, angleAs;
  } cases[] = {
      {"angle 2", 2, 2, 2, 2, 2, 5},
      {"angle -40", 2, 2, -40, 2, 2, 5},
      {"leafLevel -3", 2, -3, 50, 2, 0, 50},
      {"leafLevel 40", 2, 40, 50, 2, 9, 50},
  };
  for (const Case& c : cases) {
    CVegetalParams p = DefaultTreeParams(), q = DefaultTreeParams();
    p.levels = c.levels, p.leafLevel = c.leafLevel, p.angle = c.angle;
    q.levels = c.levelsAs, q.leafLevel = c.leafLevelAs, q.angle = c.angleAs;
    Tree a(p), b(q);
    for (int k = 0; k <= c.levelsAs; ++k) {
      ASSERT_EQ(a.Vertices(k), b.Vertices(k)) << c.name << " level " << k;
      for (int i = 0; i < a.Vertices(k); ++i)
        ASSERT_EQ(memcmp(&a.v.objects[k]->Vertices[i].Stok, &b.v.objects[k]->Vertices[i].Stok, 12), 0) << c.name;
    }
  }
  CVegetalParams deep = DefaultTreeParams();
  deep.levels = 12;
  deep.leafLevel = 12;
  deep.branchFactor = 0;  // one child a branch
  Tree t(deep);
  for (int k = 0; k < VEGETAL_LEVELS; ++k) EXPECT_NE(t.v.objects[k], nullptr) << k;
  EXPECT_GT(t.Vertices(9), 0);
}

TEST(TreeGeneratorTest, WithoutParametersNothingIsBuilt) {
  CVegetal v;
  v.gen(nullptr, 5, 0, 0);
  for (int k = 0; k < VEGETAL_LEVELS; ++k) EXPECT_EQ(v.objects[k], nullptr);
  EXPECT_EQ(v.nbVertices, 0);
  v.draw(CVector{0, 0, 0}, CVector{0, 1, 0});
}

TEST(TreeGeneratorTest, BoundsCoverEveryLevelAndLeavesTheLast) {
  Tree t;
  for (int k = 0; k <= 3; ++k)
    for (int i = 0; i < t.Vertices(k); ++i) {
      const CVector& q = t.v.objects[k]->Vertices[i].Stok;
      EXPECT_GE(q.y, t.v.boundsMin.y);
      EXPECT_LE(q.y, t.v.boundsMax.y);
      if (k == 3) {
        EXPECT_GE(q.y, t.v.leavesMin.y);
      }
    }
  EXPECT_LT(t.v.boundsMin.y, -5.0f);
  EXPECT_GT(t.v.leavesMin.y, t.v.boundsMin.y - 1e-6f);
  EXPECT_LT(t.v.leavesMax.y, 0.0f);
}

}  // namespace
