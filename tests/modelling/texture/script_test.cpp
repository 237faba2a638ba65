// Texture scripts: the word and number splitters, the blur, the statements on
// caller-owned layers, the composites, and script files with their masks.
#include "modelling/texture/script.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "image/png.h"
#include "temp_dir.h"

namespace texturescript_test {

// Four caller-owned layers of one size and a generator to run them.
struct Layers {
  int w, h;
  std::vector<unsigned char> plane[4];
  CTextureGeneration gen;
  Layers(int width, int height, int v1 = 0, int v2 = 0, int v3 = 0, int v4 = 0) : w(width), h(height) {
    const int v[4] = {v1, v2, v3, v4};
    for (int i = 0; i < 4; i++) plane[i].assign((size_t)w * h, (unsigned char)v[i]);
  }
  void Run(const std::string& text) {
    gen.readScript(text.c_str(), plane[0].data(), plane[1].data(), plane[2].data(), plane[3].data(), w, h);
  }
  unsigned char& At(int layer, int x, int y) { return plane[layer - 1][(size_t)y * w + x]; }
  const unsigned char* Pixel(int x, int y) const { return gen.pixels + ((size_t)y * gen.width + x) * 4; }
};

TEST(TextureScriptWords, SplitAtSingleSpacesIntoSixteenCutSlots) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"IMAGE 1 BOIS", {"IMAGE", "1", "BOIS"}},
      {"IMAGE  1", {"IMAGE", "", "1"}},  // two spaces make an empty word
      {" FORMAT (4,4)", {"", "FORMAT", "(4,4)"}},
      {"a b c d e f g h i j k l m n o p q r s", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                                 "n", "o", "p"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    char words[TEXTURE_SCRIPT_WORDS][TEXTURE_SCRIPT_WORD_BYTES];
    const int n = str_parse_space(c.text, words);
    ASSERT_EQ(n, (int)c.words.size()) << c.text;
    for (int i = 0; i < n; i++) EXPECT_EQ(words[i], c.words[i]) << c.text;
  }
  // A word over 63 characters is cut; text past 511 characters is not read.
  char words[TEXTURE_SCRIPT_WORDS][TEXTURE_SCRIPT_WORD_BYTES];
  const std::string longWord(100, 'w');
  ASSERT_EQ(str_parse_space((longWord + " x").c_str(), words), 2);
  EXPECT_EQ(std::string(words[0]), std::string(63, 'w'));
  std::string many;
  for (int i = 0; i < 8; i++) many += std::string(70, 'a' + i) + " ";
  ASSERT_EQ(str_parse_space(many.c_str(), words), 8);
  EXPECT_EQ(strlen(words[0]), 63u);
  EXPECT_EQ(strlen(words[7]), 511u - 7 * 71);
}

TEST(TextureScriptWords, PairsAndTriplesFromTheOutermostParentheses) {
  struct Case {
    const char* text;
    int count2, a, b;
    int count3, x, y, z;
  } cases[] = {
      {"(256,128)", 2, 256, 128, 2, 256, 128, -1},
      {"(255,128,0)", 2, 255, 128, 3, 255, 128, 0},
      {"x(-3,+4)y", 2, -3, 4, 2, -3, 4, -1},
      {"(7, 8)", 2, 7, 8, 2, 7, 8, -1},  // a blank before a number is skipped
      {"(7 ,8)", 1, 7, -1, 1, 7, -1, -1},
      {"((1,2),3)", 0, -1, -1, 0, -1, -1, -1},
      {"(99999999999,1)", 2, 2147483647, 1, 2, 2147483647, 1, -1},
      {"256,256", 0, -1, -1, 0, -1, -1, -1},
      {"(a,1)", 0, -1, -1, 0, -1, -1, -1},
  };
  for (const Case& c : cases) {
    int a = -1, b = -1, x = -1, y = -1, z = -1;
    EXPECT_EQ(str_parse_couplet(c.text, &a, &b), c.count2) << c.text;
    EXPECT_EQ(a, c.a) << c.text;
    EXPECT_EQ(b, c.b) << c.text;
    EXPECT_EQ(str_parse_triplet(c.text, &x, &y, &z), c.count3) << c.text;
    EXPECT_EQ(x, c.x) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
    EXPECT_EQ(z, c.z) << c.text;
  }
}

TEST(TextureScriptBlur, WeighsThreeByThreeAndWrapsAtEveryEdge) {
  // Left half 255: columns weigh 4, 7, 4 down the wrapped rows, so the right
  // edge softens against column 0.
  std::vector<unsigned char> p = {255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0};
  CTextureGeneration::smooth(p.data(), 4, 3);
  EXPECT_EQ(p, (std::vector<unsigned char>{187, 187, 68, 68, 187, 187, 68, 68, 187, 187, 68, 68}));
  // A lone 150 in a 3 x 3 plane reaches every texel of it; the centre keeps 3/15.
  std::vector<unsigned char> q(9, 0);
  q[4] = 150;
  CTextureGeneration::smooth(q.data(), 3, 3);
  EXPECT_EQ(q, (std::vector<unsigned char>{10, 20, 10, 20, 30, 20, 10, 20, 10}));
  // Top row against the bottom one.
  std::vector<unsigned char> r = {0, 0, 0, 0, 90, 90};
  CTextureGeneration::smooth(r.data(), 2, 3);
  EXPECT_EQ(r, (std::vector<unsigned char>{24, 24, 24, 24, 42, 42}));
  // Nothing for a side below 1 or no plane.
  CTextureGeneration::smooth(r.data(), 0, 3);
  CTextureGeneration::smooth(nullptr, 2, 3);
  EXPECT_EQ(r, (std::vector<unsigned char>{24, 24, 24, 24, 42, 42}));
}

TEST(TextureScriptLayers, OperationsAndRefusedLinesOnTheLayers) {
  struct Case {
    const char* line;
    int layer1;  // the value every texel of layer 1 holds afterwards
  } cases[] = {
      {"IMAGE 1 IMAGE 2 MUL", 200 * 100 / 255},
      {"IMAGE 1 IMAGE 2 ADD", 255},
      {"IMAGE 1 IMAGE 3 ADD", 210},
      {"IMAGE 1 RANDOM 1", 0},
      {"IMAGE 1 RAIN 5 0", 0},   // cleared, no streak
      {"IMAGE 1 SMOOTH", 200},   // a uniform layer blurs to itself
      {"IMAGE  1 RANDOM 1", 200},  // word 2 is empty
      {"IMAGE 1 RANDOM 0", 200},
      {"IMAGE 1 RANDOM -3", 200},
      {"IMAGE 1 RAIN 0 5", 200},
      {"IMAGE 1 RAINX -1 5", 200},
      {"IMAGE 1 RAIN x 5", 200},
      {"IMAGE 0 RANDOM 1", 200},
      {"IMAGE 5 RANDOM 1", 200},
      {"IMAGE 1 IMAGE 7 ADD", 200},
      {"IMAGE 1 IMAGE 2 SUB", 200},
      {"IMAGE 1 NOISE 1", 200},
      {"image 1 RANDOM 1", 200},
  };
  for (const Case& c : cases) {
    Layers l(4, 3, 200, 100, 10);
    l.Run(std::string("FORMAT (4,3)\n") + c.line + "\nEND\n");
    EXPECT_EQ(l.plane[0], std::vector<unsigned char>(12, (unsigned char)c.layer1)) << c.line;
    EXPECT_EQ(l.plane[1], std::vector<unsigned char>(12, 100)) << c.line;
    ASSERT_NE(l.gen.pixels, nullptr);
    for (int i = 0; i < 12 * 4; i++) ASSERT_EQ(l.gen.pixels[i], 0) << c.line;
  }
  // Before FORMAT a line touches no layer and chooses no mask; gradients,
  // which are not layers, are kept.
  Layers l(4, 3, 200);
  l.Run("IMAGE 1 RANDOM 1\nMASK x 1\nFORMAT (4,3)\nRESULT x 200 x 1 x 1\n");
  EXPECT_EQ(l.plane[0], std::vector<unsigned char>(12, 200));
  EXPECT_EQ(l.Pixel(0, 0)[3], 0);
  l.Run("GRADIANT 2 DEGRADE (255,255,255) (255,255,255)\nFORMAT (4,3)\nMASK x 1\nRESULT x 200 x 1 x 2\n");
  EXPECT_EQ(l.Pixel(3, 2)[0], 255);
}

TEST(TextureScriptLayers, NoiseRunsDownEachColumnFirst) {
  Layers l(3, 2);
  srand(11);
  l.Run("FORMAT (3,2)\nIMAGE 2 RANDOM 256\n");
  srand(11);
  for (int x = 0; x < 3; x++)
    for (int y = 0; y < 2; y++) EXPECT_EQ(l.At(2, x, y), rand() % 256) << x << "," << y;
}

TEST(TextureScriptLayers, RainStreaksWrapAroundTheLayer) {
  for (const bool across : {false, true}) {
    const int lw = across ? 50 : 7, lh = across ? 7 : 50;
    // A seed whose first streak starts within 40 texels of the far edge.
    unsigned seed = 1;
    int x = 0, y = 0, value = 0;
    for (;; seed++) {
      srand(seed);
      x = rand() % lw;
      y = rand() % lh;
      value = rand() % 200;
      if ((across ? x : y) > 50 - 40 && value > 0) break;
    }
    Layers l(lw, lh, 0, 0, 0, 9);
    srand(seed);
    l.Run(std::string("FORMAT (") + std::to_string(lw) + "," + std::to_string(lh) + ")\nIMAGE 4 " +
          (across ? "RAINX" : "RAIN") + " 200 1\n");
    int marked = 0;
    for (int py = 0; py < lh; py++) {
      for (int px = 0; px < lw; px++) {
        const bool on = across ? py == y && (px - x + lw) % lw < 40 : px == x && (py - y + lh) % lh < 40;
        EXPECT_EQ(l.At(4, px, py), on ? value : 0) << across << " " << px << "," << py;
        marked += on;
      }
    }
    EXPECT_EQ(marked, 40);
    // The streak reaches row (column) 0 past the last one.
    EXPECT_EQ(across ? l.At(4, 0, y) : l.At(4, x, 0), value);
  }
}

TEST(TextureScriptLayers, WoodRings) {
  Layers l(16, 16);
  l.Run("FORMAT (16,16)\nIMAGE 3 BOIS\n");
  EXPECT_EQ(l.At(3, 0, 0), 0);
  // u 1/16, v 1/4: sin(pi/2) sin(pi/2) |sin(0.625 pi)| = 0.92388 -> 235.
  EXPECT_EQ(l.At(3, 1, 4), 235);
  // v 0: every texel of row 0 is 0.
  for (int x = 0; x < 16; x++) EXPECT_EQ(l.At(3, x, 0), 0);
}

TEST(TextureScriptResult, GradientFillStopsOneStepShortOfItsEnd) {
  Layers l(4, 4, 255);
  l.Run("FORMAT (4,4)\nMASK x 1\nGRADIANT 1 DEGRADE (0,0,0) (255,255,255)\nRESULT x 255 x 1 x 1\nEND\n");
  ASSERT_EQ(l.gen.width, 4);
  for (int i = 0; i < 16; i++) {
    const unsigned char* p = l.gen.pixels + i * 4;
    EXPECT_EQ(std::vector<unsigned char>(p, p + 4), (std::vector<unsigned char>{254, 254, 254, 255}));
  }
  // Entry 0 is the start colour; components outside 0..255 are clamped.
  Layers m(2, 2, 255, 0);
  m.Run("FORMAT (2,2)\nMASK x 1\nGRADIANT 8 DEGRADE (10,300,-5) (0,0,0)\nRESULT x 255 x 2 x 8\n");
  EXPECT_EQ(std::vector<unsigned char>(m.Pixel(1, 1), m.Pixel(1, 1) + 4),
            (std::vector<unsigned char>{10, 255, 0, 255}));
}

TEST(TextureScriptResult, ShuffledGradientSwapsEntriesOnDraws) {
  // Layer 2 holds the entry index, the mask covers everything.
  Layers l(16, 16, 1);
  for (int i = 0; i < 256; i++) l.plane[1][i] = (unsigned char)i;
  srand(5);
  l.Run("FORMAT (16,16)\nMASK x 1\nGRADIANT 3 DEGRADE (0,0,0) (0,0,255)\nGRADIANT 3 RANDOMIZE\n"
        "RESULT x 1 x 2 x 3\n");
  int order[256];
  for (int i = 0; i < 256; i++) order[i] = i;
  srand(5);
  for (int i = 0; i < 256; i++)
    for (int j = 0; j < 256; j++)
      if (rand() % 100 > 50) std::swap(order[i], order[j]);
  for (int i = 0; i < 256; i++) EXPECT_EQ(l.gen.pixels[i * 4 + 2], order[i] * 255 / 256) << i;
}

TEST(TextureScriptResult, RefusedResultLinesPaintNothing) {
  const char* lines[] = {
      "RESULT x 255 x 1 x 1",             // before MASK
      "MASK x 0\nRESULT x 255 x 1 x 1",   // no such mask layer
      "MASK x 5\nRESULT x 255 x 1 x 1",
      "MASK x 1\nRESULT x 255 x 9 x 1",   // layer outside 1 to 4
      "MASK x 1\nRESULT x 255 x 1 x 0",   // gradient outside 1 to 8
      "MASK x 1\nRESULT x 255 x 1 x 9",
      "MASK x 1\nRESULT x 255 x 1",       // no gradient word
      "MASK x 1\nRESULT x y x 1 x 1",     // no mask value
      "MASK x 1\nGRADIANT 0 DEGRADE (9,9,9) (9,9,9)\nGRADIANT 9 RANDOMIZE\nRESULTS x 255 x 1 x 1",
  };
  for (const char* line : lines) {
    Layers l(3, 3, 255);
    l.Run(std::string("FORMAT (3,3)\n") + line + "\n");
    ASSERT_NE(l.gen.pixels, nullptr);
    for (int i = 0; i < 9 * 4; i++) ASSERT_EQ(l.gen.pixels[i], 0) << line;
  }
}

// A white background, then black paint where layer 1 holds 7, with options.
std::vector<unsigned char> Painted(Layers& l, const std::string& options) {
  const std::string size = "(" + std::to_string(l.w) + "," + std::to_string(l.h) + ")";
  l.Run("FORMAT " + size + "\nGRADIANT 1 DEGRADE (255,255,255) (255,255,255)\nMASK x 2\nRESULT x 255 x 2 x 1\n"
        "MASK x 1\nGRADIANT 2 DEGRADE (0,0,0) (0,0,0)\nRESULT x 7 x 2 x 2" + options + "\nEND\n");
  std::vector<unsigned char> red;
  for (int i = 0; i < l.w * l.h; i++) red.push_back(l.gen.pixels[i * 4]);
  return red;
}

TEST(TextureScriptResult, ShadowsFallDownTheLayerAndAreCastOnce) {
  // Casters at rows 6 to 8, columns 3 to 6, and at row 2, columns 9 and 10.
  Layers l(12, 24, 0, 255);
  for (int y = 6; y < 9; y++)
    for (int x = 3; x < 7; x++) l.At(1, x, y) = 7;
  l.At(1, 9, 2) = l.At(1, 10, 2) = 7;
  auto at = [](const std::vector<unsigned char>& red, int x, int y) { return (int)red[y * 12 + x]; };
  const std::vector<unsigned char> plain = Painted(l, "");
  EXPECT_EQ(at(plain, 5, 7), 0);
  EXPECT_EQ(at(plain, 5, 12), 255);
  EXPECT_EQ(at(plain, 5, 17), 255);
  // Ten rows down: 128 inside the shadow, (255 x 11 + 128 x 4) / 15 on the row above it.
  const std::vector<unsigned char> shadow = Painted(l, " x SHADOW");
  EXPECT_EQ(Painted(l, " x SHADOW SHADOW"), shadow);
  EXPECT_EQ(Painted(l, " x x x SHADOW"), plain);  // word 11 is not read
  EXPECT_EQ(at(shadow, 5, 17), 128);
  EXPECT_EQ(at(shadow, 5, 15), 221);
  EXPECT_EQ(at(shadow, 5, 12), 255);
  EXPECT_EQ(at(shadow, 5, 7), 0);
  // Five rows down for SHADOW2; with both, both run whatever the order of the words.
  const std::vector<unsigned char> shadow2 = Painted(l, " x SHADOW2");
  EXPECT_EQ(at(shadow2, 5, 12), 128);
  EXPECT_EQ(at(shadow2, 5, 17), 255);
  // Shadows fall on rows 10 and below only: row 2 casts for SHADOW, not for SHADOW2.
  EXPECT_EQ(at(shadow, 9, 12), (255 * 10 + 128 * 5) / 15);
  EXPECT_EQ(at(shadow2, 9, 7), 255);
  const std::vector<unsigned char> both = Painted(l, " x SHADOW2 SHADOW");
  EXPECT_EQ(Painted(l, " x SHADOW SHADOW2"), both);
  EXPECT_LT(at(both, 5, 12), 255);
  EXPECT_LT(at(both, 5, 17), 255);
}

TEST(TextureScriptResult, NoShadowWrapsOntoTheTopRows) {
  // Casters in the last rows would shade the first ten rows if the cast wrapped.
  for (const char* option : {" x SHADOW", " x SHADOW2"}) {
    Layers l(6, 32, 0, 255);
    const int from = strcmp(option, " x SHADOW") == 0 ? 22 : 27;
    for (int y = from; y < 32; y++)
      for (int x = 0; x < 6; x++) l.At(1, x, y) = 7;
    const std::vector<unsigned char> red = Painted(l, option);
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 6; x++) EXPECT_EQ(red[y * 6 + x], y < from ? 255 : 0) << option << " " << x << "," << y;
  }
}

TEST(TextureScriptResult, BevelsBlurTheMaskTwiceThenFourMore) {
  Layers l(10, 10, 0, 255);
  for (int y = 3; y < 6; y++)
    for (int x = 2; x < 8; x++) l.At(1, x, y) = 7;
  std::vector<unsigned char> mask(100);
  for (int i = 0; i < 100; i++) mask[i] = l.plane[0][i] == 7 ? 255 : 0;
  for (const int blurs : {2, 6}) {
    const std::vector<unsigned char> red = Painted(l, blurs == 2 ? " x BEVEL BEVEL" : " BEVEL2 x BEVEL");
    std::vector<unsigned char> m = mask;
    for (int i = 0; i < blurs; i++) CTextureGeneration::smooth(m.data(), 10, 10);
    for (int i = 0; i < 100; i++) EXPECT_EQ(red[i], (int)(255.0f * (1.0f - m[i] / 255.0f))) << blurs << " " << i;
  }
}

TEST(TextureScriptRun, FormatSizesAndTheLinesThatEndARun) {
  struct Case {
    const char* script;
    int width, height;
  } cases[] = {
      {"FORMAT (0,4)", 0, 0},
      {"FORMAT (4,0)", 0, 0},
      {"FORMAT (-1,5)", 0, 0},
      {"FORMAT (100000,100000)", 0, 0},  // no planes that large
      {"FORMAT 4,4", 0, 0},
      {"FORMAT (4)", 0, 0},
      {"END\nFORMAT (4,4)", 0, 0},
      {"FORMAT (2,2)\nFORMAT (0,3)\nFORMAT (65536,65536)", 2, 2},
      {"FORMAT (4,4)\nFORMAT (8,2)", 8, 2},
      {"FORMAT (2,2)\n E N D \nFORMAT (3,3)", 2, 2},
      {"FORMAT (2,2)\nEND here\nFORMAT (3,3)", 2, 2},
      {"FORMAT (2,2)\n\n   \nFOO\nFORMAT (3,3)", 3, 3},
      {"  FORMAT (3,3)", 0, 0},  // the first word is empty
  };
  for (const Case& c : cases) {
    CTextureGeneration gen;
    gen.readScript(c.script);
    EXPECT_EQ(gen.width, c.width) << c.script;
    EXPECT_EQ(gen.height, c.height) << c.script;
    EXPECT_EQ(gen.pixels != nullptr, c.width > 0) << c.script;
  }
  // A line of 257 characters ends the run, one of 256 does not; neither does
  // the text after 10,000 bytes run.
  for (const int n : {256, 257}) {
    CTextureGeneration gen;
    gen.readScript(("FORMAT (2,2)\n" + std::string(n, 'x') + "\nFORMAT (3,3)\n").c_str());
    EXPECT_EQ(gen.width, n == 256 ? 3 : 2);
  }
  std::string text = "FORMAT (2,2)\n";
  while (text.size() < 9990) text += "# filler\n";
  CTextureGeneration gen;
  gen.readScript((text + "FORMAT (3,3)\n").c_str());
  EXPECT_EQ(gen.width, 2);
  // A new FORMAT clears the output it replaces.
  Layers l(2, 2, 255);
  l.Run("FORMAT (2,2)\nMASK x 1\nRESULT x 255 x 1 x 1\nFORMAT (2,2)\n");
  for (int i = 0; i < 16; i++) EXPECT_EQ(l.gen.pixels[i], 0);
  // Caller layers of another size are not used.
  Layers o(4, 4, 200);
  o.Run("FORMAT (5,5)\nIMAGE 1 RANDOM 1\n");
  EXPECT_EQ(o.gen.width, 5);
  EXPECT_EQ(o.plane[0], std::vector<unsigned char>(16, 200));
}

TEST(TextureScriptRun, AWorkLimitEndsTheRunBeforeTheStatementThatPassesIt) {
  TextureScriptWorkLimit = 20;
  Layers l(4, 4, 9);
  l.Run("FORMAT (4,4)\nIMAGE 1 RANDOM 1\nFORMAT (3,3)\n");
  TextureScriptWorkLimit = 0;
  EXPECT_EQ(l.gen.width, 4);
  EXPECT_EQ(l.plane[0], std::vector<unsigned char>(16, 9));
}

// Script files and their mask pictures.
struct ScriptFiles {
  TempDir dir;
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir.File(name);
    WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
    return path;
  }
  void Mask(const std::string& path, int w, int h, bool grey, unsigned char value) {
    IMAGE_DATAS im = {};
    ASSERT_TRUE(ImageAllocate(&im, w, h, grey ? 1 : 4));
    memset(im.data, value, (size_t)w * h * (grey ? 1 : 4));
    im.grayscale = grey;
    im.alpha = !grey;
    SAVE_PNG(path.c_str(), &im, 0);
    ImageFree(&im);
  }
};

const char* kMaskScript =
    "TEX m.png\r\nFORMAT (4,4)\r\nMASK x 1\r\nGRADIANT 1 DEGRADE (255,255,255) (255,255,255)\r\n"
    "RESULT x 200 x 1 x 1\r\nEND\r\n";

TEST(TextureScriptFile, TheMaskPictureIsLayerOneWhenGreyAndOfTheFormatSize) {
  struct Case {
    const char* name;
    int w, h;
    bool grey, write;
    int red;  // 255 where the mask picture was layer 1
  } cases[] = {
      {"grey", 4, 4, true, true, 255},
      {"rgba", 4, 4, false, true, 0},
      {"other size", 4, 3, true, true, 0},
      {"missing", 4, 4, true, false, 0},
  };
  for (const Case& c : cases) {
    ScriptFiles f;
    if (c.write) f.Mask(f.dir.File("m.png"), c.w, c.h, c.grey, 200);
    const std::string path = f.Write("s.txt", kMaskScript);
    CTextureGeneration gen;
    char* text = gen.loadScript(path.c_str());
    ASSERT_NE(text, nullptr) << c.name;
    EXPECT_STREQ(text, "\nFORMAT (4,4)\nMASK x 1\nGRADIANT 1 DEGRADE (255,255,255) (255,255,255)\n"
                       "RESULT x 200 x 1 x 1\nEND\n");
    free(text);
    EXPECT_EQ(gen.getMaskName(), f.dir.File("m.png")) << c.name;
    EXPECT_EQ(gen.getMask()->data != nullptr, c.write) << c.name;
    ASSERT_EQ(gen.width, 4) << c.name;
    EXPECT_EQ(gen.pixels[0], c.red) << c.name;
    EXPECT_EQ(gen.pixels[3], 255) << c.name;
  }
}

TEST(TextureScriptFile, TheRecordGetsThePictureOrNothing) {
  ScriptFiles f;
  IMAGE_DATAS im = {};
  im.alpha = im.grayscale = 1;
  // No END: the file ends the script. Without its mask picture layer 1 is 0.
  ReadTextureScript(f.Write("s.txt", "TEX none.png\nFORMAT (3,2)\nMASK x 1\nRESULT x 0 x 1 x 1").c_str(), &im, 0);
  ASSERT_NE(im.data, nullptr);
  EXPECT_EQ(im.width, 3);
  EXPECT_EQ(im.height, 2);
  EXPECT_EQ(im.alpha, 0);
  EXPECT_EQ(im.grayscale, 0);
  EXPECT_EQ(im.data[23], 255);
  free(im.data);

  for (const std::string& path : {f.Write("end.txt", "END m.png\nFORMAT (4,4)\nEND\n"), f.dir.File("absent.txt")}) {
    IMAGE_DATAS none = {};
    none.width = none.height = 7;
    ReadTextureScript(path.c_str(), &none, 0);
    EXPECT_EQ(none.data, nullptr) << path;
    EXPECT_EQ(none.width, 0) << path;
    EXPECT_EQ(none.height, 0) << path;
    int w = 5, h = 5;
    EXPECT_EQ(LoadTextureScriptPixels(path.c_str(), &w, &h), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
  }
  CTextureGeneration gen;
  EXPECT_EQ(gen.loadScript(f.dir.File("absent.txt").c_str()), nullptr);
  char* empty = gen.loadScript(f.dir.File("end.txt").c_str());
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  free(empty);
}

TEST(TextureScriptFile, LongLinesAndLongBodiesAreCut) {
  ScriptFiles f;
  CTextureGeneration gen;
  // A physical line of 600 characters becomes lines of 511 and 89; tabs go.
  char* text = gen.loadScript(f.Write("long.txt", "T m.png\nFORMAT\t (2,2)\n" + std::string(600, 'y') +
                                                      "\nFORMAT (3,3)\nEND\nFORMAT (4,4)\n")
                                  .c_str());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), "\nFORMAT (2,2)\n" + std::string(511, 'y') + "\n" + std::string(89, 'y') +
                                   "\nFORMAT (3,3)\nEND\n");
  free(text);
  EXPECT_EQ(gen.width, 2);  // the long line ended the run

  // The body stops before the line that would pass 10,000 bytes.
  std::string body = "T m.png\nFORMAT (2,2)\n";
  for (int i = 0; i < 200; i++) body += std::string(59, '#') + "\n";
  text = gen.loadScript(f.Write("big.txt", body + "FORMAT (3,3)\nEND\n").c_str());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(strlen(text), (size_t)(1 + 13 + 60 * 166));
  free(text);
  EXPECT_EQ(gen.width, 2);
}

TEST(TextureScriptFile, OnlyARegularFileIsReadAsTheMask) {
  // A pipe would block the reader for good.
  ScriptFiles f;
  ASSERT_EQ(mkfifo(f.dir.File("m.png").c_str(), 0600), 0);
  CTextureGeneration gen;
  free(gen.loadScript(f.Write("s.txt", kMaskScript).c_str()));
  EXPECT_EQ(gen.getMask()->data, nullptr);
  ASSERT_EQ(gen.width, 4);
  EXPECT_EQ(gen.pixels[0], 0);
}

TEST(TextureScriptFile, AMaskPathOverFiveHundredTwelveCharactersIsNotRead) {
  ScriptFiles f;
  std::string folder = f.dir.path;
  std::vector<std::string> made;
  while (folder.size() + 1 + 5 <= 512) {
    folder += "/" + std::string(100, 'd');
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    made.push_back(folder);
  }
  f.Mask(folder + "/m.png", 4, 4, true, 200);
  const std::string path = folder + "/s.txt";
  WriteBytes(path, std::vector<unsigned char>(kMaskScript, kMaskScript + strlen(kMaskScript)));
  CTextureGeneration gen;
  free(gen.loadScript(path.c_str()));
  EXPECT_STREQ(gen.getMaskName(), "");
  EXPECT_EQ(gen.getMask()->data, nullptr);
  ASSERT_EQ(gen.width, 4);
  EXPECT_EQ(gen.pixels[0], 0);
  unlink((folder + "/m.png").c_str());
  unlink(path.c_str());
  for (auto it = made.rbegin(); it != made.rend(); ++it) rmdir(it->c_str());
}

}  // namespace texturescript_test
