// The halvings, doublings and pattern upscalers of grey and RGBA images.
#include "modelling/texture/upscale.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "sha256.h"
#include "upscale_literal.h"

namespace upscale_cases {

// The fixture script's test image: texel (x, y) channel c.
std::vector<unsigned char> ScriptImage(int w, int h, int ch) {
  std::vector<unsigned char> v((size_t)w * h * ch);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < ch; ++c)
        v[((size_t)y * w + x) * ch + c] =
            (unsigned char)((x * x * 31 + y * 17 + c * 101 + x * y * 7 + (x ^ y) * 3) % 256);
  return v;
}

struct SeededJitter {
  unsigned state;
  static int Next(void* s) {
    SeededJitter* j = (SeededJitter*)s;
    j->state = j->state * 1103515245u + 12345u;
    return (int)((j->state >> 16) & 0x7fff);
  }
};

std::vector<unsigned char> Take(unsigned char* p, size_t n) {
  std::vector<unsigned char> v;
  if (p) v.assign(p, p + n);
  free(p);
  return v;
}

TEST(UpscaleTest, ResamplersMatchTheNumpyTranscriptionsByteForByte) {
  std::ifstream f(FixturePath("texture/upscale.txt"));
  ASSERT_TRUE(f.good());
  std::string line;
  int cases = 0;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string name, digest;
    int w, h, ch;
    in >> name >> w >> h >> ch >> digest;
    std::vector<unsigned char> src = ScriptImage(w, h, ch);
    unsigned char* out = nullptr;
    size_t bytes = (size_t)w * h * 4 * ch;
    if (name == "ResizeDown") out = ResizeDown(src.data(), w, h), bytes = (size_t)(w / 2) * (h / 2);
    if (name == "ResizeDownColor") out = ResizeDownColor(src.data(), w, h), bytes = (size_t)(w / 2) * (h / 2) * 4;
    if (name == "ResizeUp") out = ResizeUp(src.data(), w, h);
    if (name == "ResizeUpColor") out = ResizeUpColor(src.data(), w, h);
    if (name == "textureupscale") {
      unsigned char* owned = (unsigned char*)malloc(src.size());
      memcpy(owned, src.data(), src.size());
      out = textureupscale(owned, w, h);  // releases owned
    }
    ASSERT_NE(out, nullptr) << line;
    EXPECT_EQ(Sha256Hex(out, bytes), digest) << line;
    free(out);
    ++cases;
  }
  EXPECT_EQ(cases, 28);
}

TEST(UpscaleTest, EdgeCasesOfTheResamplers) {
  // A 1 x 1 grey image doubles to four copies (its neighbours wrap to itself).
  const unsigned char one = 77;
  EXPECT_EQ(Take(ResizeUp(&one, 1, 1), 4), std::vector<unsigned char>(4, 77));
  // The 2 x 2 checkerboard: odd rows and odd columns meet the opposite colour.
  const unsigned char checker[4] = {0, 255, 255, 0};
  const std::vector<unsigned char> up = Take(ResizeUp(checker, 2, 2), 16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if (x % 2 || y % 2) {
        EXPECT_EQ(up[y * 4 + x], 127) << x << "," << y;
      }
  // The top-left sample counts twice over 5.
  const unsigned char tl[16] = {255, 255, 255, 255};
  EXPECT_EQ(Take(ResizeDownColor(tl, 2, 2), 4), std::vector<unsigned char>(4, 102));
  // textureupscale ignores the source alpha.
  unsigned char* px = (unsigned char*)malloc(4);
  px[0] = 10, px[1] = 20, px[2] = 30, px[3] = 0;
  const std::vector<unsigned char> tu = Take(textureupscale(px, 1, 1), 16);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::vector<unsigned char>(tu.begin() + 4 * i, tu.begin() + 4 * i + 4),
              (std::vector<unsigned char>{10, 20, 30, 255}));
}

TEST(UpscaleTest, RefusedSizesReturnNull) {
  const unsigned char px[64] = {};
  EXPECT_EQ(ResizeDown(px, 1, 4), nullptr);  // a side below 2 cannot be halved
  EXPECT_EQ(ResizeDown(px, 4, 1), nullptr);
  EXPECT_EQ(ResizeDownColor(px, 1, 2), nullptr);
  EXPECT_EQ(ResizeUp(px, 0, 3), nullptr);
  EXPECT_EQ(ResizeUpColor(px, 3, -1), nullptr);
  EXPECT_EQ(UpscaleGrayScale4X(px, 0, 1), nullptr);
  EXPECT_EQ(UpscaleTextureX2(nullptr, 2, 2), nullptr);
  EXPECT_EQ(UpscaleBumpX2(px, 1 << 20, 1 << 20), nullptr);  // past the image size limit
  EXPECT_EQ(textureupscale(nullptr, 1, 1), nullptr);
}

TEST(UpscaleTest, CompareMeasuresTheCandidateAndSaturatesIt) {
  // Pattern 1 with itself: the candidate is 3 P / 12 + mean; over a flat patch
  // of the mean the error is the sum of |3 P / 12| over the band, 358.
  std::vector<unsigned char> patch(81, 250);
  unsigned char tmpcmp[81];
  EXPECT_EQ(compare(patch.data(), 1, 1, 250, tmpcmp), 358);
  EXPECT_EQ(tmpcmp[0], 250);   // 3 / 12 = 0
  EXPECT_EQ(tmpcmp[1], 255);   // 250 + 10 saturates, not 4
  EXPECT_EQ(tmpcmp[10], 249);  // 250 - 1
  // Pattern 22 is pattern 1 upside down.
  EXPECT_EQ(compare(patch.data(), 22, 22, 250, tmpcmp), 358);
  EXPECT_EQ(tmpcmp[72 + 1], 255);
  // Below zero the candidate stays 0.
  std::vector<unsigned char> dark(81, 0);
  EXPECT_EQ(compare(dark.data(), 1, 1, 0, tmpcmp), 358);
  EXPECT_EQ(tmpcmp[10], 0);  // -1, not 255
  EXPECT_EQ(compare(patch.data(), 25, 0, 0, tmpcmp), -1);
  EXPECT_EQ(compare(patch.data(), 0, -1, 0, tmpcmp), -1);
}

TEST(UpscaleTest, PatternSearchEqualsTheLiteralOneByteForByte) {
  struct Row {
    int w, h;
  } rows[] = {{1, 1}, {3, 2}, {12, 10}};
  for (const Row& r : rows) {
    const std::vector<unsigned char> g = ScriptImage(r.w, r.h, 1);
    SeededJitter a{42}, b{42};
    const std::vector<unsigned char> ours =
        Take(UpscaleGrayScale4X(g.data(), r.w, r.h, SeededJitter::Next, &a), (size_t)r.w * r.h * 16);
    EXPECT_EQ(ours, upscale_literal::Gray4X(g.data(), r.w, r.h, SeededJitter::Next, &b)) << r.w << "x" << r.h;
    EXPECT_EQ(a.state, b.state);  // 625 draws a pixel, in the same order
  }
  const std::vector<unsigned char> c = ScriptImage(9, 7, 4);
  SeededJitter a{7}, b{7};
  EXPECT_EQ(Take(UpscaleTextureX2(c.data(), 9, 7, SeededJitter::Next, &a), 9 * 7 * 16),
            upscale_literal::TextureX2(c.data(), 9, 7, SeededJitter::Next, &b));
}

TEST(UpscaleTest, SeededRunsRepeatAndSizesDouble) {
  const std::vector<unsigned char> g = ScriptImage(8, 8, 1);
  SeededJitter a{2026}, b{2026};
  const std::vector<unsigned char> first = Take(UpscaleBumpX2(g.data(), 8, 8, SeededJitter::Next, &a), 256);
  const std::vector<unsigned char> second = Take(UpscaleBumpX2(g.data(), 8, 8, SeededJitter::Next, &b), 256);
  ASSERT_EQ(first.size(), 256u);
  EXPECT_EQ(first, second);
  // The default generator is the C library's: seeded, it repeats too.
  srand(5);
  const std::vector<unsigned char> r1 = Take(UpscaleBumpX2(g.data(), 8, 8), 256);
  srand(5);
  EXPECT_EQ(Take(UpscaleBumpX2(g.data(), 8, 8), 256), r1);
}

TEST(UpscaleTest, DarkTexelsAreNotRescaled) {
  // 3R + 6G + B at most 9 would divide by f / 10 = 0: such texels keep their
  // colour through the doublings and only take the gamma (3 -> 1, 1 -> 0, 9 -> 4).
  struct Row {
    unsigned char r, g, b, a;
    unsigned char er, eg, eb;
  } rows[] = {{3, 0, 0, 90, 1, 0, 0}, {1, 1, 0, 17, 0, 0, 0}, {0, 0, 9, 255, 0, 0, 4}};
  for (const Row& r : rows) {
    std::vector<unsigned char> img;
    for (int i = 0; i < 6; ++i) img.insert(img.end(), {r.r, r.g, r.b, r.a});
    SeededJitter j{1};
    const std::vector<unsigned char> out = Take(UpscaleTextureX2(img.data(), 3, 2, SeededJitter::Next, &j), 96);
    ASSERT_EQ(out.size(), 96u);
    for (size_t i = 0; i < 96; i += 4) {
      EXPECT_EQ(out[i], r.er);
      EXPECT_EQ(out[i + 1], r.eg);
      EXPECT_EQ(out[i + 2], r.eb);
      EXPECT_EQ(out[i + 3], r.a);
    }
  }
}

}  // namespace upscale_cases
