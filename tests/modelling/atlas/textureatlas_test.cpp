// The atlas packer: the worked placements, starting sizes by mode, the
// border, the order of equal pieces, pieces that fit nowhere, refusals, the
// 64-bit area, occupancy of random packings and equality with the literal
// steps.
#include "modelling/atlas/textureatlas.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <vector>

#include "packer_literal.h"
#include "test_rng.h"

namespace textureatlas_test {

struct TaSize {
  int w, h;
};

struct TaPlace {
  int x, y, w, h;
  bool turned;
};

struct TaResult {
  int width = 0, height = 0, left = 0;
  std::vector<TaPlace> at;
  std::vector<bool> placed;
};

TaResult TaPack(const std::vector<TaSize>& pieces, bool round, bool border, int mode) {
  MyTexturePacker* p = static_cast<MyTexturePacker*>(createTexturePacker());
  EXPECT_TRUE(p->setTextureCount((int)pieces.size()));
  for (const TaSize& s : pieces) EXPECT_TRUE(p->addTexture(s.w, s.h));
  TaResult r;
  r.left = p->packTextures(r.width, r.height, round, border, mode);
  for (int i = 0; i < (int)pieces.size(); ++i) {
    TaPlace q;
    q.turned = p->getTextureLocation(i, q.x, q.y, q.w, q.h);
    r.at.push_back(q);
    r.placed.push_back(p->mTextures[i].mPlaced);
  }
  releaseTexturePacker(p);
  return r;
}

TaResult TaPackLiteral(const std::vector<TaSize>& pieces, bool round, bool border, int mode) {
  literal::PackerLiteral p;
  p.setTextureCount((int)pieces.size());
  for (const TaSize& s : pieces) p.addTexture(s.w, s.h);
  TaResult r;
  r.left = p.packTextures(r.width, r.height, round, border, mode);
  for (int i = 0; i < (int)pieces.size(); ++i) {
    TaPlace q;
    q.turned = p.getTextureLocation(i, q.x, q.y, q.w, q.h);
    r.at.push_back(q);
  }
  return r;
}

void TaExpectPlace(const TaResult& r, int i, TaPlace want) {
  SCOPED_TRACE(i);
  EXPECT_EQ(r.at[i].x, want.x);
  EXPECT_EQ(r.at[i].y, want.y);
  EXPECT_EQ(r.at[i].w, want.w);
  EXPECT_EQ(r.at[i].h, want.h);
  EXPECT_EQ(r.at[i].turned, want.turned);
}

struct TaCase {
  const char* name;
  std::vector<TaSize> pieces;
  bool round, border;
  int mode;
  int width, height, left;
  std::vector<TaPlace> at;
};

const std::vector<TaCase>& TaCases() {
  static const std::vector<TaCase> cases = {
      // Longest edge rounded to 128, s = 63: a 128 x 128 start, height 40 rounded.
      {"rounded single piece", {{100, 40}}, true, false, 2, 128, 128, 128 * 128 - 4000, {{0, 0, 100, 40, false}}},
      // L = 64, s = 78, start 192 x 128; the strip right of the square is 64
      // high, the second piece's width: it goes in turned.
      {"one-side turned fit",
       {{64, 64}, {64, 32}},
       false,
       false,
       1,
       192,
       64,
       6144,
       {{0, 0, 64, 64, false}, {64, 0, 32, 64, true}}},
      // A border keeps a one-pixel margin; the height is taken before rounding.
      {"border", {{10, 10}}, false, true, 2, 12, 11, 12 * 11 - 100, {{1, 1, 10, 10, false}}},
      // Equal longest edges: the larger area first (piece 1, turned to lie
      // along the top), then the equal piece 2 added later, exact in the strip
      // left over, then the smallest.
      {"equal longest edges",
       {{50, 20}, {40, 50}, {50, 40}},
       false,
       false,
       2,
       100,
       60,
       100 * 60 - 5000,
       {{0, 40, 50, 20, false}, {0, 0, 50, 40, true}, {50, 0, 50, 40, false}}},
      // A 32 x 32 start (s = 32, mode outside 0 to 3): the long piece fits
      // nowhere, so it and the small piece after it stay at (0, 0).
      {"fits nowhere",
       {{100, 10}, {5, 5}},
       false,
       false,
       9,
       32,
       10,
       32 * 10 - 1025,
       {{0, 0, 100, 10, false}, {0, 0, 5, 5, false}}},
      // Three 50,000-pixel squares: 7.5e9 texels do not fit an int; the empty
      // area 2.5e9 saturates.
      {"64-bit area",
       {{50000, 50000}, {50000, 50000}, {50000, 50000}},
       false,
       false,
       2,
       100000,
       100000,
       INT_MAX,
       {{0, 0, 50000, 50000, false}, {50000, 0, 50000, 50000, false}, {0, 50000, 50000, 50000, false}}},
      // The largest sides with border and rounding: the start (2 x L) saturates
      // at INT_MAX, the second piece fits in neither strip left and stays at
      // (1, 1); nothing overflows.
      {"largest sides",
       {{PACKER_MAX_SIDE, PACKER_MAX_SIDE}, {PACKER_MAX_SIDE, PACKER_MAX_SIDE}},
       true,
       true,
       2,
       INT_MAX,
       PACKER_MAX_SIDE + 128,
       INT_MAX,
       {{1, 1, PACKER_MAX_SIDE, PACKER_MAX_SIDE, false}, {1, 1, PACKER_MAX_SIDE, PACKER_MAX_SIDE, false}}},
      // Longest edge 0: a 0 x 0 atlas, nothing placed, no division.
      {"longest edge zero", {{0, 0}, {0, 0}}, false, false, 2, 0, 0, 0, {{0, 0, 0, 0, false}, {0, 0, 0, 0, false}}},
      {"no pieces", {}, true, false, 2, 0, 0, 0, {}},
  };
  return cases;
}

TEST(TextureAtlas, KnownPackings) {
  for (const TaCase& c : TaCases()) {
    SCOPED_TRACE(c.name);
    const TaResult r = TaPack(c.pieces, c.round, c.border, c.mode);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    EXPECT_EQ(r.left, c.left);
    for (size_t i = 0; i < c.at.size(); ++i) TaExpectPlace(r, (int)i, c.at[i]);
  }
}

TEST(TextureAtlas, ExactFitTurnedReportsTurned) {
  // A free strip 20 high and 10 wide beside a 32 x 32 start; the 20 x 10
  // piece fits nowhere else and matches the strip turned.
  MyTexturePacker p;
  ASSERT_TRUE(p.setTextureCount(1));
  ASSERT_TRUE(p.addTexture(20, 10));
  ASSERT_TRUE(p.newFree(100, 0, 10, 20));
  int w, h;
  p.packTextures(w, h, false, false, 9);
  int x, y, pw, ph;
  EXPECT_TRUE(p.getTextureLocation(0, x, y, pw, ph));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(pw, 10);
  EXPECT_EQ(ph, 20);
  // The strip is used up; only the start rectangle is left.
  EXPECT_EQ(p.FreeCount(), 1);
}

TEST(TextureAtlas, StartSizeByMode) {
  // One 10 x 10 piece: L = 10, s = 10. Width by mode, and the start's area is
  // what the piece and the free rectangles left over cover (literal steps).
  struct Row {
    int mode, width, height;
  };
  const Row rows[] = {{0, 20, 30}, {1, 30, 20}, {2, 20, 20}, {3, 20, 20}, {4, 10, 10}, {-1, 10, 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    EXPECT_EQ(TaPack({{10, 10}}, false, false, row.mode).width, row.width);
    literal::PackerLiteral q;
    q.setTextureCount(1);
    q.addTexture(10, 10);
    int w, h;
    q.packTextures(w, h, false, false, row.mode);
    int64_t area = 100;
    for (auto* n = q.freeList; n; n = n->next) area += (int64_t)n->w * n->h;
    EXPECT_EQ(area, row.width * row.height);
  }
  // An area of 16,384 gives s = 128 exactly: one 128 x 128 piece, rounded,
  // mode 2, starts 256 wide.
  EXPECT_EQ(TaPack({{128, 128}}, true, false, 2).width, 256);
}

TEST(TextureAtlas, RefusesBadCallsWithoutChange) {
  MyTexturePacker p;
  EXPECT_FALSE(p.setTextureCount(-1));
  EXPECT_FALSE(p.setTextureCount(PACKER_MAX_PIECES + 1));
  EXPECT_FALSE(p.addTexture(4, 4));  // nothing announced
  ASSERT_TRUE(p.setTextureCount(2));
  EXPECT_FALSE(p.addTexture(-1, 4));
  EXPECT_FALSE(p.addTexture(4, -1));
  EXPECT_FALSE(p.addTexture(PACKER_MAX_SIDE + 1, 4));
  EXPECT_EQ(p.mTextureIndex, 0);
  EXPECT_TRUE(p.addTexture(8, 4));
  EXPECT_TRUE(p.addTexture(4, 4));
  EXPECT_FALSE(p.addTexture(4, 4));  // a third piece of two
  EXPECT_FALSE(p.setTextureCount(-5));
  EXPECT_EQ(p.mTextureCount, 2);
  EXPECT_EQ(p.mTextureIndex, 2);
  EXPECT_EQ(p.mTotalArea, 48);
  EXPECT_EQ(p.mMaxEdge, 8);
  EXPECT_FALSE(p.newFree(0, 0, -1, 4));
  EXPECT_FALSE(p.newFree(INT_MAX, 0, 1, 4));
  int x, y, w, h;
  EXPECT_FALSE(p.getTextureLocation(2, x, y, w, h));
  EXPECT_FALSE(p.getTextureLocation(-1, x, y, w, h));
  EXPECT_EQ(x | y | w | h, 0);
  releaseTexturePacker(nullptr);
}

std::vector<TaSize> TaRandomPieces(Rng& rng, int n, int lo, int hi, bool zeros) {
  std::vector<TaSize> v;
  for (int i = 0; i < n; ++i) {
    TaSize s{lo + (int)rng.Below(hi - lo + 1), lo + (int)rng.Below(hi - lo + 1)};
    if (zeros && rng.Below(8) == 0) s.w = 0;
    if (zeros && rng.Below(8) == 0) s.h = 0;
    v.push_back(s);
  }
  return v;
}

TEST(TextureAtlas, PlacementsInsideAndDisjoint) {
  // Every placed piece lies inside the atlas; with the border, the pieces
  // grown by their margin still overlap no other (the bottom margin may pass
  // the reported height). Pieces after the first that fits nowhere are skipped.
  Rng rng{7};
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE(run);
    const bool round = run & 1, border = run & 2;
    const std::vector<TaSize> pieces = TaRandomPieces(rng, 300, 1, 90, false);
    const TaResult r = TaPack(pieces, round, border, run % 4);
    const int m = border ? 1 : 0;
    const int rows = r.height + 1;
    std::vector<unsigned char> used((size_t)r.width * rows, 0);
    int clashes = 0, outside = 0, placed = 0;
    for (size_t i = 0; i < r.at.size(); ++i) {
      const TaPlace& q = r.at[i];
      if (!r.placed[i]) continue;
      ++placed;
      if (q.x - m < 0 || q.y - m < 0 || q.x + q.w + m > r.width || q.y + q.h > r.height) {
        ++outside;
        continue;
      }
      for (int y = q.y - m; y < q.y + q.h + m; ++y)
        for (int x = q.x - m; x < q.x + q.w + m; ++x) clashes += used[(size_t)y * r.width + x]++ != 0;
    }
    EXPECT_GT(placed, 80);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(clashes, 0);
  }
}

void TaExpectSame(const TaResult& a, const TaResult& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.left, b.left);
  ASSERT_EQ(a.at.size(), b.at.size());
  int differ = 0;
  for (size_t i = 0; i < a.at.size(); ++i) {
    const TaPlace &p = a.at[i], &q = b.at[i];
    differ += p.x != q.x || p.y != q.y || p.w != q.w || p.h != q.h || p.turned != q.turned;
  }
  EXPECT_EQ(differ, 0);
}

TEST(TextureAtlas, SameAsLiteralSteps) {
  for (const TaCase& c : TaCases()) {
    SCOPED_TRACE(c.name);
    TaExpectSame(TaPack(c.pieces, c.round, c.border, c.mode), TaPackLiteral(c.pieces, c.round, c.border, c.mode));
  }
  // Seeded lists: a few distinct sizes (many exact fits and merges), wide
  // ranges, zero sides, every mode and flag.
  Rng rng{2024};
  for (int run = 0; run < 1000; ++run) {
    SCOPED_TRACE(run);
    const int n = run % 100 == 0 ? 400 : 1 + (int)rng.Below(60);
    std::vector<TaSize> pieces;
    switch (run % 4) {
      case 0:
        pieces = TaRandomPieces(rng, n, 1, 4, false);
        for (TaSize& s : pieces) s.w *= 8, s.h *= 8;
        break;
      case 1:
        pieces = TaRandomPieces(rng, n, 1, 200, false);
        break;
      case 2:
        pieces = TaRandomPieces(rng, n, 0, 12, true);
        break;
      default:
        pieces = TaRandomPieces(rng, n, 8, 64, false);
    }
    const bool round = rng.Below(2), border = rng.Below(2);
    const int mode = (int)rng.Below(6);
    TaExpectSame(TaPack(pieces, round, border, mode), TaPackLiteral(pieces, round, border, mode));
  }
}

TEST(TextureAtlas, PackingTwiceGivesTheSameAnswer) {
  Rng rng{11};
  const std::vector<TaSize> pieces = TaRandomPieces(rng, 40, 1, 50, false);
  MyTexturePacker p;
  p.setTextureCount((int)pieces.size());
  for (const TaSize& s : pieces) p.addTexture(s.w, s.h);
  int w1, h1, w2, h2;
  const int l1 = p.packTextures(w1, h1, false, true, 2);
  std::vector<int> first;
  for (int i = 0; i < (int)pieces.size(); ++i) {
    int x, y, w, h;
    p.getTextureLocation(i, x, y, w, h);
    first.insert(first.end(), {x, y, w, h});
  }
  EXPECT_EQ(p.packTextures(w2, h2, false, true, 2), l1);
  EXPECT_EQ(w1, w2);
  EXPECT_EQ(h1, h2);
  for (int i = 0; i < (int)pieces.size(); ++i) {
    int x, y, w, h;
    p.getTextureLocation(i, x, y, w, h);
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>(first.begin() + 4 * i, first.begin() + 4 * i + 4));
  }
}

}  // namespace textureatlas_test
