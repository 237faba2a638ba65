// Font generator: strips against an independent FreeType rendering of the same
// steps, the outline pass, gradients, shadows, bold, empty input and the
// description-script rules.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "editor/text/variant.h"
#include "editor/toolkit/fontgen.h"
#include "fixture.h"
#include "sha256.h"
#include "temp_dir.h"

namespace {

const std::string MONO = std::string(VELMORA_RESOURCES) + "/Edit/consola.ttf";
const std::string SANS = std::string(VELMORA_RESOURCES) + "/Fonts/tahoma.ttf";

struct StripCase {
  const char* name;
  const std::string* font;
  std::vector<std::pair<unsigned, unsigned>> params;
  const char* text;  // null: the character set
};

std::string Runs(const unsigned char* rgba, int w, int h) {
  std::string out;
  int x = 0;
  auto filled = [&](int c) {
    for (int y = 0; y < h; ++y)
      if (rgba[((long)y * w + c) * 4 + 3]) return true;
    return false;
  };
  while (x < w) {
    while (x < w && !filled(x)) ++x;
    if (x >= w) break;
    int s = x;
    while (x < w && filled(x)) ++x;
    out += (out.empty() ? "" : " ") + std::to_string(s) + ":" + std::to_string(x - s);
  }
  return out;
}

// The recorded line of a case: width, height, digest and runs.
std::string Recorded(const char* name) {
  std::vector<unsigned char> bytes = ReadFixture("text/fontgen_strips.txt");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, strlen(name) + 1, std::string(name) + " ") == 0) return line.substr(strlen(name) + 1);
  return "";
}

TEST(FontGenerator, StripsMatchAnIndependentRendering) {
  const StripCase cases[] = {
      {"editor_mono", &MONO, {{1, 0xFFFFFF}, {8, 0x323232}, {2, 40}, {11, 2}, {5, 2}, {6, 0x40004}, {13, 150}}, nullptr},
      {"interface_sans", &SANS, {{1, 0xFFFFFF}, {8, 0xB4B4B4}, {2, 25}, {11, 0}, {5, 0}, {6, 0x30003}, {13, 110}}, nullptr},
      {"gradient_text", &SANS,
       {{1, 0x0000FF}, {4, 0xFF0000}, {8, 0x00FF00}, {10, 0x000080}, {2, 12}, {11, 30}, {5, 1}}, "Ag \"x\""},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFont2DGenerator gen;
    gen.init();
    for (auto& p : c.params) gen.setParams(p.first, p.second);
    ASSERT_TRUE(gen.load(c.font->c_str()));
    unsigned char* strip = c.text ? gen.generate(c.text) : gen.generate();
    ASSERT_NE(strip, nullptr);
    std::string ours = std::to_string(gen.imageWidth) + " " + std::to_string(gen.imageHeight) + " " +
                       Sha256Hex(strip, (size_t)gen.imageWidth * gen.imageHeight * 4) + " " +
                       Runs(strip, gen.imageWidth, gen.imageHeight);
    EXPECT_EQ(ours, Recorded(c.name));
    free(strip);
    gen.Free();
  }
}

TEST(FontGenerator, NoFaceOrEmptyTextGivesAnEmptyResult) {
  CFont2DGenerator gen;
  gen.init();
  EXPECT_EQ(gen.string("abc"), nullptr);  // no face
  EXPECT_EQ(gen.generate(), nullptr);
  EXPECT_EQ(gen.imageWidth, 0);
  EXPECT_FALSE(gen.load("/nonexistent/font.ttf"));
  ASSERT_TRUE(gen.load(SANS.c_str()));
  EXPECT_FALSE(gen.load(SANS.c_str()));  // a face is already open
  EXPECT_EQ(gen.generate(""), nullptr);
  EXPECT_EQ(gen.imageWidth, 0);
  EXPECT_EQ(gen.imageHeight, 0);
  gen.Free();
  EXPECT_EQ(gen.library, nullptr);
}

TEST(FontGenerator, OutlinePass) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<unsigned char> in, out;
  };
  const Case cases[] = {
      {"body kept, side neighbours outlined, border cleared", 4, 4,
       {0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0},
       {0, 0, 0, 0, 0, 255, 128, 0, 0, 128, 0, 0, 0, 0, 0, 0}},
      {"diagonal neighbours do not count", 3, 3, {255, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"narrower than 3 loses everything", 2, 3, {255, 255, 255, 255, 255, 255}, {0, 0, 0, 0, 0, 0}},
      {"lower than 3 loses everything", 3, 2, {255, 255, 255, 255, 255, 255}, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    unsigned char* grey = (unsigned char*)malloc(c.in.size());
    memcpy(grey, c.in.data(), c.in.size());
    unsigned char* out = CFont2DGenerator::makeOutline(grey, c.w, c.h);
    EXPECT_EQ(std::vector<unsigned char>(out, out + c.out.size()), c.out) << c.name;
    free(out);
  }
}

// A generator on DejaVu Sans at a small size with the given extra parameters.
struct Small {
  CFont2DGenerator gen;
  explicit Small(std::vector<std::pair<unsigned, unsigned>> params) {
    gen.init();
    gen.setParams(2, 12);
    gen.setParams(1, 0x0000FF);
    gen.setParams(8, 0x00FF00);
    for (auto& p : params) gen.setParams(p.first, p.second);
    EXPECT_TRUE(gen.load(SANS.c_str()));
  }
  ~Small() { gen.Free(); }
};

TEST(FontGenerator, OutlineZeroUsesNoOutlineColour) {
  Small s({{5, 0}});
  unsigned char* strip = s.gen.generate("Hello");
  ASSERT_NE(strip, nullptr);
  long n = (long)s.gen.imageWidth * s.gen.imageHeight;
  int green = 0, red = 0;
  for (long i = 0; i < n; ++i) green += strip[i * 4 + 1] != 0, red += strip[i * 4] != 0;
  EXPECT_EQ(green, 0);
  EXPECT_GT(red, 0);
  free(strip);
}

TEST(FontGenerator, LastRowIsNotQuiteTheDownColour) {
  Small s({{3, 0x000000}, {4, 0xFFFFFF}});
  unsigned char* strip = s.gen.generate_simple();
  ASSERT_NE(strip, nullptr);
  const int W = s.gen.imageWidth, H = s.gen.imageHeight;
  for (int y : {0, H / 2, H - 1}) EXPECT_EQ(strip[((long)y * W) * 4], 255 * y / H) << "row " << y;
  EXPECT_LT(strip[((long)(H - 1) * W) * 4], 255);
  free(strip);
}

TEST(FontGenerator, FarShadowEnlargesTheImageAndLandsAtItsOffset) {
  Small plain({});
  unsigned char* a = plain.gen.string("Hi");
  Small far({{6, (0u << 16) | 3000u}});
  unsigned char* b = far.gen.string("Hi");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(far.gen.imageWidth, plain.gen.imageWidth + 3000);
  EXPECT_EQ(far.gen.imageHeight, plain.gen.imageHeight);
  free(a);
  free(b);
  unsigned char* strip = far.gen.generate("Hi");
  ASSERT_NE(strip, nullptr);
  const int W = far.gen.imageWidth, H = far.gen.imageHeight;
  // Glyphs sit about 21 working pixels right of their measured place: look past that.
  int between = 0, shadow = 0, coloured = 0;
  for (int y = 0; y < H; ++y)
    for (int x = plain.gen.imageWidth / 2 + 24; x < W; ++x) {
      const unsigned char* p = strip + ((long)y * W + x) * 4;
      if (x < 1500) between += p[3] != 0;
      else shadow += p[3] != 0, coloured += p[0] || p[1] || p[2];
    }
  EXPECT_EQ(between, 0);
  EXPECT_GT(shadow, 0);
  EXPECT_EQ(coloured, 0);
  free(strip);
}

TEST(FontGenerator, BoldSpreadUnder64AdvancesWithoutSmear) {
  // At 12 (24 pixels an em) bold 1 spreads 15/64 pixel: more advance, same strokes.
  Small thin({});
  Small spread({{11, 1}});
  EXPECT_EQ(spread.gen.boldSpread, (int)(24 * 0.64000005f));
  const char* text = "llllllllllllllllllll";
  unsigned char* a = thin.gen.string(text);
  unsigned char* b = spread.gen.string(text);
  ASSERT_TRUE(a && b);
  EXPECT_GT(spread.gen.imageWidth, thin.gen.imageWidth);
  ASSERT_EQ(spread.gen.imageHeight, thin.gen.imageHeight);
  int differ = 0;
  for (int y = 0; y < thin.gen.imageHeight; ++y)
    for (int x = 0; x < 24; ++x) differ += a[y * thin.gen.imageWidth + x] != b[y * spread.gen.imageWidth + x];
  EXPECT_EQ(differ, 0);
  free(a);
  free(b);
}

TEST(FontGenerator, DescriptionScripts) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* body;
    bool loads;
    int up0, down0, outlineUp1, size, bold, outline;
    bool shadow;
    int dx, dy, alpha;
  };
  const Case cases[] = {
      {"interface settings", "NAME = \"f.ttf\"\nSIZE = 25\nBOLD = 0\nCOLOR=(255,255,255,255)\nSHADOW_X = 3\n"
                             "SHADOW_Y = 5\nFORCE = 110\n",
       true, 255, 255, 180, 25, 0, 0, true, 5, 3, 110},
      {"UP and DOWN override COLOR in any order, repeated keywords keep the last",
       "NAME = \"f.ttf\"\nDOWN=(9,9,9,255)\nCOLOR=(1,2,3,4)\nUP=(7,7,7,255)\nSIZE = 10\nSIZE = 12\n", true, 7, 9, 180,
       12, 0, 0, false, 0, 0, 128},
      {"blank before the parenthesis sets nothing, blanks inside are accepted",
       "NAME = \"f.ttf\"\nUP= (50,50,50,255)\nDOWN=( 60, 70, 80,255)\nUP=(1,2 ,3,4)\n", true, 255, 60, 180, 16, 0, 0, false, 0, 0, 128},
      {"SHADOW alone gives both offsets, FORCE defaults to 128", "NAME = \"f.ttf\"\nSHADOW = 4\n", true, 255, 255, 180,
       16, 0, 0, true, 4, 4, 128},
      {"no NAME fails", "SIZE = 30\n", false, 255, 255, 180, 30, 0, 0, false, 0, 0, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = std::string("# a font\nDATA\n{\n  BODY\n  {\n") + c.body +
                         "  }\n  OUTLINE\n  {\n    COLOR=(180,180,180,255)\n    SIZE = 0\n  }\n}\n";
    WriteBytes(dir.File("font.txt"), std::vector<unsigned char>(script.begin(), script.end()));
    WriteBytes(dir.File("f.ttf"), ReadBytes(SANS));
    CFont2DGenerator gen;
    gen.init();
    EXPECT_EQ(gen.readScript(dir.File("font.txt").c_str()), c.loads);
    EXPECT_EQ(gen.bodyUp[0], c.up0);
    EXPECT_EQ(gen.bodyDown[0], c.down0);
    EXPECT_EQ(gen.outlineUp[1], c.outlineUp1);
    EXPECT_EQ(gen.size, c.size);
    EXPECT_EQ(gen.bold, c.bold);
    EXPECT_EQ(gen.outlineWidth, c.outline);
    EXPECT_EQ(gen.shadowOn, c.shadow);
    EXPECT_EQ(gen.shadowDx, c.dx);
    EXPECT_EQ(gen.shadowDy, c.dy);
    EXPECT_EQ(gen.shadowAlpha, c.alpha);
    gen.Free();
  }
}

// A value past its bound refuses the whole description: nothing is set, no font
// is loaded. Values at their bounds are read.
TEST(FontGenerator, DescriptionValuesPastTheirBoundsRefuseIt) {
  TempDir dir;
  WriteBytes(dir.File("f.ttf"), ReadBytes(SANS));
  struct Case {
    const char* body;
    const char* outline;
    bool loads;
  };
  const Case cases[] = {
      {"SIZE = 1\nBOLD = 32\nSHADOW_X = 255\nSHADOW_Y = 255\nFORCE = 255\n", "SIZE = 32\n", true},
      {"SIZE = 128\nBOLD = 0\nSHADOW_X = 0\nSHADOW_Y = 0\nFORCE = 0\nUP=(255.9,0,0,1)\n", "SIZE = 0\n", true},
      {"SHADOW_X = -99999999999\n", "", true},  // any value below 0: no shadow
      {"COLOR=(-1,300,300,1)\n", "", true},     // a first number below 0: no colour given
      {"SIZE = 0\n", "", false},
      {"SIZE = 129\n", "", false},
      {"SIZE = 4294967321\n", "", false},  // 25 once cut to 32 bits
      {"BOLD = -1\n", "", false},
      {"BOLD = 33\n", "", false},
      {"SHADOW = 256\n", "", false},
      {"SHADOW_X = 3\nSHADOW_Y = -1\n", "", false},
      {"SHADOW_Y = 256\n", "", false},
      {"FORCE = 256\n", "", false},
      {"UP=(256,0,0,255)\n", "", false},
      {"DOWN=(0,0,1e30,255)\n", "", false},
      {"COLOR=(0,nan,0,255)\n", "", false},
      {"", "SIZE = -1\n", false},
      {"", "SIZE = 33\n", false},
      {"", "SIZE = 2000000000\n", false},
      {"", "UP=(0,0,256,255)\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.body) + " / " + c.outline);
    const std::string script = std::string("DATA\n{\n  BODY\n  {\n    NAME = \"f.ttf\"\n") + c.body +
                               "  }\n  OUTLINE\n  {\n    COLOR=(180,180,180,255)\n" + c.outline + "  }\n}\n";
    WriteBytes(dir.File("font.txt"), std::vector<unsigned char>(script.begin(), script.end()));
    CFont2DGenerator gen;
    const CFont2DGenerator fresh;
    gen.init();
    EXPECT_EQ(gen.readScript(dir.File("font.txt").c_str()), c.loads);
    EXPECT_EQ(gen.face != nullptr, c.loads);
    EXPECT_EQ(gen.outlineUp[1], c.loads ? 180 : fresh.outlineUp[1]);
    if (!c.loads) {
      EXPECT_EQ(gen.size, fresh.size);
      EXPECT_EQ(gen.bold, fresh.bold);
      EXPECT_EQ(gen.outlineWidth, fresh.outlineWidth);
      EXPECT_EQ(gen.shadowOn, fresh.shadowOn);
      EXPECT_EQ(gen.bodyUp[1], fresh.bodyUp[1]);
    }
    gen.Free();
  }
}

TEST(FontGenerator, ReadbitAndCharacterSet) {
  const unsigned char bytes[] = {0x01, 0x80};
  EXPECT_EQ(readbit(bytes, 0, 0), 1);
  EXPECT_EQ(readbit(bytes, 15, 0), 1);
  EXPECT_EQ(readbit(bytes, 7, 1), 1);
  EXPECT_EQ(readbit(bytes, 1, 0), 0);
  EXPECT_EQ(strlen(FontCharacterSet()), 669u);
  EXPECT_EQ(strncmp(FontCharacterSet(), "!  \"  #", 7), 0);
}

}  // namespace
