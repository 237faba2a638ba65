// Lines and bitmap text of the CPU rasteriser: end points, truncation, clipping of far lines,
// the font cells and the character table.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "render/software/softraster.h"

namespace {

struct Surface {
  CSoftwareRenderer r;
  Surface(int w, int h, uint32_t colour = 0, float depth = 0.25f) {
    r.SetScreen(w, h);
    r.AddSurface();
    r.SetRenderTarget(0);
    r.Clear((int)colour, depth);
  }
  // Rows of the surface, '#' where the colour differs from `background`.
  std::string Grid(uint32_t background = 0) const {
    std::string s;
    for (int y = 0; y < r.Height; y++) {
      for (int x = 0; x < r.Width; x++) s += r.GetValue(x, y) != background ? '#' : '.';
      s += '/';
    }
    return s;
  }
};

TEST(SoftLines, EdgeCases) {
  struct Case { const char* name; int x0, y0, x1, y1; const char* grid; };
  const Case cases[] = {
      {"end point excluded", 0, 0, 3, 0, "###.../....../....../....../"},
      {"diagonal", 0, 0, 3, 3, "#...../.#..../..#.../....../"},
      {"point to itself", 2, 2, 2, 2, "....../....../....../....../"},
      {"backwards", 3, 1, 0, 1, "....../.###../....../....../"},
      {"steep, columns truncated", 0, 0, 2, 4, "#...../#...../.#..../.#..../"},
      {"between -1 and 0 lands on column 0", -1, 0, 1, 4, "....../#...../#...../#...../"},
      {"between -1 and 0 lands on row 0", 0, -1, 4, 1, ".###../....../....../....../"},
      {"right and bottom edges", 3, 3, 9, 3, "....../....../....../...###/"},
      {"wholly outside", -10, -10, -2, 20, "....../....../....../....../"},
  };
  for (const auto& c : cases) {
    Surface s(6, 4);
    s.r.Line(c.x0, c.y0, c.x1, c.y1, 1, 2, 3);
    EXPECT_EQ(s.Grid(), c.grid) << c.name;
  }
}

TEST(SoftLines, ColourIsOpaqueRgbAndDepthIsIgnored) {
  for (int ztest = 0; ztest < 3; ztest++) {
    Surface s(24, 12, 0x11223344u, 0.25f);
    s.r.SetParams(1, ztest);
    s.r.Line(0, 0, 24, 0, 0x10, 0x20, 0x30);
    s.r.Print(0, 2, "A#", 0x40, 0x50, 0x60);
    EXPECT_EQ(s.r.GetValue(5, 0), 0xFF102030u) << ztest;
    EXPECT_EQ(s.r.GetValue(2, 3), 0xFF405060u) << ztest;  // top of the A
    EXPECT_EQ(s.r.GetValue(0, 3), 0x11223344u) << ztest;  // blank cell pixels are not touched
    for (int y = 0; y < 12; y++)
      for (int x = 0; x < 24; x++) EXPECT_EQ(s.r.GetZ(x, y), 0.25f) << ztest;
  }
  // Channels outside 0..255 keep their low byte and never spill into a neighbour.
  Surface s(4, 1);
  s.r.Line(0, 0, 4, 0, 0x110, -1, 0x30);
  EXPECT_EQ(s.r.GetValue(1, 0), 0xFF10FF30u);
}

TEST(SoftLines, FarLinesDrawWhatTheUnclippedLineDraws) {
  // The same line drawn whole on a surface large enough to hold it, shifted into it, is the reference.
  struct Case { int x0, y0, x1, y1; };
  const Case cases[] = {
      {-300, -170, 410, 250}, {405, -90, -260, 77}, {-7, 600, 11, -500}, {-350, 5, 350, 6}, {5, -1, 7, 300},
  };
  const int W = 16, H = 12, ox = 400, oy = 600;
  for (const auto& c : cases) {
    Surface small(W, H), big(1000, 1300);
    small.r.Line(c.x0, c.y0, c.x1, c.y1, 9, 9, 9);
    big.r.Line(c.x0 + ox, c.y0 + oy, c.x1 + ox, c.y1 + oy, 9, 9, 9);
    std::string want;
    for (int y = 0; y < H; y++) {
      for (int x = 0; x < W; x++) want += big.r.GetValue(x + ox, y + oy) ? '#' : '.';
      want += '/';
    }
    EXPECT_EQ(small.Grid(), want) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
    EXPECT_NE(want.find('#'), std::string::npos);  // the line crosses the surface
  }
}

TEST(SoftLines, LengthsBeyondTheIntRange) {
  struct Case { const char* name; int x0, y0, x1, y1; const char* grid; };
  const Case cases[] = {
      {"row across the whole int range", INT_MIN, 2, INT_MAX, 2, "..../..../####/..../"},
      {"backwards across the int range", INT_MAX, 1, INT_MIN, 1, "..../####/..../..../"},
      {"diagonal through the origin", -2000000000, -2000000000, 2000000000, 2000000000,
       "#.../.#../..#./...#/"},
      {"ends at the int limits, misses", INT_MIN, INT_MIN, INT_MIN + 3, INT_MAX, "..../..../..../..../"},
  };
  for (const auto& c : cases) {
    Surface s(4, 4);
    s.r.Line(c.x0, c.y0, c.x1, c.y1, 1, 1, 1);
    EXPECT_EQ(s.Grid(), c.grid) << c.name;
  }
}

TEST(SoftLines, MatchTheExactTranscription) {
  // fixtures/softraster/make_softraster_lines.py: the line rule in rational arithmetic.
  std::ifstream in(VELMORA_FIXTURES "/softraster/softraster_lines.txt");
  ASSERT_TRUE(in.good());
  std::string line, word;
  int cases = 0;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    ls >> word;
    if (word != "line") continue;
    int x0, y0, x1, y1, count;
    ls >> x0 >> y0 >> x1 >> y1 >> count;
    ASSERT_TRUE(std::getline(in, line));
    std::set<std::pair<int, int>> want;
    std::istringstream ps(line);
    while (ps >> word) want.insert({atoi(word.c_str()), atoi(word.c_str() + word.find(',') + 1)});
    ASSERT_EQ((int)want.size(), count);
    Surface s(64, 48);
    s.r.Line(x0, y0, x1, y1, 1, 1, 1);
    std::set<std::pair<int, int>> got;
    for (int y = 0; y < 48; y++)
      for (int x = 0; x < 64; x++)
        if (s.r.GetValue(x, y)) got.insert({x, y});
    EXPECT_EQ(got, want) << x0 << " " << y0 << " " << x1 << " " << y1;
    cases++;
  }
  EXPECT_EQ(cases, 109);
}

TEST(SoftText, CharacterTable) {
  struct Case { const char* name; char c; int index; };
  const Case cases[] = {
      {"space", ' ', 0},        {"digit 0", '0', 16},   {"capital A", 'A', 33},   {"grave accent", '`', 64},
      {"tilde", '~', 94},       {"line feed", '\n', 0}, {"code 0", '\0', 0},      {"delete", '\x7f', 0},
      {"code 31", '\x1f', 0},   {"high byte", (char)0xC8, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CSoftwareRenderer::schr(c.c), c.index) << c.name;
  ASSERT_EQ(lencharconverttextfont, 95);
  ASSERT_EQ(strlen(charconverttextfont), 95u);
  for (int i = 0; i < 95; i++) EXPECT_EQ(CSoftwareRenderer::schr(charconverttextfont[i]), i) << i;
}

TEST(SoftText, FontCells) {
  const unsigned char* f = softrenderbinaryfont;
  // The capital A, rows 1 to 7 of its cell.
  const char* const kA[9] = {".......", "..###..", ".##.##.", ".##.##.", ".##.##.",
                             ".#####.", ".##.##.", ".##.##.", "......."};
  const unsigned char* a = f + 33 * 63;
  for (int r = 0; r < 9; r++)
    for (int k = 0; k < 7; k++) EXPECT_EQ(a[r * 7 + k], kA[r][k] == '#' ? 1 : 0) << r << "," << k;
  for (int g = 0; g < 108; g++) {
    int ink = 0;
    for (int r = 0; r < 9; r++) {
      for (int k = 0; k < 7; k++) {
        unsigned char b = f[g * 63 + r * 7 + k];
        EXPECT_LE(b, 1) << g;
        if (r == 0 || r == 8 || k == 0 || k == 6) {
          EXPECT_EQ(b, 0) << "glyph " << g << " row " << r << " col " << k;
        }
        ink += b;
      }
    }
    if (g == 0 || g >= 95) {
      EXPECT_EQ(ink, 0) << g;  // space and the spare cells are blank
    } else {
      EXPECT_GT(ink, 0) << g;
    }
  }
}

TEST(SoftText, PrintPlacesCellsEightColumnsApart) {
  // Every printable character in turn: ink only on rows y+1..y+7 and columns 1..5 of each cell.
  const int x = 3, y = 2;
  Surface s(x + 95 * 8 + 4, 12);
  s.r.Print(x, y, charconverttextfont, 255, 255, 255);
  for (int py = 0; py < s.r.Height; py++) {
    for (int px = 0; px < s.r.Width; px++) {
      int col = px - x, cell = col >= 0 ? col / 8 : -1, k = col - 8 * cell, row = py - y;
      bool may = cell >= 0 && cell < 95 && k >= 1 && k <= 5 && row >= 1 && row <= 7;
      bool ink = cell >= 0 && cell < 95 && k < 7 && row >= 0 && row < 9 &&
                 softrenderbinaryfont[cell * 63 + row * 7 + k];
      EXPECT_EQ(s.r.GetValue(px, py) != 0, ink) << px << "," << py;
      if (!may) {
        EXPECT_EQ(s.r.GetValue(px, py), 0u) << px << "," << py;
      }
    }
  }
}

TEST(SoftText, PlacementCases) {
  struct Case { const char* name; int x, y; const char* text; int ex, ey; const char* etext; };
  // Each case must look the same as the expected print.
  const Case cases[] = {
      {"unknown characters take a cell", 0, 0, "\n\x7f" "A", 16, 0, "A"},
      {"cut at the left edge", -8, 0, "BA", 0, 0, "A"},
      {"far left", INT_MIN, 0, "ABC", 0, 0, ""},
      {"far right", INT_MAX - 2, 0, "ABC", 0, 0, ""},
      {"far down", 0, INT_MAX - 1, "A", 0, 0, ""},
  };
  for (const auto& c : cases) {
    Surface got(40, 12), want(40, 12);
    got.r.Print(c.x, c.y, c.text, 7, 7, 7);
    want.r.Print(c.ex, c.ey, c.etext, 7, 7, 7);
    EXPECT_EQ(got.Grid(), want.Grid()) << c.name;
  }
}

TEST(SoftText, CutAtTheTopEdge) {
  // Rows 3 to 8 of the A's cell land on rows 0 to 5.
  Surface s(8, 6);
  s.r.Print(0, -3, "A", 7, 7, 7);
  std::string want;
  for (int r = 3; r < 9; r++) {
    for (int k = 0; k < 8; k++) want += (k < 7 && softrenderbinaryfont[33 * 63 + r * 7 + k]) ? '#' : '.';
    want += '/';
  }
  EXPECT_EQ(s.Grid(), want);
}

TEST(SoftText, NothingWithoutTextOrTarget) {
  Surface s(16, 10);
  s.r.Print(0, 0, nullptr, 255, 255, 255);
  EXPECT_EQ(s.Grid(), Surface(16, 10).Grid());
  CSoftwareRenderer none;
  none.SetScreen(16, 10);
  none.Print(0, 0, "A", 1, 1, 1);  // no surface: nothing to write
  none.Line(0, 0, 5, 5, 1, 1, 1);
  EXPECT_EQ(none.GetValue(2, 2), 0u);
}

TEST(SoftText, RenderersOnThreadsAreIndependent) {
  auto draw = [](CSoftwareRenderer& r, int seed) {
    for (int i = 0; i < 40; i++) {
      r.Line(seed * 3 - 20, i, 90 - i * seed, 70 - i, i, seed, 1);
      r.Print(i - seed, (i * 7) % 50, charconverttextfont + (i + seed) % 60, seed, i, 2);
    }
  };
  std::vector<std::string> want;
  for (int t = 0; t < 4; t++) {
    Surface s(80, 60);
    draw(s.r, t + 1);
    want.push_back(s.Grid());
  }
  std::vector<Surface*> got;
  for (int t = 0; t < 4; t++) got.push_back(new Surface(80, 60));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) threads.emplace_back([&, t] { draw(got[t]->r, t + 1); });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; t++) {
    EXPECT_EQ(got[t]->Grid(), want[t]) << t;
    delete got[t];
  }
}

}  // namespace
