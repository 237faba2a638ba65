// The samplers and texel writers on the scene's texture slots.
#include "modelling/scene/slotsampling.h"

#include <gtest/gtest.h>

#include "mesh_helpers.h"
#include "scene_tables.h"

namespace slotsampling_test {

TEST(SlotSampling, ReadsAndWritesTheFacesSlot) {
  FreeTextureSlots();
  PatternTexture(5, 256, 256, 255);  // texel (x, y) is (x, y, 5)
  Obj o;
  Build(o, {{0, 0, 1}, {2, 0, 1}, {0, 2, 1}}, {{0, 1, 2}});
  for (int i = 0; i < 3; ++i) o.Vertices[i].Calc = o.Vertices[i].Stok;
  o.Vertices[0].Map.Init(-0.25f, 0.5f);
  o.Faces[0].nT = 5;
  const CVector c0 = o.Vertices[0].Calc;
  EXPECT_EQ(FaceColorie(&o, 0, c0), (192 << 16) | (128 << 8) | 5);
  int r = 0, g = 0, b = 0;
  FaceColorieStok(&o, 0, c0, r, g, b);
  EXPECT_EQ(r, 192);
  EXPECT_EQ(g, 128);
  EXPECT_EQ(b, 5);
  // Empty slots and slots outside the table sample white and take no writes.
  for (short nT : {6, -1, 448, 30000}) {
    o.Faces[0].nT = nT;
    EXPECT_EQ(FaceColorie(&o, 0, c0), 0xFFFFFF) << nT;
  }
  CRGBA c;
  c.Init(1.0f, 0.0f, 1.0f);
  CVector2 m;
  m.Init(-0.5f, 0.0f);
  SetTex(5, c, m);
  const unsigned char* px = Scene.Textures[5].Pixels + 4 * 128;
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[2], 255);
  EXPECT_EQ(px[3], 255);
  SetTex(6, c, m);
  SetTex(-3, c, m);
  UCVector2 um{0.5f, 0.5f};
  SetTex(SCENE_SLOTS, c, um);
  TexturePixels table[450];
  EXPECT_EQ(SceneTexturePixels(&Scene, table, 450), 450);
  EXPECT_EQ(table[5].Pixels, Scene.Textures[5].Pixels);
  EXPECT_EQ(table[6].Pixels, nullptr);
  EXPECT_EQ(table[449].Width, 0);
  Scene.Textures[5].Present = 0;  // pixels kept but no image: empty
  EXPECT_EQ(SlotPixels(&Scene, 5).Pixels, nullptr);
  FreeTextureSlots();
}

}  // namespace slotsampling_test
