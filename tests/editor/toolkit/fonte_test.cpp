// Bitmap fonts: glyph runs of the three loads, page packing, measuring, the
// quads drawn through the recording back end, and the interface fonts' pixels.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../../render/interface_fixture.h"
#include "editor/text/variant.h"
#include "editor/toolkit/fonte.h"
#include "editor/toolkit/fontgen.h"
#include "fixture.h"
#include "render/texture.h"

namespace {

// A malloc'd RGBA strip of opaque runs of the given widths, one empty column
// before each; pixel (x, y) of a run holds (x, y, 7).
unsigned char* MakeStrip(const std::vector<int>& widths, int height, int* width) {
  int w = 0;
  for (int k : widths) w += k + 1;
  *width = w;
  unsigned char* rgba = (unsigned char*)calloc((size_t)w * height * 4, 1);
  int x = 0;
  for (int k : widths) {
    ++x;
    for (int i = 0; i < k; ++i, ++x)
      for (int y = 0; y < height; ++y) {
        unsigned char* p = rgba + ((long)y * w + x) * 4;
        p[0] = (unsigned char)x, p[1] = (unsigned char)y, p[2] = 7, p[3] = 100;
      }
  }
  return rgba;
}

std::vector<int> Widths(int n, int first = 3) {
  std::vector<int> w;
  for (int i = 0; i < n; ++i) w.push_back(first + i % 5);
  return w;
}

// Runs in the glimpse variant (pages of 1024, a quarter of the bytes) unless a
// case names the variant: only the page size differs between the two.
class FonteTest : public InterfaceTest {
 protected:
  Fonte f;
  void SetUp() override {
    SetEditVariant(EDIT_VARIANT_GLIMPSE);
    MakeWithVideo();
    f.SetAPI(api);
  }
  void TearDown() override {
    SetEditVariant(EDIT_VARIANT_EDITOR);
    Drop();
  }
  // Recorded pixels of a slot's texture in the current group.
  const unsigned char* Pixels(int slot, int* w, int* h) {
    bool m = false;
    const CTextureAPI* t = api->textureContainer->get(slot);
    return t ? DuzodTexturePixels(t->getApiID(), w, h, &m) : nullptr;
  }
};

TEST_F(FonteTest, DefaultListAndLookup) {
  int w;
  unsigned char* strip = MakeStrip(Widths(223), 4, &w);
  ASSERT_EQ(f.MemLoad(strip, w, 4, nullptr, 100), 1);
  EXPECT_EQ(strlen(f.charList), 223u);
  EXPECT_EQ(f.RechercheCarac('!'), 0);
  EXPECT_EQ(f.RechercheCarac('A'), 32);
  EXPECT_EQ(f.RechercheCarac(' '), 0);
  EXPECT_EQ(f.RechercheCarac((char)255), 222);
  EXPECT_EQ(f.maxWidth, 7);
  // "ab": both widths and both spacings; spaces measure espace; empty measures 0.
  f.SetEspacement(2);
  f.SetEspace(4);
  EXPECT_FLOAT_EQ(f.LenString("ab"), f.glyphs['a' - 33].width + f.glyphs['b' - 33].width + 4.0f);
  EXPECT_FLOAT_EQ(f.LenString("   "), 12.0f);
  EXPECT_FLOAT_EQ(f.LenString(""), 0.0f);
  f.Free();
}

TEST_F(FonteTest, RunsOfTheGeneratedEditorStrip) {
  // sMemLoad on the editor's strip: position 160 gets no run, later positions the
  // run one further back; the independent run table is in the fixture.
  std::vector<unsigned char> bytes = ReadFixture("text/fontgen_strips.txt");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  std::vector<std::pair<int, int>> runs;
  while (std::getline(in, line))
    if (line.rfind("editor_mono ", 0) == 0) {
      std::istringstream fields(line);
      std::string skip, run;
      for (int k = 0; k < 4; ++k) fields >> skip;
      while (fields >> run) runs.push_back({std::stoi(run), std::stoi(run.substr(run.find(':') + 1))});
    }
  ASSERT_EQ(runs.size(), 222u);
  CFont2DGenerator gen;
  gen.init();
  for (auto p : {std::pair<unsigned, unsigned>{1, 0xFFFFFF}, {8, 0x323232}, {2, 40}, {11, 2}, {5, 2}, {6, 0x40004},
                 {13, 150}})
    gen.setParams(p.first, p.second);
  ASSERT_TRUE(gen.load((std::string(VELMORA_RESOURCES) + "/Edit/consola.ttf").c_str()));
  unsigned char* strip = gen.generate();
  ASSERT_NE(strip, nullptr);
  const int W = gen.imageWidth;
  gen.Free();
  f.glyphs[160] = {-5, -5, 0, 0, 0};
  ASSERT_EQ(f.sMemLoad(strip, W, gen.imageHeight, nullptr, 1011), 1);
  for (int p = 0; p < 223; ++p) {
    SCOPED_TRACE(p);
    if (p == 160) {
      EXPECT_EQ(f.glyphs[p].sourceX, -5);
      continue;
    }
    int r = p < 160 ? p : p - 1;
    if (r < 222) {
      EXPECT_EQ(f.glyphs[p].sourceX, runs[r].first);
      EXPECT_EQ(f.glyphs[p].width, runs[r].second);
    } else {
      EXPECT_EQ(f.glyphs[p].sourceX, W);  // no run left
      EXPECT_EQ(f.glyphs[p].width, 0);
    }
  }
  f.Free();
}

TEST_F(FonteTest, MemLoadWithFewerRunsSkipsPosition128) {
  int w;
  unsigned char* strip = MakeStrip(Widths(200), 3, &w);
  f.glyphs[128] = {-9, -9, 0, 0, 0};
  ASSERT_EQ(f.MemLoad(strip, w, 3, nullptr, 100), 1);
  EXPECT_EQ(f.glyphs[128].sourceX, -9);
  EXPECT_EQ(f.glyphs[127].width, Widths(200)[127]);
  EXPECT_EQ(f.glyphs[129].width, Widths(200)[128]);
  EXPECT_EQ(f.glyphs[201].width, 0);
  EXPECT_EQ(f.glyphs[201].sourceX, w);
  // Alpha is doubled (100 -> 200) when the page is filled.
  int pw, ph;
  const unsigned char* page = Pixels(100, &pw, &ph);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page[((long)f.glyphs[0].pageY * pw + f.glyphs[0].pageX) * 4 + 3], 200);
  f.Free();
}

TEST_F(FonteTest, PngStrips) {
  // Alpha strip with one run more than the list: position 34 takes two runs.
  ASSERT_EQ(f.Load(FixturePath("text/strip_alpha_224.png").c_str(), nullptr, 200), 1);
  EXPECT_EQ(f.glyphs[33].sourceX, 66);
  EXPECT_EQ(f.glyphs[34].sourceX, 68);
  EXPECT_EQ(f.glyphs[34].width, 3);
  EXPECT_EQ(f.glyphs[35].sourceX, 72);
  EXPECT_EQ(f.glyphs[222].sourceX, 446);
  f.Free();

  // RGB strip: background-colour runs; background pixels become transparent.
  Fonte g;
  g.SetAPI(api);
  g.SetBackgroundColor(10, 20, 30, 255);
  ASSERT_EQ(g.Load(FixturePath("text/strip_rgb.png").c_str(), "abc", 300), 1);
  const int expect[3][2] = {{1, 2}, {5, 1}, {8, 3}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(g.glyphs[k].sourceX, expect[k][0]);
    EXPECT_EQ(g.glyphs[k].width, expect[k][1]);
  }
  int pw, ph;
  const unsigned char* page = Pixels(300, &pw, &ph);
  ASSERT_NE(page, nullptr);
  auto at = [&](int x, int y) { return page + ((long)y * pw + x) * 4; };
  EXPECT_EQ(at(0, 0)[3], 0);                // background
  EXPECT_EQ(at(0, 1)[0], 250);              // glyph pixel (strip column 1, row 1)
  EXPECT_EQ(at(8, 2)[2], 31);               // near-background pixel kept
  EXPECT_EQ(at(8, 2)[3], 255);
  g.Free();
}

TEST_F(FonteTest, RefusedInputs) {
  int w;
  unsigned char* strip = MakeStrip(Widths(3), 2, &w);
  ASSERT_EQ(f.MemLoad(strip, w, 2, "abc", 100), 1);
  const int calls = DuzodCountCalls("MTLAddTexture");
  std::string longList(300, 'x');
  unsigned char* other = MakeStrip(Widths(3), 2, &w);
  EXPECT_EQ(f.MemLoad(other, w, 2, longList.c_str(), 100), 0);  // refused, font unchanged
  EXPECT_STREQ(f.charList, "abc");
  EXPECT_EQ(DuzodCountCalls("MTLAddTexture"), calls);
  f.Free();

  Fonte missing;
  missing.SetAPI(api);
  EXPECT_EQ(missing.Load("/nonexistent/strip.png", nullptr, 400), 0);
  EXPECT_EQ(missing.lastPage, -1);
  EXPECT_FLOAT_EQ(missing.LenString("abc"), 3.0f);  // widths 0, spacing 1
  EXPECT_EQ(DuzodCountCalls("MTLAddTexture"), calls);
  EXPECT_EQ(missing.sMemLoad(nullptr, 10, 10, nullptr, 400), 0);

  // A list too long for any of the three loads, with another texture base: the
  // font keeps its base too, so Free gives back its own page.
  const struct {
    const char* name;
    std::function<int(Fonte*, const char*)> load;
  } loads[] = {
      {"MemLoad",
       [](Fonte* t, const char* list) {
         int width;
         unsigned char* strip = MakeStrip(Widths(3), 2, &width);
         return t->MemLoad(strip, width, 2, list, 500);
       }},
      {"sMemLoad",
       [](Fonte* t, const char* list) {
         int width;
         unsigned char* strip = MakeStrip(Widths(3), 2, &width);
         return t->sMemLoad(strip, width, 2, list, 500);
       }},
      {"Load",
       [](Fonte* t, const char* list) { return t->Load(FixturePath("text/strip_rgb.png").c_str(), list, 500); }},
  };
  for (const auto& row : loads) {
    SCOPED_TRACE(row.name);
    Fonte kept;
    kept.SetAPI(api);
    ASSERT_EQ(kept.MemLoad(MakeStrip(Widths(3), 2, &w), w, 2, "abc", 100), 1);
    ASSERT_NE(api->textureContainer->get(100), nullptr);
    EXPECT_EQ(row.load(&kept, longList.c_str()), 0);
    EXPECT_STREQ(kept.charList, "abc");
    EXPECT_EQ(kept.textureBase, 100);
    EXPECT_EQ(kept.glyphs[0].texture, 100);
    kept.Free();
    EXPECT_EQ(api->textureContainer->get(100), nullptr);
  }
}

TEST_F(FonteTest, ExtraEmptyPageWhenNoStripFits) {
  struct Case {
    int variant, height, lastPage;
  };
  const Case cases[] = {{EDIT_VARIANT_EDITOR, 1024, 1}, {EDIT_VARIANT_GLIMPSE, 511, 0},
                        {EDIT_VARIANT_GLIMPSE, 512, 1}};
  for (const Case& c : cases) {
    SetEditVariant(c.variant);
    int w;
    unsigned char* strip = MakeStrip(Widths(5), c.height, &w);
    Fonte g;
    g.SetAPI(api);
    ASSERT_EQ(g.MemLoad(strip, w, c.height, "abcde", 500), 1);
    EXPECT_EQ(g.lastPage, c.lastPage) << c.variant << " " << c.height;
    for (int p = 0; p <= c.lastPage; ++p) EXPECT_TRUE(api->IsActiveTexture(500 + p));
    g.Free();
    for (int p = 0; p <= c.lastPage; ++p) EXPECT_FALSE(api->IsActiveTexture(500 + p));
  }
}

TEST_F(FonteTest, OneQuadPerGlyphWithPageCoordinates) {
  struct Case {
    int variant, surfaceW, surfaceH;
    float page, dx, dy;
  };
  const Case cases[] = {{EDIT_VARIANT_EDITOR, 800, 600, 2048, 0, 0},
                        {EDIT_VARIANT_EDITOR, 801, 600, 2048, 0.5f, 0},
                        {EDIT_VARIANT_GLIMPSE, 800, 601, 1024, 0, 0.5f}};
  for (const Case& c : cases) {
    SetEditVariant(c.variant);
    int w;
    unsigned char* strip = MakeStrip(Widths(223), 6, &w);
    Fonte g;
    g.SetAPI(api);
    ASSERT_EQ(g.MemLoad(strip, w, 6, nullptr, 600), 1);
    api->width = c.surfaceW, api->height = c.surfaceH;
    api->Flush();
    g.SetEspacement(1);
    g.AffString(10, 20, "A b", 1, 0.5f, 0.25f);
    ASSERT_EQ(api->quadCount, 2);
    const FonteGlyph& a = g.glyphs['A' - 33];
    const FonteGlyph& b = g.glyphs['b' - 33];
    Vertex v0 = At(api->quads, 0), v4 = At(api->quads, 4);
    float xs[4], us[4];
    for (int k = 0; k < 4; ++k) xs[k] = At(api->quads, k).x + api->screen.m[12], us[k] = At(api->quads, k).u;
    EXPECT_NEAR(*std::min_element(xs, xs + 4), 10 + c.dx, 1e-4);
    EXPECT_NEAR(*std::max_element(xs, xs + 4), 10 + c.dx + a.width, 1e-4);
    EXPECT_NEAR(*std::min_element(us, us + 4), a.pageX / c.page, 1e-6);
    EXPECT_NEAR(*std::max_element(us, us + 4), (a.pageX + a.width) / c.page, 1e-6);
    float x4[4];
    for (int k = 0; k < 4; ++k) x4[k] = At(api->quads, 4 + k).x + api->screen.m[12];
    EXPECT_NEAR(*std::min_element(x4, x4 + 4), 10 + a.width + 1 + g.espace + c.dx, 1e-4);
    EXPECT_FLOAT_EQ(v0.y + api->screen.m[13], 20 + c.dy);
    EXPECT_FLOAT_EQ(v4.r, 1);
    EXPECT_FLOAT_EQ(v4.a, 1);
    (void)b;
    api->quadCount = 0;
    api->width = 800, api->height = 600;
    g.Free();
  }
}

TEST_F(FonteTest, PortionsAndFixedWidthDigits) {
  int w;
  std::vector<int> widths(223, 4);
  widths['1' - 33] = 2;
  widths['8' - 33] = 6;
  unsigned char* strip = MakeStrip(widths, 5, &w);
  ASSERT_EQ(f.MemLoad(strip, w, 5, nullptr, 700), 1);
  f.SetEspacement(0);
  struct Case {
    float fraction;
    int quads;
    float lastWidth;
  };
  // "abcd": 16 pixels; half is 8: two whole glyphs, nothing of the third.
  const Case cases[] = {{0, 0, 0}, {0.5f, 2, 4}, {0.6f, 3, 1.6f - 0.6f}, {1, 4, 4}};
  for (const Case& c : cases) {
    api->quadCount = 0;
    f.AffString_portion(0, 0, c.fraction, "abcd", 1, 1, 1);
    EXPECT_EQ(api->quadCount, c.quads) << c.fraction;
    if (c.quads) {
      float xs[4];
      for (int k = 0; k < 4; ++k) xs[k] = At(api->quads, 4 * (c.quads - 1) + k).x + api->screen.m[12];
      EXPECT_NEAR(*std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4), c.lastWidth, 1e-4) << c.fraction;
    }
  }
  // The digit 1 right-aligned in a cell as wide as the widest digit, advance cell + 1.
  api->quadCount = 0;
  EXPECT_FLOAT_EQ(f.LenStringW("11"), 14.0f);
  EXPECT_EQ(f.cellWidth, 6);
  f.AffStringW(100, 0, "11", 1, 1, 1);
  ASSERT_EQ(api->quadCount, 2);
  float xs[4];
  for (int k = 0; k < 4; ++k) xs[k] = At(api->quads, 4 + k).x + api->screen.m[12];
  EXPECT_NEAR(*std::min_element(xs, xs + 4), 100 + 7 + 4, 1e-4);
  api->quadCount = 0;
  f.Free();
}

void ResourceFonts(char* out, int size) { snprintf(out, (size_t)size, "%s/Fonts", VELMORA_RESOURCES); }

TEST_F(FonteTest, InterfaceFontPixelFormulas) {
  EditHooks hooks = {};
  hooks.GetDirectoryFonts = ResourceFonts;
  InstallEditHooks(&hooks);
  font.SetAPI(api), fontz.SetAPI(api), fontzg.SetAPI(api);
  ASSERT_EQ(InitFonts(), 1);
  // The same strip made here, for the source pixels.
  CFont2DGenerator gen;
  gen.init();
  for (auto p : {std::pair<unsigned, unsigned>{1, 0xFFFFFF}, {8, 0xB4B4B4}, {2, 25}, {11, 0}, {5, 0}, {6, 0x30003},
                 {13, 110}})
    gen.setParams(p.first, p.second);
  ASSERT_TRUE(gen.load((std::string(VELMORA_RESOURCES) + "/Fonts/tahoma.ttf").c_str()));
  unsigned char* strip = gen.generate();
  ASSERT_NE(strip, nullptr);
  const int W = gen.imageWidth;
  gen.Free();
  api->SetTextureGroup("MISCFONTS");
  struct Case {
    Fonte* f;
    int base;
    float espace;
  };
  const Case cases[] = {{&font, 2013, 5}, {&fontz, 2023, 5}, {&fontzg, 2003, 8}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.f->espace, c.espace);
    EXPECT_FLOAT_EQ(c.f->espacement, 0.7f);
    const FonteGlyph& g = c.f->glyphs['W' - 33];
    int pw, ph;
    const unsigned char* page = Pixels(g.texture, &pw, &ph);
    ASSERT_NE(page, nullptr);
    int checked = 0;
    for (int y = 0; y < c.f->bitmapHeight; ++y)
      for (int x = 0; x < g.width; ++x) {
        const unsigned char* s = strip + ((long)y * W + g.sourceX + x) * 4;
        const unsigned char* p = page + ((long)(g.pageY + y) * pw + g.pageX + x) * 4;
        int r = s[0], gg = s[1], b = s[2];
        int v = (r + 6 * gg + 3 * b) / 10, grey = v * v * 55 / 65536 + 100;
        int want[3] = {255 - b, 255 - gg, 255 - r};
        if (c.base == 2023) want[0] = b, want[1] = gg, want[2] = r;
        if (c.base == 2003) want[0] = want[1] = want[2] = grey;
        for (int k = 0; k < 3; ++k) ASSERT_EQ(p[k], want[k]) << c.base << " " << x << "," << y;
        ASSERT_EQ(p[3], s[3] * 2 > 255 ? 255 : s[3] * 2);
        ++checked;
      }
    EXPECT_GT(checked, 100);
  }
  free(strip);
  KillFonts();
  EXPECT_FALSE(api->IsActiveTexture(2013));
  InstallEditHooks(nullptr);
  font.SetAPI(nullptr), fontz.SetAPI(nullptr), fontzg.SetAPI(nullptr);
}

void NoFonts(char* out, int size) { snprintf(out, (size_t)size, "/nonexistent-velmora-fonts"); }

TEST_F(FonteTest, ViewFontsGeneratedOnceThenCopied) {
  EditHooks hooks = {};
  hooks.GetDirectoryFonts = ResourceFonts;
  InstallEditHooks(&hooks);
  Rfont.SetAPI(api), Rfont2.SetAPI(api);
  FreeRfontStrip();
  ASSERT_EQ(InitRfonts(), 1);
  // The strip made here with the view font's parameters gives the glyph height.
  CFont2DGenerator gen;
  gen.init();
  for (auto p : {std::pair<unsigned, unsigned>{1, 0xFFFFFF}, {8, 0}, {2, 48}, {11, 12}, {5, 0}, {6, 0xA000A},
                 {13, 150}})
    gen.setParams(p.first, p.second);
  ASSERT_TRUE(gen.load((std::string(VELMORA_RESOURCES) + "/Fonts/tahoma.ttf").c_str()));
  unsigned char* strip = gen.generate();
  ASSERT_NE(strip, nullptr);
  const int height = gen.imageHeight;
  free(strip);
  gen.Free();
  struct Case {
    Fonte* f;
    int base;
    float espace, espacement;
    int height;
  };
  const Case cases[] = {{&Rfont, 1014, 12, 5, height}, {&Rfont2, 1010, 4, 0, 14}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.f->textureBase, c.base);
    EXPECT_FLOAT_EQ(c.f->espace, c.espace);
    EXPECT_FLOAT_EQ(c.f->espacement, c.espacement);
    EXPECT_EQ(c.f->bitmapHeight, c.height);
    EXPECT_GT(c.f->glyphs['W' - 33].width, 0);
  }
  // A later set-up loads the kept strip: the font file is no longer needed.
  hooks.GetDirectoryFonts = NoFonts;
  InstallEditHooks(&hooks);
  Rfont.Free(), Rfont2.Free();
  EXPECT_EQ(InitRfonts(), 1);
  EXPECT_EQ(Rfont.bitmapHeight, height);
  Rfont.Free(), Rfont2.Free();
  FreeRfontStrip();
  EXPECT_EQ(InitRfonts(), 0);  // no kept strip and no font file
  Rfont.Free(), Rfont2.Free();
  InstallEditHooks(nullptr);
  Rfont.SetAPI(nullptr), Rfont2.SetAPI(nullptr);
}

}  // namespace
