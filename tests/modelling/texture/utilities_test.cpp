// Checkerboard, line drawers, overglow companion and clouds.
#include "modelling/texture/utilities.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/random.h"

namespace utilities_test {

std::vector<unsigned char> FromHex(const std::string& hex) {
  std::vector<unsigned char> out(hex.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = (unsigned char)std::stoi(hex.substr(2 * i, 2), nullptr, 16);
  return out;
}

// The cases of one kind in the numpy transcription (tests/fixtures/make_texture_utilities.py):
// each case's head line and the data lines after it.
struct FixtureCase {
  std::string head;
  std::vector<std::vector<unsigned char>> data;
};
std::vector<FixtureCase> Cases(const char* kind, size_t lines) {
  std::ifstream in(FixturePath("texture/utilities.txt"));
  std::vector<FixtureCase> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(' ') != std::string::npos)
      all.push_back(FixtureCase{line, {}});
    else if (!all.empty())
      all.back().data.push_back(FromHex(line));
  }
  std::vector<FixtureCase> out;
  for (const FixtureCase& c : all)
    if (c.head.rfind(kind, 0) == 0 && c.data.size() == lines) out.push_back(c);
  return out;
}

int Mismatches(const unsigned char* got, const std::vector<unsigned char>& want) {
  int wrong = 0;
  for (size_t i = 0; i < want.size(); ++i) wrong += got[i] != want[i];
  return wrong;
}

TEST(Checkboard, MatchesTheTranscription) {
  const std::vector<FixtureCase> cases = Cases("checkboard", 1);
  ASSERT_EQ(cases.size(), 4u);
  for (const FixtureCase& c : cases) {
    int w = 0, h = 0, r = 0, g = 0, b = 0;
    ASSERT_EQ(sscanf(c.head.c_str(), "checkboard %d %d %d %d %d", &w, &h, &r, &g, &b), 5);
    ASSERT_EQ(c.data[0].size(), (size_t)w * h * 4);
    unsigned char* p = checkboard(w, h, r, g, b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Mismatches(p, c.data[0]), 0) << c.head;
    free(p);
  }
}

TEST(Checkboard, FourCellsOnSixteenDarkOnTheDiagonal) {
  unsigned char* p = checkboard(16, 16, 200, 100, 50);
  ASSERT_NE(p, nullptr);
  const struct {
    int x, y;
    unsigned char r, g, b;
  } cells[] = {{0, 0, 153, 76, 38}, {15, 15, 153, 76, 38}, {8, 0, 200, 100, 50}, {7, 8, 200, 100, 50}, {7, 7, 153, 76, 38}};
  for (const auto& c : cells) {
    const unsigned char* q = p + (c.y * 16 + c.x) * 4;
    EXPECT_EQ(q[0], c.r) << c.x << "," << c.y;
    EXPECT_EQ(q[1], c.g) << c.x << "," << c.y;
    EXPECT_EQ(q[2], c.b) << c.x << "," << c.y;
    EXPECT_EQ(q[3], 255);
  }
  free(p);
  EXPECT_EQ(checkboard(0, 16, 1, 2, 3), nullptr);
  EXPECT_EQ(checkboard(16, -1, 1, 2, 3), nullptr);
  EXPECT_EQ(checkboard(INT_MAX, INT_MAX, 1, 2, 3), nullptr);
}

// The pixels a line drawer touched in a w x h buffer filled with 77.
std::vector<std::pair<int, int>> Touched(const std::vector<unsigned char>& px, int w, int h) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[(size_t)(y * w + x) * 4] != 77) out.push_back({x, y});
  return out;
}

using Pixels = std::vector<std::pair<int, int>>;

TEST(LineDrawers, StepsEndsAndClipping) {
  const struct {
    const char* name;
    bool surf;  // drawlinesurf, else BUFLine
    int x0, y0, x1, y1;
    Pixels want;
  } cases[] = {
      {"horizontal, end not drawn", false, 0, 0, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"zero length", false, 3, 3, 3, 3, {}},
      {"steep, divisions toward zero", false, 0, 0, 2, 5, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},
      {"backwards from its first end", false, 3, 0, 0, 0, {{1, 0}, {2, 0}, {3, 0}}},
      {"clipped at both ends", false, -2, -2, 10, 10, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {"surf from the smaller x", true, 5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
      {"surf from the smaller y", true, 1, 3, 1, 0, {{1, 0}, {1, 1}, {1, 2}}},
      {"surf zero length", true, 2, 2, 2, 2, {}},
      {"surf outside", true, -9, 7, -1, 7, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> px(6 * 6 * 4, 77);
    if (c.surf)
      drawlinesurf(c.x0, c.y0, c.x1, c.y1, px.data(), 6, 6);
    else
      BUFLine(px.data(), c.x0, c.y0, c.x1, c.y1, 6, 6);
    EXPECT_EQ(Touched(px, 6, 6), c.want);
    for (const auto& p : c.want) {
      const unsigned char* q = &px[(size_t)(p.second * 6 + p.first) * 4];
      EXPECT_EQ(q[0] | q[1] | q[2], 0);
      EXPECT_EQ(q[3], c.surf ? 255 : 77);  // BUFLine keeps alpha
    }
  }
}

// Long lines mostly outside the buffer draw what the step formula gives; the
// literal walk over every step is the reference.
TEST(LineDrawers, LongLinesMatchTheStepWalk) {
  const int w = 9, h = 7;
  const int lines[][4] = {{-1000, 5, 1000, 2}, {4, -3000, 2, 2500}, {2000, 2000, -1500, -1800}, {8, 6, -700, 3}};
  for (const auto& l : lines) {
    std::vector<unsigned char> got(w * h * 4, 77), want(w * h * 4, 77);
    BUFLine(got.data(), l[0], l[1], l[2], l[3], w, h);
    const int dx = l[2] - l[0], dy = l[3] - l[1];
    const int n = abs(dy) < abs(dx) ? abs(dx) : abs(dy);
    for (int i = 0; i < n; ++i) {
      const int x = l[0] + (i * dx) / n, y = l[1] + (i * dy) / n;
      if (x >= 0 && x < w && y >= 0 && y < h) memset(&want[(size_t)(y * w + x) * 4], 0, 3);
    }
    EXPECT_EQ(got, want) << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
  }
  // The widest line there is: no overrun, no endless walk.
  std::vector<unsigned char> px(w * h * 4, 77);
  BUFLine(px.data(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, w, h);
  drawlinesurf(INT_MAX, INT_MIN, INT_MIN, INT_MAX, px.data(), w, h);
  BUFLine(nullptr, 0, 0, 5, 5, w, h);
}

TEST(OverglowCompanion, MatchesTheTranscription) {
  const std::vector<FixtureCase> cases = Cases("companion", 2);
  ASSERT_EQ(cases.size(), 5u);
  for (const FixtureCase& c : cases) {
    int w = 0, h = 0, mode = 0, factors = 0;
    ASSERT_EQ(sscanf(c.head.c_str(), "companion %d %d %d %d", &w, &h, &mode, &factors), 4);
    unsigned char* p = OverglowCompanion(c.data[0].data(), w, h, mode, (unsigned short)factors);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Mismatches(p, c.data[1]), 0) << c.head;
    free(p);
  }
}

TEST(OverglowCompanion, EighthPowerAndSaturatedFactors) {
  const unsigned char px[8] = {128, 255, 0, 9, 255, 255, 128, 200};
  unsigned char* eighth = OverglowCompanion(px, 2, 1, 2, 0);
  ASSERT_NE(eighth, nullptr);
  EXPECT_EQ(eighth[0], 1);  // 255 (128 / 255)^8
  EXPECT_EQ(eighth[1], 255);
  EXPECT_EQ(eighth[3], 9);  // alpha copied
  free(eighth);
  // Factors 15 on red, 2 on green, 0 on blue: 255 saturates, never wraps.
  unsigned char* factored = OverglowCompanion(px, 2, 1, 3, 0x02F);
  ASSERT_NE(factored, nullptr);
  EXPECT_EQ(factored[4], 255);
  EXPECT_EQ(factored[5], 255);
  EXPECT_EQ(factored[6], 0);
  EXPECT_EQ(factored[0], 242);  // 15 x 255 (128 / 255)^4 = 242.8
  free(factored);
  EXPECT_EQ(OverglowCompanion(nullptr, 2, 1, 0, 0), nullptr);
  EXPECT_EQ(OverglowCompanion(px, 0, 1, 0, 0), nullptr);
}

TEST(Clouds, MatchTheTranscriptionForEachSeed) {
  const std::vector<FixtureCase> cases = Cases("clouds", 1);
  ASSERT_EQ(cases.size(), 5u);
  for (const FixtureCase& c : cases) {
    int w = 0, h = 0, seed = 0, corner = 0;
    ASSERT_EQ(sscanf(c.head.c_str(), "clouds %d %d %d %d", &w, &h, &seed, &corner), 4);
    std::vector<unsigned char> map((size_t)w * h, 0);
    map[0] = map[w - 1] = map[(size_t)(h - 1) * w] = map[(size_t)h * w - 1] = (unsigned char)corner;
    initrandom();
    for (int k = seed % FILE_RAND_SIZE; k > 0; --k) staticrandom();
    genereclouds(map.data(), w, 0, 0, w - 1, h - 1);
    EXPECT_EQ(Mismatches(map.data(), c.data[0]), 0) << c.head;
  }
}

TEST(Clouds, DepthFollowsTheWidthAlone) {
  // 2 x 2: nothing to subdivide.
  unsigned char small[4] = {9, 9, 9, 9};
  initrandom();
  genereclouds(small, 2, 0, 0, 1, 1);
  for (unsigned char b : small) EXPECT_EQ(b, 9);
  EXPECT_EQ(pos_RAND, 0);
  // 3 x 9 with raised corners: the five midpoints of one step, nothing else.
  unsigned char tall[27] = {};
  tall[0] = tall[2] = tall[24] = tall[26] = 200;
  initrandom();
  genereclouds(tall, 3, 0, 0, 2, 8);
  EXPECT_EQ(pos_RAND, 5);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 3; ++x) {
      const bool corner = (x != 1) && (y == 0 || y == 8);
      const bool midpoint = (x == 1 && (y == 0 || y == 8)) || y == 4;
      EXPECT_EQ(tall[y * 3 + x] != 0, corner || midpoint) << x << "," << y;
      if (corner) {
        EXPECT_EQ(tall[y * 3 + x], 200);
      }
    }
  // A rectangle passing its stride, reversed or negative: nothing drawn.
  unsigned char map[16] = {};
  const int bad[][5] = {{4, 0, 0, 4, 3}, {4, 3, 0, 0, 3}, {4, -1, 0, 3, 3}, {4, 0, 3, 3, 0}};
  for (const auto& b : bad) genereclouds(map, b[0], b[1], b[2], b[3], b[4]);
  for (unsigned char v : map) EXPECT_EQ(v, 0);
}

}  // namespace utilities_test
