// Texture slots of the interface: creation flags and sizes from the render states,
// normal maps, sharing and queries, clipped updates, groups, containers, materials
// and the stage setters with their flushing.
#include <string.h>

#include <vector>

#include <gtest/gtest.h>

#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/builtin_effects.h"
#include "render/shaderhooks.h"
#include "render/texture.h"
#include "shader/vertexprogram.h"
#include "interface_fixture.h"

namespace {

class TextureSlotTest : public InterfaceTest {
 protected:

  // The recorded pixels of a slot's texture.
  const unsigned char* Pixels(int slot, int* w, int* h, bool* mip = nullptr) {
    bool m = false;
    const CTextureAPI* t = api->textureContainer->get(slot);
    const unsigned char* p = t ? DuzodTexturePixels(t->getApiID(), w, h, &m) : nullptr;
    if (mip) *mip = m;
    return p;
  }
  int AddPixels(int w, int h, unsigned char value = 9) {
    std::vector<unsigned char> rgba((size_t)w * h * 4, value);
    return api->AddTexture(w, h, (char*)rgba.data(), w, h, 0);
  }

};

TEST_F(TextureSlotTest, CreationFlagsFollowTheTextureStates) {
  struct Case {
    const char* name;
    int mipState, clampState, flags;
    bool mipmapped, clamped, alphaKept;
  } cases[] = {
      {"states off", 0, 0, 0, false, false, false},
      {"mip-map state on", 1, 0, 0, true, false, false},
      {"clamp state on", 0, 1, 0, false, true, false},
      {"caller's alpha and mip-map flags", 0, 0, 0x11, true, false, true},
      {"both states on", 1, 1, 0x1, true, true, true},
  };
  unsigned char rgba[2 * 2 * 4];
  memset(rgba, 7, sizeof rgba);
  for (const Case& c : cases) {
    api->add(88, c.mipState);
    api->add(89, c.clampState);
    api->CreateTexture(3, 2, 2, (char*)rgba, 2, 2, c.flags);
    int w = 0, h = 0;
    bool mip = false;
    const unsigned char* p = Pixels(3, &w, &h, &mip);
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(mip, c.mipmapped) << c.name;
    EXPECT_EQ(api->textureContainer->get(3)->clamp, c.clamped ? 1 : 0) << c.name;
    EXPECT_EQ(p[3], c.alphaKept ? 7 : 255) << c.name;
  }
}

TEST_F(TextureSlotTest, SidesAreClampedToTheLargestTextureSize) {
  unsigned char rgba[4 * 4 * 4];
  memset(rgba, 200, sizeof rgba);
  api->add(68, 8192);
  api->CreateTexture(1, 10000, 4, (char*)rgba, 4, 4, 0);
  EXPECT_EQ(api->GetWidthTexture(1), 8192);
  EXPECT_EQ(api->GetHeightTexture(1), 4);
  int w = 0, h = 0;
  ASSERT_NE(Pixels(1, &w, &h), nullptr);
  EXPECT_EQ(w, 8192) << "made from the same 4 x 4 pixels";

  api->add(68, 64);
  const int slot = api->AddTexture(100, (char*)rgba, 4, 0);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(api->GetWidthTexture(slot), 64);
  EXPECT_EQ(api->GetHeightTexture(slot), 64);
  api->CreateTexture(2, 16, (char*)rgba, 4, 0);
  EXPECT_EQ(api->GetWidthTexture(2), 16) << "smaller sides stay";
}

TEST_F(TextureSlotTest, NormalMapsFromHeightFields) {
  const unsigned char flat[16] = {90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90};
  const unsigned char field[4] = {10, 20, 40, 40};
  const unsigned char ramp[4] = {0, 255, 0, 255};
  const unsigned char column[2] = {0, 255};
  struct Case {
    const char* name;
    const unsigned char* heights;
    int w, h;
    float scale;
    std::vector<unsigned char> expected;  // first pixels, RGBA
  } cases[] = {
      {"equal heights are flat", flat, 4, 4, 1.0f, {128, 128, 255, 255, 128, 128, 255, 255}},
      {"rising to the right, wrapping", ramp, 2, 2, 1.0f, {217, 128, 217, 255, 38, 128, 217, 255}},
      {"rising downwards, wrapping", column, 1, 2, 1.0f, {128, 217, 217, 255, 128, 38, 217, 255}},
      {"scaled field",
       field,
       2,
       2,
       2.0f,
       {137, 157, 251, 255, 118, 147, 253, 255, 128, 98, 251, 255, 128, 108, 253, 255}},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> heights(c.heights, c.heights + c.w * c.h);  // exact size
    api->CreateBumpMap(6, (char*)heights.data(), c.w, c.h, c.scale);
    int w = 0, h = 0;
    const unsigned char* p = Pixels(6, &w, &h);
    ASSERT_NE(p, nullptr) << c.name;
    ASSERT_EQ(w, c.w);
    ASSERT_EQ(h, c.h);
    EXPECT_EQ(std::vector<unsigned char>(p, p + c.expected.size()), c.expected) << c.name;
  }
  std::vector<unsigned char> all(flat, flat + 16);
  api->CreateBumpMap(6, (char*)all.data(), 4, 0.5f);
  int w = 0, h = 0;
  const unsigned char* p = Pixels(6, &w, &h);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; i++) {
    const unsigned char pixel[4] = {128, 128, 255, 255};
    EXPECT_EQ(memcmp(p + 4 * i, pixel, 4), 0) << "pixel " << i;
  }
}

TEST_F(TextureSlotTest, AddedNormalMapsStoreTheThirdByteNegated) {
  const unsigned char ramp[4] = {0, 255, 0, 255};
  std::vector<unsigned char> heights(ramp, ramp + 4);
  const int slot = api->AddBumpMap((char*)heights.data(), 2, 1.0f);
  ASSERT_GE(slot, 0);
  int w = 0, h = 0;
  const unsigned char* p = Pixels(slot, &w, &h);
  ASSERT_NE(p, nullptr);
  const unsigned char expected[8] = {217, 128, 39, 255, 38, 128, 39, 255};
  EXPECT_EQ(memcmp(p, expected, 8), 0);

  // A 4 x 2 field: a square 4 x 4 texture, reading only the 8 heights given.
  std::vector<unsigned char> wide(8, 50);
  const int square = api->AddBumpMap((char*)wide.data(), 4, 2, 1.0f);
  ASSERT_GE(square, 0);
  EXPECT_EQ(api->GetWidthTexture(square), 4);
  EXPECT_EQ(api->GetHeightTexture(square), 4);
  p = Pixels(square, &w, &h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[2], 1) << "flat: 256 - 255";

  api->add(88, 1);
  int mip_slot = api->AddBumpMap((char*)wide.data(), 2, 1.0f);
  bool mip = false;
  ASSERT_NE(Pixels(mip_slot, &w, &h, &mip), nullptr);
  EXPECT_TRUE(mip) << "the texture states apply to normal maps too";
  EXPECT_EQ(api->AddBumpMap(nullptr, 4, 1.0f), -1);
  EXPECT_EQ(api->AddBumpMap((char*)wide.data(), 0, 4, 1.0f), -1);
}

TEST_F(TextureSlotTest, SharingQueriesAndDeletion) {
  const int a = AddPixels(8, 4);
  ASSERT_EQ(a, 0);
  void* dup = api->DuplicateTexture(9, a);
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(dup, api->textureContainer->get(9));
  EXPECT_EQ(api->textureContainer->get(9)->getApiID(), api->textureContainer->get(a)->getApiID());
  EXPECT_EQ(api->GetWidthTexture(9), 8);
  EXPECT_EQ(api->GetHeightTexture(9), 4);
  EXPECT_EQ(api->CloneTexture(a), 1) << "the lowest empty slot";
  EXPECT_EQ(api->CloneTexture(5), -1) << "an empty source";

  struct Case {
    int slot, active, width;
  } cases[] = {{-1, 0, 0}, {4096, 0, 0}, {-100000, 0, 0}, {2, 0, 0}, {a, 1, 8}, {9, 1, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(api->IsActiveTexture(c.slot), c.active) << c.slot;
    EXPECT_EQ(api->GetWidthTexture(c.slot), c.width) << c.slot;
  }

  DuzodClearLog();
  unsigned char rgba[4] = {0, 0, 0, 0};
  api->CreateTexture(4096, 1, 1, (char*)rgba, 1, 1, 0);
  api->CreateTexture(-2, 1, 1, (char*)rgba, 1, 1, 0);
  api->CreateBumpMap(TEXTURE_SLOTS, (char*)rgba, 1, 1, 1.0f);
  EXPECT_EQ(api->DuplicateTexture(5000, a), nullptr);
  EXPECT_EQ(api->DuplicateTexture(3, -1), nullptr);
  EXPECT_EQ(api->CloneTexture(-1), -1);
  api->FreeTexture(-3);
  api->FreeTexture(4096);
  EXPECT_EQ(DuzodLogCount(), 0) << "bad slots reach nothing";

  api->FreeTexture(9);
  EXPECT_EQ(api->IsActiveTexture(9), 0);
  EXPECT_EQ(api->IsActiveTexture(a), 1) << "the copy goes, the texture stays";
  EXPECT_EQ(DuzodCountCalls("MTLFreeTexture"), 0);
  api->FreeTexture(a);
  EXPECT_EQ(DuzodCountApplied("MTLFreeTexture"), 1);
}

TEST_F(TextureSlotTest, UpdatesAreClippedToTheTextureAndTheGivenTexels) {
  const int slot = AddPixels(4, 4, 0);
  ASSERT_GE(slot, 0);
  // 3 x 2 RGB at (2, 3): only (2, 3) and (3, 3) lie inside. Exactly 18 bytes.
  std::vector<unsigned char> rgb = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 52, 60, 61, 62};
  api->ModifyTextureFromMem_RGB(slot, 2, 3, 3, 2, (char*)rgb.data());
  // 2 x 2 RGBA at (-1, -1): only its last texel lands, on (0, 0). Exactly 16 bytes.
  std::vector<unsigned char> rgba = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 5, 6, 7};
  api->ModifyTextureFromMem4_RGB(slot, -1, -1, 2, 2, (char*)rgba.data());
  int w = 0, h = 0;
  const unsigned char* p = Pixels(slot, &w, &h);
  ASSERT_NE(p, nullptr);
  struct Case {
    int x, y;
    unsigned char pixel[4];
  } cases[] = {{2, 3, {10, 11, 12, 255}}, {3, 3, {20, 21, 22, 255}}, {1, 3, {0, 0, 0, 255}},
               {0, 0, {4, 5, 6, 7}},      {1, 0, {0, 0, 0, 255}},    {0, 1, {0, 0, 0, 255}}};
  for (const Case& c : cases) EXPECT_EQ(memcmp(p + (c.y * 4 + c.x) * 4, c.pixel, 4), 0) << c.x << "," << c.y;

  DuzodClearLog();
  api->ModifyTextureFromMem_RGB(slot, 4, 0, 1, 1, (char*)rgb.data());
  api->ModifyTextureFromMem_RGB(slot, 0, 0, 1, 1, nullptr);
  api->ModifyTextureFromMem4_RGB(-1, 0, 0, 1, 1, (char*)rgba.data());
  api->ModifyTextureFromMem4_RGB(slot, 0, 0, -2, 1, (char*)rgba.data());
  EXPECT_EQ(DuzodCountApplied("MTLUpdateTexture"), 0) << "nothing inside, or nothing given";
}

TEST_F(TextureSlotTest, FreeAllTexturesDeletesTheCurrentGroupOnly) {
  const int plain = AddPixels(1, 1);
  api->SetTextureGroup("ICONS");
  const int icon1 = AddPixels(1, 1), icon2 = AddPixels(1, 1);
  api->SetTextureGroup("OTHER");
  const int other = AddPixels(1, 1);
  char icons[] = "ICONS";  // another pointer, the same text
  api->SetTextureGroup(icons);
  EXPECT_EQ(api->GetTextureGroup(), icons);
  api->FreeAllTextures();
  EXPECT_EQ(api->IsActiveTexture(icon1), 0);
  EXPECT_EQ(api->IsActiveTexture(icon2), 0);
  EXPECT_EQ(api->IsActiveTexture(other), 1);
  EXPECT_EQ(api->IsActiveTexture(plain), 1);
  api->SetTextureGroup(nullptr);
  api->FreeAllTextures();
  EXPECT_EQ(api->IsActiveTexture(other), 0);
  EXPECT_EQ(api->IsActiveTexture(plain), 0);
}

TEST_F(TextureSlotTest, MaterialsAreMadeOnceAndSharedByCopies) {
  const int a = AddPixels(2, 2);
  EXPECT_EQ(api->Material(5), nullptr) << "empty slot";
  EXPECT_EQ(api->Material(-1), nullptr);
  EXPECT_EQ(api->Material(4096), nullptr);
  CMaterial* m = api->Material(a);
  ASSERT_NE(m, nullptr);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(m->ambient[i], 1.0f);
    EXPECT_EQ(m->diffuse[i], 1.0f);
    EXPECT_EQ(m->specular[i], 1.0f);
  }
  EXPECT_EQ(m->power, 20);
  EXPECT_EQ(api->Material(a), m) << "made on the first request only";

  // A copy made before its source had a material takes the source's.
  const int b = AddPixels(2, 2);
  const int copy = api->CloneTexture(b);
  CMaterial* shared = api->Material(copy);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(api->Material(b), shared);
  api->FreeTexture(b);
  EXPECT_EQ(api->Material(copy), nullptr) << "the source and its material are gone";

  // Material reads the first draw-time container.
  CTextureAPIContainer other;
  other.init(api);
  api->drawTextures[0] = &other;
  EXPECT_EQ(api->Material(a), nullptr);
  api->drawTextures[0] = api->ownTextures;
}

class VideoTextureSlotTest : public TextureSlotTest {
 protected:
  void SetUp() override {
    TextureSlotTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(640, 480, 0), 1);
  }
};

TEST_F(VideoTextureSlotTest, SettingAContainerFlushesAndBindsIt) {
  struct Case {
    const char* name;
    void (*set)(C3DAPI*, CTextureAPIContainer*);
    CTextureAPIContainer** (*fields)(C3DAPI*, int);  // 0 the current container, 1 to 3 the draw-time ones
  } cases[] = {
      {"textures", [](C3DAPI* a, CTextureAPIContainer* c) { a->SetTextureContainer(c); },
       [](C3DAPI* a, int i) { return i ? &a->drawTextures[i - 1] : &a->textureContainer; }},
      {"light maps", [](C3DAPI* a, CTextureAPIContainer* c) { a->SetLightmapContainer(c); },
       [](C3DAPI* a, int i) { return i ? &a->drawLightmaps[i - 1] : &a->lightmapContainer; }},
  };
  for (const Case& c : cases) {
    CTextureAPIContainer mine;
    mine.setGroup("OLD");
    CTextureAPIContainer* own = *c.fields(api, 0);
    api->quadCount = 1;
    c.set(api, &mine);
    EXPECT_EQ(api->quadCount, 0) << c.name << ": pending quads drawn first";
    for (int i = 0; i < 4; i++) EXPECT_EQ(*c.fields(api, i), &mine) << c.name << " " << i;
    EXPECT_EQ(mine.api, api) << c.name;
    EXPECT_EQ(mine.getGroup(), nullptr) << c.name << ": the group is cleared";
    c.set(api, nullptr);
    EXPECT_EQ(*c.fields(api, 0), &mine) << c.name << ": null is refused";
    c.set(api, own);
  }
  CTextureAPIContainer mine;
  api->SetTextureContainer(&mine);
  const int slot = AddPixels(1, 1);
  EXPECT_TRUE(mine.is(slot)) << "slots now live in the new container";
  api->SetTextureContainer(api->ownTextures);
  EXPECT_FALSE(api->ownTextures->is(slot));
}

TEST_F(VideoTextureSlotTest, StagesFlushOnlyOnAChange) {
  struct Case {
    const char* name;
    void (*set)(C3DAPI*, int);
    int stage;
    bool clearsLightmap, clearsLightmap2, drawsLines;
  } cases[] = {
      {"SetTexture", [](C3DAPI* a, int s) { a->SetTexture(s); }, 0, true, false, true},
      {"SetTexture2", [](C3DAPI* a, int s) { a->SetTexture2(s); }, 1, false, true, false},
      {"SetTexture3", [](C3DAPI* a, int s) { a->SetTexture3(s); }, 2, false, false, false},
      {"SetTexture4", [](C3DAPI* a, int s) { a->SetTexture4(s); }, 3, false, false, false},
      {"SetTexture5", [](C3DAPI* a, int s) { a->SetTexture5(s); }, 4, false, false, false},
      {"SetTexture6", [](C3DAPI* a, int s) { a->SetTexture6(s); }, 5, false, false, false},
      {"SetTexture7", [](C3DAPI* a, int s) { a->SetTexture7(s); }, 6, false, false, false},
      {"SetTexture8", [](C3DAPI* a, int s) { a->SetTexture8(s); }, 7, false, false, false},
      {"stage 0 by number", [](C3DAPI* a, int s) { a->SetTexture(0, s); }, 0, false, false, false},
      {"stage 7 by number", [](C3DAPI* a, int s) { a->SetTexture(7, s); }, 7, false, false, false},
  };
  for (const Case& c : cases) {
    api->textures[c.stage] = RENDER_NO_TEXTURE;
    api->quadCount = 1;
    api->quadLightmap = 3;
    api->quadLightmap2 = 4;
    c.set(api, 5);
    EXPECT_EQ(api->textures[c.stage], 5) << c.name;
    EXPECT_EQ(api->quadCount, 0) << c.name << ": a change draws the pending quads";

    api->quadCount = 1;
    api->quadLightmap = 3;
    api->lines2DCount = 2;
    c.set(api, 5);
    EXPECT_EQ(api->quadCount, 1) << c.name << ": the same slot draws nothing";
    EXPECT_EQ(api->lines2DCount, c.drawsLines ? 0 : 2) << c.name;
    EXPECT_EQ(api->quadLightmap, c.clearsLightmap ? RENDER_UNSET : 3) << c.name;
    EXPECT_EQ(api->quadLightmap2, c.clearsLightmap2 ? RENDER_UNSET : 4) << c.name;
    api->quadCount = 0;
    api->lines2DCount = 0;
  }
}

TEST_F(VideoTextureSlotTest, StageValuesOutOfRangeAreIgnored) {
  struct Case {
    int stage, slot, expected;
    const char* name;
  } cases[] = {
      {0, -1, -1, "off-screen surface 0"},
      {0, -24, -24, "off-screen surface 23"},
      {0, -25, 6, "no surface 24"},
      {0, 4096, 6, "past the slots"},
      {0, RENDER_NO_TEXTURE, RENDER_NO_TEXTURE, "no texture"},
      {1, 4095, 4095, "the last slot"},
  };
  for (const Case& c : cases) {
    api->textures[c.stage] = 6;
    api->SetTexture(c.stage, c.slot);
    EXPECT_EQ(api->textures[c.stage], c.expected) << c.name;
  }
  api->quadLightmap = 3;
  api->SetTexture(-25);
  EXPECT_EQ(api->quadLightmap, 3) << "an ignored value changes nothing else";
  int before[8];
  memcpy(before, api->textures, sizeof before);
  api->SetTexture(8, 1);
  api->SetTexture(-1, 1);
  EXPECT_EQ(memcmp(before, api->textures, sizeof before), 0) << "no stage 8 or -1";
}

}  // namespace
