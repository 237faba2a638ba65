// The alpha key of a texture quarter, pset and modulosign.
#include "modelling/texture/noise.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace noise_test {

struct ModCase {
  int a, b, out;
};

const ModCase kMods[] = {
    {-1, 4, 3}, {-4, 4, 0}, {-5, 4, 3}, {7, 4, 3}, {0, 4, 0}, {-8, 4, 0}, {5, 0, 0}, {-5, 0, 0}, {INT_MIN, 7, 5},
};

TEST(Modulosign, RemainderInZeroToBForNegativeValues) {
  for (const ModCase& c : kMods) EXPECT_EQ(modulosign(c.a, c.b), c.out) << c.a << " mod " << c.b;
}

TEST(Pset, WritesOnePixelAndRefusesOutsideTheRow) {
  std::vector<unsigned char> p(4 * 3 * 2, 0);
  pset(p.data(), 3, 99, 2, 1, 10, 20, 30, 40);
  const int at = 4 * (2 + 3 * 1);
  EXPECT_EQ(p[at], 10);
  EXPECT_EQ(p[at + 3], 40);
  pset(p.data(), 3, 0, 3, 0, 1, 1, 1, 1);
  pset(p.data(), 3, 0, -1, 0, 1, 1, 1, 1);
  pset(p.data(), 3, 0, 0, -1, 1, 1, 1, 1);
  pset(nullptr, 3, 0, 0, 0, 1, 1, 1, 1);
  int written = 0;
  for (unsigned char c : p) written += c != 0;
  EXPECT_EQ(written, 4);
}

// A w x h texture of one colour with alpha 7, and a helper for its pixels.
struct KeyTexture {
  int w, h;
  std::vector<unsigned char> px;
  KeyTexture(int width, int height, unsigned char r, unsigned char g, unsigned char b)
      : w(width), h(height), px(4 * width * height) {
    for (int i = 0; i < w * h; ++i) px[4 * i] = r, px[4 * i + 1] = g, px[4 * i + 2] = b, px[4 * i + 3] = 7;
  }
  unsigned char* at(int x, int y) { return &px[4 * (y * w + x)]; }
};

// 64 x 64: the block at (0, 0) is 32 x 32, its centre (16, 16); a = b =
// trunc(0.33 x 32) = 10, so R = sqrt(200).
TEST(AlphaKeyBlock, CentreOpaqueFadingToClearAtRadius) {
  KeyTexture t(64, 64, 200, 100, 50);
  AlphaKeyBlock(t.px.data(), 64, 64, 0, 0);
  EXPECT_EQ(t.at(16, 16)[3], 255);
  EXPECT_EQ(t.at(21, 16)[3], 164);  // d = 5 / sqrt(200): 255 - 90.16
  EXPECT_EQ(t.at(16, 26)[3], 74);   // d = 10 / sqrt(200): 255 - 180.31
  EXPECT_EQ(t.at(26, 26)[3], 0);    // d = 1
  EXPECT_EQ(t.at(31, 31)[3], 0);    // beyond R
  EXPECT_EQ(t.at(32, 16)[3], 7);    // outside the block
  EXPECT_EQ(t.at(16, 32)[3], 7);
  EXPECT_EQ(t.at(21, 16)[0], 200);  // colours kept
  EXPECT_EQ(t.at(21, 16)[2], 50);
}

// The block's pixels of another hue than the centre's are cleared, however
// close to the centre; brightness alone does not count.
TEST(AlphaKeyBlock, OtherHuesClearedSameHueDarkerKept) {
  KeyTexture t(64, 64, 200, 100, 50);
  for (int y = 0; y < 64; ++y)
    for (int x = 40; x < 64; ++x) t.at(x, y)[0] = 20, t.at(x, y)[1] = 40, t.at(x, y)[2] = 220;
  for (int y = 0; y < 64; ++y)
    for (int x = 32; x < 40; ++x) t.at(x, y)[0] = 100, t.at(x, y)[1] = 50, t.at(x, y)[2] = 25;
  // The bottom-right quarter: block (32, 32), centre (48, 48) on the blue
  // stripe; the half-bright orange at columns 32..39 is another colour there.
  AlphaKeyBlock(t.px.data(), 64, 64, 32, 32);
  EXPECT_EQ(t.at(48 + 4, 48)[3], 182);  // d = 4 / sqrt(200): 255 - 72.12
  EXPECT_EQ(t.at(36, 48)[3], 0);        // d = 12 / sqrt(200) < 1, but orange
  EXPECT_EQ(t.at(16, 16)[3], 7);
  // The top-left quarter's centre is orange; the half-bright orange keeps its
  // hue and the blue stripe does not reach the block.
  KeyTexture u(64, 64, 200, 100, 50);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 8; ++x) u.at(x, y)[0] = 100, u.at(x, y)[1] = 50, u.at(x, y)[2] = 25;
  AlphaKeyBlock(u.px.data(), 64, 64, 0, 0);
  EXPECT_GT(u.at(10, 16)[3], 0);
}

// Windows and blocks are clipped to small textures, and an origin outside
// the texture changes nothing.
TEST(AlphaKeyBlock, SmallTexturesAndOriginsOutside) {
  // Grey 90 on 8 x 8, block (4, 4): the reference window holds 6 x 6 pixels
  // (means 40), the centre's 3 x 3 block pixels (means 10): both give the
  // brightness-free grey 7, so the centre is opaque.
  for (int size : {8, 15}) {
    KeyTexture t(size, size, 90, 90, 90);
    AlphaKeyBlock(t.px.data(), size, size, size / 2, size / 2);
    EXPECT_EQ(t.at(size / 2 + size / 4, size / 2 + size / 4)[3], 255) << size;
    AlphaKeyBlock(t.px.data(), size, size, 0, 0);
    EXPECT_EQ(t.at(size / 4, size / 4)[3], 255) << size;
  }
  // Blocks of one pixel or one row: no block pixel counts for the windows.
  for (int size : {2, 3}) {
    KeyTexture t(size, size, 90, 90, 90);
    AlphaKeyBlock(t.px.data(), size, size, 1, 1);
    EXPECT_EQ(t.at(1, 1)[3], 0) << size;
  }
  KeyTexture t(16, 16, 90, 90, 90);
  AlphaKeyBlock(t.px.data(), 16, 16, 16, 0);
  AlphaKeyBlock(t.px.data(), 16, 16, -1, 0);
  AlphaKeyBlock(t.px.data(), 16, 16, 0, INT_MAX);
  AlphaKeyBlock(t.px.data(), 1, 16, 0, 0);
  AlphaKeyBlock(nullptr, 16, 16, 0, 0);
  for (int i = 0; i < 16 * 16; ++i) EXPECT_EQ(t.px[4 * i + 3], 7) << i;
}

std::vector<unsigned char> FromHex(const std::string& hex) {
  std::vector<unsigned char> out(hex.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = (unsigned char)std::stoi(hex.substr(2 * i, 2), nullptr, 16);
  return out;
}

// Textures of coloured cells keyed at several blocks, some leaving the texture,
// against a numpy transcription of the key (tests/fixtures/make_alphakey.py).
TEST(AlphaKeyBlock, MatchesTheTranscription) {
  std::ifstream in(FixturePath("texture/alphakey.txt"));
  ASSERT_TRUE(in.good());
  std::string head, pixels, alphas;
  int cases = 0;
  while (std::getline(in, head) && std::getline(in, pixels) && std::getline(in, alphas)) {
    int w = 0, h = 0, x0 = 0, y0 = 0;
    ASSERT_EQ(sscanf(head.c_str(), "case %d %d %d %d", &w, &h, &x0, &y0), 4);
    std::vector<unsigned char> px = FromHex(pixels);
    const std::vector<unsigned char> want = FromHex(alphas);
    ASSERT_EQ(px.size(), (size_t)(4 * w * h));
    ASSERT_EQ(want.size(), (size_t)(w * h));
    const std::vector<unsigned char> before = px;
    AlphaKeyBlock(px.data(), w, h, x0, y0);
    int wrong = 0, colours = 0;
    for (int i = 0; i < w * h; ++i) {
      wrong += px[4 * i + 3] != want[i];
      for (int k = 0; k < 3; ++k) colours += px[4 * i + k] != before[4 * i + k];
    }
    EXPECT_EQ(wrong, 0) << head;
    EXPECT_EQ(colours, 0) << head;
    ++cases;
  }
  EXPECT_EQ(cases, 5);
}

}  // namespace noise_test
