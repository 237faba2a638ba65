// Script fonts: the generator's parameters, fonts made from a font file found
// as a stored file, in the fonts folder or in the scene's folder, fonts made
// from a glyph picture, the names and numbers refused, the current font, the
// drawing states and colours, the measures; and the fonts script in the
// three executors.
#include <math.h>
#include <gtest/gtest.h>
#include <math.h>  // Required for: truncf()
#include <stdlib.h>  // Required for: free()
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor/text/variant.h"  // Required for: EDIT_VARIANT
#include "editor/toolkit/fontgen.h"
#include "editor/toolkit/fonte.h"
#include "fixture.h"
#include "foundation/globals.h"   // Required for: parentdir
#include "foundation/runtime.h"   // Required for: FONT
#include "image/png.h"
#include "scene/savestate.h"      // Required for: str_directory_qel
#include "scene_tables.h"
#include "scriptapi/world/fonts.h"
#include "temp_dir.h"
#include "world_fixture.h"

namespace {

using world::Args;

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<EditQuad>* seenQuads = nullptr;
void Seen(const EditQuad& q) {
  if (seenQuads) seenQuads->push_back(q);
}
std::vector<std::pair<int, int>>* seenStates = nullptr;

// A w x 16 RGBA picture of n glyphs: each a run of opaque columns followed by
// two transparent ones, w / n columns each.
std::vector<char> GlyphPicture(int w, int n) {
  std::vector<unsigned char> px((size_t)w * 16 * 4, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < w; ++x)
      if (x % (w / n) < w / n - 2) {
        unsigned char* p = &px[((size_t)y * w + x) * 4];
        p[0] = p[1] = p[2] = p[3] = 255;
      }
  IMAGE_DATAS im{px.data(), w, 16, 0, 1, 0};
  std::vector<char> block((size_t)PngBlockCapacity(w, 16, 4));
  int length = 0;
  COMPRESS_PNG_ALPHA(&im, 0, block.data(), (int)block.size(), &length);
  block.resize((size_t)(length > 0 ? length : 0));
  return block;
}

// Fonts empty and FONT -1 around each case; a user data folder with Fonts/
// and a scene folder of its own; the drawing watched.
class ScriptFonts : public world::WorldTest {
 protected:
  void SetUp() override {
    world::WorldTest::SetUp();
    snprintf(savedParent_, sizeof savedParent_, "%s", parentdir);
    snprintf(savedScene_, sizeof savedScene_, "%s", str_directory_qel);
    snprintf(parentdir, sizeof parentdir, "%s", user_.path.c_str());
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", scene_.path.c_str());
    mkdir(user_.File("Fonts").c_str(), 0700);
    Empty();
    seenQuads = &quads_;
    seenStates = &states_;
    EditQuadObserver = Seen;
    Render.paramsObserver = [](int kind, int value) {
      if (seenStates) seenStates->push_back({kind, value});
    };
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    EditQuadObserver = nullptr;
    seenQuads = nullptr;
    seenStates = nullptr;
    Empty();
    snprintf(parentdir, sizeof parentdir, "%s", savedParent_);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", savedScene_);
    Render.SetParams(6, 0);
    Render.SetParams(1, 1);
    world::WorldTest::TearDown();
  }
  static void Empty() {
    for (int f = 0; f < SCRIPT_FONTS; ++f) script_freefonte(Args().I(f));
    FONT = -1;
  }
  // The depth buffer off and blending on before drawing, blending off and the
  // depth buffer on after it (the batch's own flush may set states between).
  void ExpectDrawStates(int blending) {
    ASSERT_GE(states_.size(), 4u);
    EXPECT_EQ(states_[0], (std::pair<int, int>{1, 0}));
    EXPECT_EQ(states_[1], (std::pair<int, int>{6, blending}));
    EXPECT_EQ(states_[2], (std::pair<int, int>{6, 0}));
    EXPECT_EQ(states_.back(), (std::pair<int, int>{1, 1}));
  }
  static void CopyFont(const std::string& to) { WriteBytes(to, ReadBytes(kDejaVu)); }
  int Create(int f, const char* file, int size = 20, int bold = 0, int outline = 1, int force = 0) {
    Args a;
    a.I(f).S(file).I(255).I(255).I(255).I(0).I(0).I(0).I(size).I(bold).I(outline).I(force);
    return script_loadfonte(a);
  }
  TempDir user_, scene_;
  char savedParent_[sizeof parentdir];
  char savedScene_[sizeof str_directory_qel];
  std::vector<EditQuad> quads_;
  std::vector<std::pair<int, int>> states_;
};

// Size and bold are capped at 64 and 16; force 255 at size 32 gives the
// shadow offset 32 on both axes, parameter 6 = 2,097,184.
TEST_F(ScriptFonts, GeneratorParameters) {
  struct Case {
    int size, bold, force;
    int wantSize, wantBold, wantShadow;
  };
  const Case cases[] = {{100, 20, 0, 64, 16, 0}, {32, 3, 255, 32, 3, 32}, {10, 0, 128, 10, 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    CFont2DGenerator g;
    ScriptFontParameters(&g, 10, 20, 30, 1, 2, 3, c.size, c.bold, 2, c.force);
    EXPECT_EQ(g.size, c.wantSize);
    EXPECT_EQ(g.bold, c.wantBold);
    EXPECT_EQ(g.shadowDx, c.wantShadow);
    EXPECT_EQ(g.shadowDy, c.wantShadow);
    EXPECT_EQ(g.shadowAlpha, c.force);
    EXPECT_EQ(g.outlineWidth, 2);
    EXPECT_EQ(g.bodyUp[2], 30);
    EXPECT_EQ(g.outlineDown[1], 2);
  }
}

// A font file in the fonts folder, in the scene's folder or stored in the
// scene: its pages at 1600 + 16 f, space size / 2 and spacing size / 10 from
// the size argument even when generation caps it.
TEST_F(ScriptFonts, FontsFromFontFiles) {
  CopyFont(user_.File("Fonts/sans.ttf"));
  CopyFont(scene_.File("local.ttf"));
  const std::vector<unsigned char> bytes = ReadBytes(kDejaVu);
  ASSERT_FALSE(bytes.empty());
  ASSERT_NE(Scene.SavingInsideFile("stored.ttf", bytes.data(), (int)bytes.size()), 0);
  struct Case {
    int f;
    const char* file;
    int size;
    float space, spacing;
  };
  const Case cases[] = {{2, "sans.ttf", 100, 50, 10}, {3, "local.ttf", 24, 12, 2}, {15, "stored.ttf", 17, 8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Clear();
    EXPECT_EQ(Create(c.f, c.file, c.size, 20), 0);
    EXPECT_EQ(Error(), "");
    const Fonte& font = fonts[c.f];
    EXPECT_GE(font.lastPage, 0);
    EXPECT_LT(font.lastPage, SCRIPT_FONT_PAGES);
    EXPECT_EQ(font.textureBase, 1600 + 16 * c.f);
    EXPECT_GT(font.bitmapHeight, 0);
    EXPECT_EQ(font.espace, c.space);
    EXPECT_EQ(font.espacement, c.spacing);
  }
  // The state 7 of the generation, given back 15.
  ASSERT_FALSE(states_.empty());
  EXPECT_EQ(states_.back(), (std::pair<int, int>{7, 15}));
  // Freed, the font draws nothing.
  EXPECT_EQ(script_freefonte(Args().I(2)), 0);
  EXPECT_EQ(fonts[2].lastPage, -1);
  script_setfonte(Args().I(2));
  quads_.clear();
  script_draw_text(Args().F(0).F(0).S("abc").F(1).F(1).F(1).F(1));
  EXPECT_TRUE(quads_.empty());
}

// Names outside the two folders are refused with the missing-file text and
// -1; a missing plain name builds an empty font; numbers and sizes outside
// their ranges are refused.
TEST_F(ScriptFonts, CreateFontRefusals) {
  CopyFont(user_.File("Fonts/sans.ttf"));
  struct Case {
    int f;
    const char* file;
    int size, bold, force;
    int result;
    const char* error;
  };
  const Case cases[] = {
      {1, kDejaVu, 20, 0, 0, -1, "Error file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf not found."},
      {1, "../Fonts/sans.ttf", 20, 0, 0, -1, "Error file ../Fonts/sans.ttf not found."},
      {1, "missing.ttf", 20, 0, 0, 0, ""},
      {16, "sans.ttf", 20, 0, 0, -1, "Overbounds (createFont in ) 16 of [0..15]"},
      {-1, "sans.ttf", 20, 0, 0, -1, "Overbounds (createFont in ) -1 of [0..15]"},
      {1, "sans.ttf", 0, 0, 0, -1, "Wrong value."},
      {1, "sans.ttf", 20, -1, 0, -1, "Wrong value."},
      {1, "sans.ttf", 20, 0, 256, -1, "Wrong value."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Clear();
    EXPECT_EQ(Create(c.f, c.file, c.size, c.bold, 1, c.force), c.result);
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(fonts[1].lastPage, -1);
  }
}

// A 512-pixel picture of 64 glyphs: space 3.2, spacing 0.64; from a stored
// file or the scene's folder; a missing one refused with -1.
TEST_F(ScriptFonts, FontsFromGlyphPictures) {
  const std::vector<char> png = GlyphPicture(512, 64);
  ASSERT_FALSE(png.empty());
  ASSERT_NE(Scene.SavingInsideFile("glyphs.png", png.data(), (int)png.size()), 0);
  WriteBytes(scene_.File("local.png"), std::vector<unsigned char>(png.begin(), png.end()));
  std::string corres;
  for (int k = 0; k < 64; ++k) corres += char('0' + k);
  for (const char* file : {"glyphs.png", "local.png"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(script_texturefonte(Args().I(4).S(file).S(corres.c_str())), 0);
    EXPECT_FLOAT_EQ(fonts[4].espace, 3.2f);
    EXPECT_FLOAT_EQ(fonts[4].espacement, 0.64f);
    EXPECT_EQ(fonts[4].bitmapHeight, 16);
    EXPECT_EQ(fonts[4].glyphs[fonts[4].RechercheCarac('1')].width, 6);
    EXPECT_EQ(fonts[4].textureBase, 1664);
  }
  for (const char* file : {"nope.png", "/etc/passwd", "../local.png"}) {
    SCOPED_TRACE(file);
    Clear();
    EXPECT_EQ(script_texturefonte(Args().I(5).S(file).S("ab")), -1);
    EXPECT_EQ(Error(), std::string("Error file ") + file + " not found.");
    EXPECT_EQ(ErrorFn(), "createFontFromImage");
  }
  Clear();
  EXPECT_EQ(script_texturefonte(Args().I(16).S("glyphs.png").S("ab")), -1);
  EXPECT_EQ(Error(), "Overbounds (createFontFromImage in ) 16 of [0..15]");
}

// A picture whose glyphs would take more than the font's 16 texture pages
// (glyphs wider than half a page of 1024, three rows of 300 a page, 49 of
// them: 17 pages) leaves the font empty, the next font's pages untouched.
TEST_F(ScriptFonts, AFontPassingItsPagesIsLeftEmpty) {
  const int saved = EDIT_VARIANT;
  EDIT_VARIANT = EDIT_VARIANT_GLIMPSE;
  const int n = 49, glyph = 522, h = 300, w = n * glyph;
  std::vector<unsigned char> px((size_t)w * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x % glyph < glyph - 2) px[((size_t)y * w + x) * 4 + 3] = 255;
  IMAGE_DATAS im{px.data(), w, h, 0, 1, 0};
  std::vector<char> block((size_t)PngBlockCapacity(w, h, 4));
  int length = 0;
  COMPRESS_PNG_ALPHA(&im, 0, block.data(), (int)block.size(), &length);
  ASSERT_GT(length, 0);
  ASSERT_NE(Scene.SavingInsideFile("wide.png", block.data(), length), 0);
  std::string corres;
  for (int k = 0; k < n; ++k) corres += char('A' + k);
  EXPECT_EQ(script_texturefonte(Args().I(7).S("wide.png").S(corres.c_str())), 0);
  EXPECT_EQ(fonts[7].lastPage, -1);
  EXPECT_EQ(fonts[7].api, nullptr);
  EDIT_VARIANT = saved;
}

// The current font measures and draws; a colour above 1 draws additively by
// its part above 1; drawCar of a space draws nothing and returns the scaled
// space; heightFont scales the font's height.
// A centred text whose left end is not a number or infinite draws nothing.
TEST_F(ScriptFonts, ACentredTextAtNoPixelPositionDrawsNothing) {
  const std::vector<char> png = GlyphPicture(64, 8);
  ASSERT_NE(Scene.SavingInsideFile("g.png", png.data(), (int)png.size()), 0);
  ASSERT_EQ(script_texturefonte(Args().I(0).S("g.png").S("abcdefgh")), 0);
  EXPECT_EQ(script_setfonte(Args().I(0)), 0);
  const float xs[] = {NAN, INFINITY, -INFINITY};
  for (float x : xs) {
    SCOPED_TRACE(x);
    quads_.clear();
    EXPECT_EQ(script_draw_textc(Args().F(x).F(20).S("ab").F(1).F(1).F(0.5f).F(1)), 0);
    EXPECT_TRUE(quads_.empty());
  }
  quads_.clear();
  EXPECT_EQ(script_draw_textc(Args().F(100).F(20).S("ab").F(1).F(1).F(0.5f).F(1)), 0);
  EXPECT_EQ(quads_.size(), 2u);
}

TEST_F(ScriptFonts, DrawingAndMeasures) {
  const std::vector<char> png = GlyphPicture(64, 8);
  ASSERT_NE(Scene.SavingInsideFile("g.png", png.data(), (int)png.size()), 0);
  ASSERT_EQ(script_texturefonte(Args().I(0).S("g.png").S("abcdefgh")), 0);
  EXPECT_EQ(script_setfonte(Args().I(0)), 0);
  EXPECT_EQ(FONT, 0);
  EXPECT_FLOAT_EQ(script_h_text(Args().F(2)), 32);
  // "ab": two glyphs of 6 and two spacings of 0.64, at scale 2.
  EXPECT_FLOAT_EQ(script_len_text(Args().S("ab").F(2)), 2 * (6 + 0.64f) * 2);
  states_.clear();
  quads_.clear();
  EXPECT_EQ(script_draw_text(Args().F(10).F(20).S("ab").F(1).F(1.5f).F(0.5f).F(2.0f)), 0);
  ASSERT_EQ(quads_.size(), 2u);
  EXPECT_FLOAT_EQ(quads_[0].r, 0.5f);
  EXPECT_FLOAT_EQ(quads_[0].g, 0.0f);
  EXPECT_FLOAT_EQ(quads_[0].b, 1.0f);
  ExpectDrawStates(104);
  states_.clear();
  quads_.clear();
  script_draw_textc(Args().F(100).F(20).S("ab").F(1).F(1).F(0.5f).F(0));
  ASSERT_EQ(quads_.size(), 2u);
  EXPECT_FLOAT_EQ(quads_[0].x, (float)(int)(100 - (6 + 0.64f)));
  EXPECT_FLOAT_EQ(quads_[0].g, 0.5f);
  ExpectDrawStates(1);
  quads_.clear();
  EXPECT_FLOAT_EQ(script_draw_car(Args().F(0).F(0).I(32).F(3).F(1).F(1).F(1)), 3 * fonts[0].espace);
  EXPECT_TRUE(quads_.empty());
  EXPECT_FLOAT_EQ(script_draw_car(Args().F(0).F(0).I('a' + 256).F(2).F(1).F(1).F(1)), 2 * 6 + 2 * 0.64f);
  EXPECT_EQ(quads_.size(), 1u);
  script_font_alpha(Args().F(0.25f));
  EXPECT_FLOAT_EQ(fonts[0].glyphAlpha, 0.25f);
  // Negative numbers select the default font; 16 is refused.
  EXPECT_EQ(script_setfonte(Args().I(-3)), 0);
  EXPECT_EQ(CurrentScriptFont(), &Rfont);
  EXPECT_FLOAT_EQ(script_h_text(Args().F(2)), 2.0f * (float)Rfont.bitmapHeight);
  EXPECT_EQ(script_setfonte(Args().I(16)), -1);
  EXPECT_EQ(FONT, -3);
}

// A damaged font whose em is 172 units and whose steps reach 14,425 (a DejaVu
// Sans subset the fuzzer changed) asks for a strip of far more than 2^25
// pixels: it gives none. DejaVu Sans at the largest size and bold still does.
TEST_F(ScriptFonts, AFontAskingForAHugeStripGivesNone) {
  struct Row {
    std::vector<unsigned char> bytes;
    int size, bold;
    bool strip;
  };
  const Row rows[] = {{ReadFixture("text/huge_strip_font.ttf"), 32, 1, false}, {ReadBytes(kDejaVu), 64, 16, true}};
  for (const Row& r : rows) {
    CFont2DGenerator gen;
    gen.init();
    ScriptFontParameters(&gen, 255, 200, 100, 0, 0, 40, r.size, r.bold, 2, 128);
    ASSERT_TRUE(gen.memload(r.bytes.data(), (int)r.bytes.size()));
    unsigned char* strip = gen.generate();
    EXPECT_EQ(strip != nullptr, r.strip) << r.size;
    EXPECT_EQ(gen.imageWidth > 0, r.strip);
    free(strip);
    gen.Free();
  }
}

// A centred text far off, past the int range, keeps its place: its first glyph
// starts at x less half its length, dropped to a whole number.
TEST_F(ScriptFonts, ACentredTextFarOffKeepsItsPlace) {
  const std::vector<char> png = GlyphPicture(64, 8);
  ASSERT_NE(Scene.SavingInsideFile("g.png", png.data(), (int)png.size()), 0);
  ASSERT_EQ(script_texturefonte(Args().I(0).S("g.png").S("abcdefgh")), 0);
  ASSERT_EQ(script_setfonte(Args().I(0)), 0);
  for (const float x : {3e9f, -3e9f, 1e30f, 100.5f}) {
    quads_.clear();
    script_draw_textc(Args().F(x).F(20).S("ab").F(1).F(1).F(0.5f).F(0));
    ASSERT_EQ(quads_.size(), 2u) << x;
    EXPECT_FLOAT_EQ(quads_[0].x, truncf(x - (6 + 0.64f))) << x;
  }
}

void FontsScene() {
  const std::vector<char> png = GlyphPicture(64, 8);
  Scene.SavingInsideFile("g.png", png.data(), (int)png.size());
  const std::vector<unsigned char> bytes = ReadBytes(kDejaVu);
  Scene.SavingInsideFile("sans.ttf", bytes.data(), (int)bytes.size());
}

// The fonts script: two fonts made, chosen, measured and drawn with, freed.
TEST(ScriptFontsPlay, TheFontsScript) {
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/world/fonts.qes"), FontsScene, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  world::ExpectTexts(play::EmittedTexts(run),
                     std::vector<std::string>{"0", "0", "0", "~32", "~26.56", "~13.28", "0", "0", "0", "0", "~4",
                                              "0", "0", "-1"});
  EXPECT_EQ(run.phases.back().error, "Error file gone.png not found.");
  for (int f = 0; f < SCRIPT_FONTS; ++f) {
    fonts[f].Free();
    fonts[f] = Fonte();
  }
  FONT = -1;
}

}  // namespace
