// Built-in interface images: the family lookup with its tint signs, the decoded
// sizes and formats, and the panel glyph strip's runs and font.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "../../render/interface_fixture.h"
#include "editor/text/variant.h"
#include "editor/toolkit/builtin_images.h"
#include "editor/toolkit/fonte.h"
#include "image/png.h"

namespace {

struct Decoded {
  int width = 0, height = 0, alpha = -1;
};

Decoded Decode(const unsigned char* bytes, int length) {
  IMAGE_DATAS im;
  memset(&im, 0, sizeof im);
  READ_PNG_FROM_MEM((const char*)bytes, length, &im, 0);
  Decoded d{im.width, im.height, im.alpha};
  free(im.data);
  return d;
}

TEST(BuiltinImages, LookupSignsSizesAndFormats) {
  struct Case {
    const char* family;
    const char* name;
    int sign;  // 1 positive, -1 negative, 0 not found
    int width, height, alpha;
  };
  const Case cases[] = {
      {"Icons2", "cube.png", 1, 32, 32, 1},        {"Icons1", "cube.png", -1, 32, 32, 1},
      {"Icons1", "four.png", 1, 32, 32, 1},        {"Icons3", "turningstairs.png", 1, 32, 32, 1},
      {"Icons1", "zoom-.png", 1, 32, 32, 1},       {"Icons1", "tore.png", -1, 32, 32, 1},
      {"Graphics", "iconic.png", 1, 512, 16, 0},   {"Graphics", "tb_up.png", 1, 25, 22, 1},
      {"Graphics", "tb_selected.png", 1, 25, 22, 0},
      {"Icons4", "cube.png", 0, 0, 0, 0},          {"icons2", "cube.png", 0, 0, 0, 0},
      {"Icons2", "Cube.png", 0, 0, 0, 0},          {"Graphics", "cube.png", 0, 0, 0, 0},
      {"Icons2", "font_png.png", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + "/" + c.name);
    const unsigned char sentinel = 0;
    const unsigned char* bytes = &sentinel;
    int n = file_family_manager(c.family, c.name, &bytes);
    EXPECT_EQ(n > 0 ? 1 : n < 0 ? -1 : 0, c.sign);
    if (!c.sign) {
      EXPECT_EQ(bytes, &sentinel);
      continue;
    }
    ASSERT_NE(bytes, &sentinel);
    EXPECT_EQ(memcmp(bytes, "\x89PNG\r\n\x1a\n", 8), 0);
    Decoded d = Decode(bytes, abs(n));
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    EXPECT_EQ(d.alpha, c.alpha);
  }
  // Tint signs over the whole families: 31 tinted icons in Icons1, none elsewhere;
  // the thirteen shared pictures are the same bytes in the three families.
  const char* names[] = {"bump.png", "four.png", "half.png", "one.png", "rxyz.png", "size+.png", "size-.png",
                         "tex.png",  "three.png", "two.png", "xyz.png", "zoom+.png", "zoom-.png"};
  for (const char* name : names) {
    const unsigned char *a = nullptr, *b = nullptr, *c = nullptr;
    int la = file_family_manager("Icons1", name, &a), lb = file_family_manager("Icons2", name, &b),
        lc = file_family_manager("Icons3", name, &c);
    EXPECT_TRUE(la > 0 && la == lb && lb == lc) << name;
    EXPECT_EQ(memcmp(a, b, (size_t)la), 0) << name;
    EXPECT_EQ(memcmp(a, c, (size_t)la), 0) << name;
  }
  int tinted = 0;
  for (const BuiltinImageFile* f = BUILTIN_IMAGE_FILES; f->path; ++f) {
    const char* slash = strchr(f->path, '/');
    if (!slash) continue;
    std::string family(f->path, slash);
    const unsigned char* p = nullptr;
    int n = file_family_manager(family.c_str(), slash + 1, &p);
    EXPECT_NE(n, 0) << f->path;
    tinted += n < 0;
  }
  EXPECT_EQ(tinted, 31);
}

class PanelFontTest : public InterfaceTest {
 protected:
  void SetUp() override {
    SetEditVariant(EDIT_VARIANT_GLIMPSE);
    MakeWithVideo();
  }
  void TearDown() override {
    SetEditVariant(EDIT_VARIANT_EDITOR);
    Drop();
  }
};

TEST_F(PanelFontTest, StripRunsAndFont) {
  ASSERT_NE(FILE_font_png, nullptr);
  Decoded d = Decode(FILE_font_png, FILE_font_png_size);
  EXPECT_EQ(d.width, 10240);
  EXPECT_EQ(d.height, 14);
  EXPECT_EQ(d.alpha, 1);
  Fonte f;
  f.SetAPI(api);
  ASSERT_EQ(LoadPanelFont(&f, 1010), 1);
  EXPECT_FLOAT_EQ(f.espace, 4);
  EXPECT_FLOAT_EQ(f.espacement, 0);
  // 218 runs for 223 positions: every glyph starts in its own 40-column cell until
  // the first code without a glyph (129, position 96).
  for (int p = 0; p < 96; ++p) EXPECT_EQ(f.glyphs[p].sourceX / 40, p) << p;
  EXPECT_EQ(f.glyphs[96].sourceX / 40, 97);  // 130 takes the next run
  f.Free();
}

}  // namespace
