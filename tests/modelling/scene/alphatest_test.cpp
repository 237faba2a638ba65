// Alpha tests of the editor scene's texture slots under a face's mapping, and
// the face marks that follow from them.
#include "modelling/scene/alphatest.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/qel.h"
#include "scene_tables.h"

namespace alphatest_test {

class AlphaSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override { EmptyScene(); }
  void TearDown() override { EmptyScene(); }
  // A w x h texture in slot s whose texel (x, y) has alpha a(x, y).
  static void Texture(int s, int w, int h, const std::function<int(int, int)>& a) {
    TextureSlot& t = Scene.Textures[s];
    t.Pixels = (unsigned char*)calloc((size_t)w * h * 4, 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t.Pixels[(y * w + x) * 4 + 3] = (unsigned char)a(x, y);
    t.Width = w, t.Height = h, t.Present = 1;
  }
};

TEST_F(AlphaSlotsTest, HalfTransparentTexture) {
  Texture(0, 32, 32, [](int x, int) { return x < 16 ? 0 : 255; });
  CVector2 a{0.1f, 0.1f}, b{0.9f, 0.1f}, c{0.1f, 0.9f};
  EXPECT_TRUE(AlphaTest(0, a, b, c));
  EXPECT_FALSE(AlphaFullTest(0, a, b, c));
  CVector2 l0{0.1f, 0.1f}, l1{0.4f, 0.1f}, l2{0.1f, 0.4f};
  EXPECT_TRUE(AlphaFullTest(0, l0, l1, l2));
  CVector2 r0{0.6f, 0.1f}, r1{0.9f, 0.1f}, r2{0.6f, 0.4f};
  EXPECT_FALSE(AlphaTest(0, r0, r1, r2));
  EXPECT_FALSE(AlphaFullTest(0, r0, r1, r2));
}

// The 32 x 32 triangle (8, 4), (18, 14), (8, 24) covers 100 texels: rows 4 + k,
// columns 8 .. 8 + w - 1, w = k below row 14 and 20 - k from it on. The first
// `clear` of them in row order have alpha 0, the rest 255; every texel
// outside the triangle has alpha 255.
void HundredTexels(int slot, int clear) {
  Scene.Textures[slot].Present = 0;
  free(Scene.Textures[slot].Pixels);
  int made = 0;
  TextureSlot& t = Scene.Textures[slot];
  t.Pixels = (unsigned char*)calloc(32 * 32 * 4, 1);
  for (int i = 0; i < 32 * 32; ++i) t.Pixels[4 * i + 3] = 255;
  for (int y = 4; y < 24; ++y) {
    const int k = y - 4, w = k < 10 ? k : 20 - k;
    for (int x = 8; x < 8 + w; ++x)
      if (made < clear) t.Pixels[4 * (32 * y + x) + 3] = 0, ++made;
  }
  t.Width = t.Height = 32, t.Present = 1;
}

TEST_F(AlphaSlotsTest, ThresholdFormCountsMoreThanTheShare) {
  CVector2 a{0.25f, 0.125f}, b{0.5625f, 0.4375f}, c{0.25f, 0.75f};
  const struct {
    int clear;
    float threshold;
    bool result;
  } cases[] = {{40, 0.3f, true}, {40, 0.6f, false}, {40, 0.9f, false}, {30, 0.3f, false},
               {31, 0.3f, true}, {0, 0.0f, false},  {1, 0.0f, true}};
  for (const auto& k : cases) {
    HundredTexels(3, k.clear);
    EXPECT_EQ(AlphaTest(3, a, b, c, k.threshold), k.result) << k.clear << " at " << k.threshold;
    EXPECT_EQ(AlphaTest(3, c, a, b, k.threshold), k.result) << k.clear << " at " << k.threshold;
  }
}

TEST_F(AlphaSlotsTest, AbsentSlotsGiveFalseTrueFalse) {
  Scene.Textures[2].Present = 1;  // no pixels
  Texture(4, 0, 4, [](int, int) { return 0; });
  CVector2 a{0.1f, 0.1f}, b{0.9f, 0.1f}, c{0.1f, 0.9f};
  for (int slot : {-1, 1, 2, 4, 448, 30000}) {
    EXPECT_FALSE(AlphaTest(slot, a, b, c)) << slot;
    EXPECT_TRUE(AlphaFullTest(slot, a, b, c)) << slot;
    EXPECT_FALSE(AlphaTest(slot, a, b, c, 0.5f)) << slot;
  }
  Scene.Textures[2].Present = 0;
}

// A strip whose faces all map the large triangle (0.1, 0.1), (0.9, 0.1),
// (0.1, 0.9) onto their texture slots.
struct AlphaStrip : Obj {
  explicit AlphaStrip(const std::vector<short>& slots) {
    const int n = (int)slots.size();
    Init(n + 2, n);
    const CVector2 corners[3] = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.1f, 0.9f}};
    for (int v = 0; v < n + 2; ++v)
      Vertices[v].Stok.Init((float)v, 0, (float)(v % 2)), Vertices[v].Map = corners[v % 3];
    for (int f = 0; f < n; ++f)
      Faces[f].Init(f, f + 1, f + 2), Faces[f].nT = slots[f], Faces[f].tag2 = 1, Faces[f].tag = 9;
  }
};

std::vector<int> Marks(const CObject3D& o, bool tag2) {
  std::vector<int> out;
  for (int f = 0; f < o.nFaces; ++f) out.push_back(tag2 ? o.Faces[f].tag2 : o.Faces[f].tag);
  return out;
}

TEST_F(AlphaSlotsTest, FaceMarksOfTheCommands) {
  // Slot 1: a quarter of its texels clear, slot 2 all opaque, slot 3 all clear.
  Texture(1, 8, 8, [](int x, int y) { return x < 4 && y < 4 ? 0 : 255; });
  Texture(2, 8, 8, [](int, int) { return 255; });
  Texture(3, 8, 8, [](int, int) { return 0; });
  AlphaStrip o({1, 2, 3, 7, -1});
  o.Modified = 0;
  ASSERT_TRUE(TagFacesAlpha(&o, 0.0f));
  EXPECT_EQ(Marks(o, true), (std::vector<int>{1, 0, 1, 0, 0}));
  EXPECT_EQ(o.Modified, 1);
  ASSERT_TRUE(TagFacesAlpha(&o, AlphaTagThreshold(true, false)));  // 0.9
  EXPECT_EQ(Marks(o, true), (std::vector<int>{0, 0, 1, 0, 0}));
  ASSERT_TRUE(TagFacesFullAlpha(&o));
  EXPECT_EQ(Marks(o, false), (std::vector<int>{0, 0, 1, 1, 1}));
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag2 = 1;
  ASSERT_TRUE(UntagFacesWithoutAlpha(&o));
  EXPECT_EQ(Marks(o, true), (std::vector<int>{1, 0, 1, 0, 0}));
  // A corner outside the vertex array: nothing changes.
  o.Faces[4].v2 = 99;
  EXPECT_FALSE(TagFacesAlpha(&o, 0.0f));
  EXPECT_FALSE(TagFacesFullAlpha(&o));
  EXPECT_FALSE(UntagFacesWithoutAlpha(&o));
  EXPECT_EQ(Marks(o, true), (std::vector<int>{1, 0, 1, 0, 0}));
  EXPECT_FALSE(TagFacesAlpha(nullptr, 0.0f));
}

TEST(AlphaTagThreshold, ModifierKeys) {
  EXPECT_EQ(AlphaTagThreshold(false, false), 0.0f);
  EXPECT_EQ(AlphaTagThreshold(true, true), 0.3f);
  EXPECT_EQ(AlphaTagThreshold(true, false), 0.9f);
  EXPECT_EQ(AlphaTagThreshold(false, true), 0.6f);
}

}  // namespace alphatest_test
