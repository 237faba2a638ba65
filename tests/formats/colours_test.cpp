// Colour helpers of the texture tools: texture slot sampling, packed colour
// blending and triangle painting, with pixels worked out by hand from the
// sampling rules.
#include "formats/colours.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "scene/qel.h"

namespace {

CVector2 ColoursUV(float u, float v) { return CVector2{{u}, {v}}; }

unsigned int ColoursRGB(int r, int g, int b) {
  return static_cast<unsigned int>(r) | static_cast<unsigned int>(g) << 8 | static_cast<unsigned int>(b) << 16;
}

// Scene texture slots set up by a test and emptied when it ends.
class ColoursSlots : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int s : slots_) {
      TextureSlot& t = Scene.Textures[s];
      free(t.Pixels);
      free(t.Packed);
      free(t.Reduced);
      t = TextureSlot{};
    }
  }
  // A 4 x 2 image whose pixel (x, y) is (10 x + 1, 10 y + 2, 100 + x + y) with
  // alpha 7.
  static unsigned char* Image() {
    unsigned char* p = static_cast<unsigned char*>(malloc(4 * 2 * 4));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        unsigned char* q = p + (y * 4 + x) * 4;
        q[0] = static_cast<unsigned char>(10 * x + 1);
        q[1] = static_cast<unsigned char>(10 * y + 2);
        q[2] = static_cast<unsigned char>(100 + x + y);
        q[3] = 7;
      }
    return p;
  }
  TextureSlot& Slot(int s) {
    slots_.push_back(s);
    TextureSlot& t = Scene.Textures[s];
    t = TextureSlot{};
    t.Present = 1;
    t.Width = 4;
    t.Height = 2;
    return t;
  }

 private:
  std::vector<int> slots_;
};

unsigned int ColoursPixel(int x, int y) { return ColoursRGB(10 * x + 1, 10 * y + 2, 100 + x + y) | 0xFF000000u; }

TEST_F(ColoursSlots, SampleWrapsTheCoordinateAndSetsTheTopByte) {
  Slot(3).Pixels = Image();
  struct Case {
    const char* name;
    float u, v;
    unsigned int colour;
  };
  const Case cases[] = {
      {"u = 0 samples column 0", 0.0f, 0.0f, ColoursPixel(0, 0)},
      {"u = 1 samples column 0", 1.0f, 0.0f, ColoursPixel(0, 0)},
      {"u = -0.25 samples the column at 0.75 of the width", -0.25f, 0.0f, ColoursPixel(3, 0)},
      {"the middle", 0.5f, 0.5f, ColoursPixel(2, 1)},
      {"v = -0.25 samples the row at 0.75 of the height", 0.3f, -0.25f, ColoursPixel(1, 1)},
      {"coordinates past 1 repeat", 2.75f, 1.25f, ColoursPixel(3, 0)},
      {"not a number samples column 0", NAN, 0.5f, ColoursPixel(0, 1)},
      {"a whole number far out samples column 0", 1e9f, 0.0f, ColoursPixel(0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorMapping2(3, ColoursUV(c.u, c.v)), c.colour) << c.name;
}

TEST_F(ColoursSlots, SampleOfASlotWithoutPixelsInMemoryIsZero) {
  Slot(4).Present = 0;
  TextureSlot& packed = Slot(5);
  packed.Packed = static_cast<unsigned char*>(calloc(16, 1));
  packed.PackedSize = 16;
  TextureSlot& reducedOnly = Slot(6);
  reducedOnly.Status = 1;
  reducedOnly.Reduced = static_cast<unsigned char*>(calloc(4 * 2 * 4, 1));
  TextureSlot& noWidth = Slot(7);
  noWidth.Pixels = Image();
  noWidth.Width = 0;
  Slot(8);  // released: present, pixels freed
  TextureSlot& reducedFull = Slot(9);
  reducedFull.Status = 1;
  reducedFull.Pixels = Image();
  reducedFull.Reduced = static_cast<unsigned char*>(calloc(4 * 2 * 4, 1));
  struct Case {
    const char* name;
    int slot;
    unsigned int colour;
  };
  const Case cases[] = {
      {"empty slot", 4, 0},
      {"only the packed copy", 5, 0},
      {"only the reduced copy", 6, 0},
      {"zero width", 7, 0},
      {"pixels released", 8, 0},
      {"reduced, full pixels still held", 9, ColoursPixel(2, 1)},
      {"negative slot", -1, 0},
      {"slot past the table", SCENE_SLOTS, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorMapping2(c.slot, ColoursUV(0.5f, 0.5f)), c.colour) << c.name;
}

TEST(ColoursMix, BlendsEachChannelTruncatedAndClamped) {
  // Channels from byte 0 up: a = (128, 64, 32, 16), b = (255, 0, 192, 32).
  const unsigned int a = 0x10204080u, b = 0x20C000FFu;
  struct Case {
    const char* name;
    float t;
    unsigned int colour;
  };
  const Case cases[] = {
      {"t = 0 gives the first colour", 0.0f, a},
      {"t = 1 gives the second colour", 1.0f, b},
      {"t = 2 clamps to 0 and 255", 2.0f, 0x30FF00FFu},
      {"t = 0.5 truncates 191.5 to 191", 0.5f, 0x187020BFu},
      {"t = -1 extrapolates the other way", -1.0f, 0x00008001u},
      {"not a number gives 0", NAN, 0u},
  };
  for (const Case& c : cases) EXPECT_EQ(mixcol(a, b, c.t), c.colour) << c.name;
}

const unsigned char kColoursMarker = 0x11;

// A 4 x 4 image of four bytes a pixel.
struct ColoursImage {
  std::vector<unsigned char> bytes = std::vector<unsigned char>(4 * 4 * 4, kColoursMarker);
  char* data() { return reinterpret_cast<char*>(bytes.data()); }
  const unsigned char* at(int x, int y) const { return bytes.data() + (y * 4 + x) * 4; }
  void Set(int x, int y, int r, int g, int b) {
    unsigned char* p = bytes.data() + (y * 4 + x) * 4;
    p[0] = static_cast<unsigned char>(r), p[1] = static_cast<unsigned char>(g), p[2] = static_cast<unsigned char>(b);
    p[3] = 0;
  }
};

ColoursImage ColoursFilled(int r, int g, int b) {
  ColoursImage im;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) im.Set(x, y, r, g, b);
  return im;
}

struct ColoursPainted {
  int x, y, r, g, b;
};

// Every pixel of dst: the listed ones hold their colour with alpha 255, the
// others still hold the marker.
void ColoursExpect(const ColoursImage& dst, const std::vector<ColoursPainted>& painted, const char* name) {
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const unsigned char* p = dst.at(x, y);
      std::vector<int> want(4, kColoursMarker);
      for (const ColoursPainted& q : painted)
        if (q.x == x && q.y == y) want = {q.r, q.g, q.b, 255};
      EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), want) << name << " at (" << x << ", " << y << ")";
    }
}

// Corners at pixels (0, 0), (2, 0) and (0, 2) of a 4 x 4 image; the second is
// the fan corner (lowest v, tied with the first). Over a white source in
// mode 1 the pixels show the interpolated colours themselves.
TEST(ColoursTriangle, PaintsTheInterpolatedColoursCombinedWithTheSource) {
  const CVector2 a = ColoursUV(0, 0), b = ColoursUV(0.5f, 0), c = ColoursUV(0, 0.5f);
  const unsigned int ca = ColoursRGB(100, 200, 240), cb = ColoursRGB(200, 100, 40), cc = ColoursRGB(40, 60, 220);
  ColoursImage pattern;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pattern.Set(x, y, 50 * x + 20, 60 * y + 30, 90 + 10 * (x + y));
  struct Case {
    const char* name;
    ColoursImage src;
    int mode;
    std::vector<ColoursPainted> painted;
  };
  const Case cases[] = {
      {"white source, luminance 1",
       ColoursFilled(255, 255, 255),
       1,
       {{2, 0, 200, 100, 40},
        {1, 0, 127, 97, 132},
        {1, 1, 120, 80, 130},
        {0, 0, 85, 165, 235},
        {0, 1, 55, 95, 225},
        {0, 2, 40, 60, 220}}},
      {"mean with the source",
       pattern,
       0,
       {{2, 0, 160, 65, 75},
        {1, 0, 98, 63, 116},
        {1, 1, 95, 85, 120},
        {0, 0, 52, 97, 162},
        {0, 1, 37, 92, 162},
        {0, 2, 30, 105, 165}}},
      {"times the source's luminance",
       pattern,
       1,
       {{2, 0, 50, 25, 10},
        {1, 0, 24, 18, 25},
        {1, 1, 40, 26, 43},
        {0, 0, 11, 21, 30},
        {0, 1, 15, 26, 61},
        {0, 2, 16, 25, 92}}},
  };
  for (const Case& k : cases) {
    ColoursImage dst, src = k.src;
    TriMapColor(dst.data(), src.data(), 4, 4, a, b, c, ca, cb, cc, k.mode);
    ColoursExpect(dst, k.painted, k.name);
  }
}

// Triangles within one pixel of their fan corner take one sample there, in
// the fan corner's colour; coordinates wrap on both axes.
TEST(ColoursTriangle, OneSampleAtTheFanCornerWrapped) {
  const unsigned int colours[3] = {ColoursRGB(10, 20, 30), ColoursRGB(40, 50, 60), ColoursRGB(70, 80, 90)};
  struct Case {
    const char* name;
    float corners[3][2];  // in pixels of the 4 x 4 image
    int x, y, fan;
  };
  const Case cases[] = {
      {"all v equal: the third corner", {{1.2f, 1.3f}, {1.4f, 1.3f}, {1.6f, 1.3f}}, 1, 1, 2},
      {"first two tied: the second", {{1.2f, 1.2f}, {1.4f, 1.2f}, {1.6f, 1.6f}}, 1, 1, 1},
      {"last two tied: the third", {{1.2f, 1.6f}, {1.4f, 1.2f}, {1.6f, 1.2f}}, 1, 1, 2},
      {"first lowest", {{1.2f, 1.2f}, {1.4f, 1.6f}, {1.6f, 1.6f}}, 1, 1, 0},
      {"sample at the fan corner only", {{1.5f, 1.1f}, {2.2f, 1.6f}, {2.4f, 1.8f}}, 1, 1, 0},
      {"negative u truncates toward zero, then wraps", {{-1.2f, 5.0f}, {-1.2f, 5.0f}, {-1.2f, 5.0f}}, 3, 1, 2},
      {"small negative u stays in column 0", {{-0.4f, -2.4f}, {-0.4f, -2.4f}, {-0.4f, -2.4f}}, 0, 2, 2},
      {"past the width wraps", {{10.4f, 0.4f}, {10.4f, 0.4f}, {10.4f, 0.4f}}, 2, 0, 2},
  };
  for (const Case& k : cases) {
    ColoursImage dst, src = ColoursFilled(255, 255, 255);
    CVector2 uv[3];
    for (int i = 0; i < 3; ++i) uv[i] = ColoursUV(k.corners[i][0] / 4, k.corners[i][1] / 4);
    TriMapColor(dst.data(), src.data(), 4, 4, uv[0], uv[1], uv[2], colours[0], colours[1], colours[2], 1);
    const unsigned int f = colours[k.fan];
    ColoursExpect(dst, {{k.x, k.y, (int)(f & 255), (int)(f >> 8 & 255), (int)(f >> 16 & 255)}}, k.name);
  }
}

TEST(ColoursTriangle, LeavesPixelsWithAZeroChannelUnpainted) {
  struct Case {
    const char* name;
    int colour[3], source[3], mode;
    bool painted;
  };
  const Case cases[] = {
      {"black source, luminance 0", {200, 200, 200}, {0, 0, 0}, 1, false},
      {"luminance too low: 10 x 10 / 255 truncates to 0", {10, 200, 200}, {10, 10, 10}, 1, false},
      {"zero colour channel times a white source", {0, 100, 100}, {255, 255, 255}, 1, false},
      {"mean of 1 and 0 truncates to 0", {1, 200, 200}, {0, 50, 50}, 0, false},
      {"mean of 1 and 1 is painted", {1, 200, 200}, {1, 50, 50}, 0, true},
  };
  const CVector2 p = ColoursUV(0.3f, 0.3f);
  for (const Case& k : cases) {
    ColoursImage dst, src = ColoursFilled(k.source[0], k.source[1], k.source[2]);
    const unsigned int c = ColoursRGB(k.colour[0], k.colour[1], k.colour[2]);
    TriMapColor(dst.data(), src.data(), 4, 4, p, p, p, c, c, c, k.mode);
    std::vector<ColoursPainted> want;
    if (k.painted) want.push_back({1, 1, 1, 125, 125});
    ColoursExpect(dst, want, k.name);
  }
}

TEST(ColoursTriangle, PaintsNothingForAnEmptyImageOrCornersNotFinite) {
  const CVector2 good = ColoursUV(0.3f, 0.3f), far = ColoursUV(0.6f, 0.3f);
  struct Case {
    const char* name;
    int width, height;
    bool nullDst, nullSrc;
    CVector2 corner;
  };
  const Case cases[] = {
      {"zero width", 0, 4, false, false, far},
      {"zero height", 4, 0, false, false, far},
      {"negative width", -4, 4, false, false, far},
      {"no destination", 4, 4, true, false, far},
      {"no source", 4, 4, false, true, far},
      {"corner not a number", 4, 4, false, false, ColoursUV(NAN, 0.3f)},
      {"corner infinite", 4, 4, false, false, ColoursUV(0.3f, -INFINITY)},
  };
  for (const Case& k : cases) {
    ColoursImage dst, src = ColoursFilled(255, 255, 255);
    TriMapColor(k.nullDst ? nullptr : dst.data(), k.nullSrc ? nullptr : src.data(), k.width, k.height, good, k.corner,
                good, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu, 1);
    ColoursExpect(dst, {}, k.name);
  }
}

// A corner a billion widths away ends, and paints inside the image only.
TEST(ColoursTriangle, FarCornerEndsAndStaysInTheImage) {
  const CVector2 fan = ColoursUV(0.3f, 0.3f), near = ColoursUV(0.6f, 0.6f);
  const CVector2 farCorners[] = {ColoursUV(1e9f, 0.6f), ColoursUV(0.6f, 3e38f), ColoursUV(-3e38f, 1e20f)};
  for (const CVector2& far : farCorners) {
    ColoursImage dst, src = ColoursFilled(255, 255, 255);
    TriMapColor(dst.data(), src.data(), 4, 4, fan, near, far, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu, 1);
    EXPECT_EQ(dst.at(1, 1)[3], 255) << far.u << ", " << far.v;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const unsigned char* p = dst.at(x, y);
        const bool marker = p[0] == kColoursMarker && p[1] == kColoursMarker && p[2] == kColoursMarker &&
                            p[3] == kColoursMarker;
        const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
        EXPECT_TRUE(marker || white) << far.u << ", " << far.v << " at (" << x << ", " << y << ")";
      }
  }
}

}  // namespace
