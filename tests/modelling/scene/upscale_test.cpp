// Doubling the scene's texture and bump slots, one slot at a time and in
// batches, by the edge-adaptive upscaler or, with Shift, the plain ones.
#include "modelling/scene/upscale.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "modelling/hooks.h"
#include "modelling/texture/fsr.h"
#include "modelling/texture/upscale.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene_tables.h"

namespace slotupscale_cases {

std::vector<std::pair<int, bool>> reloads;
void RecordReload(int slot, bool withBump) { reloads.push_back({slot, withBump}); }
bool ShiftDown() { return true; }

std::vector<unsigned char> Take(unsigned char* p, size_t n) {
  std::vector<unsigned char> v;
  if (p) v.assign(p, p + n);
  free(p);
  return v;
}

class SlotUpscaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    UpscalePlainHook = nullptr;
    reloads.clear();
  }
  void TearDown() override {
    ClearSlots();
    EmptyScene();
    UpscalePlainHook = nullptr;
  }
  // Every texture, bump map and undo copy released and emptied.
  static void ClearSlots() {
    FreeTextureSlots();
    Scene.FreeBackupTextures();
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      TextureSlot& b = Scene.BumpMaps[s];
      free(b.Pixels);
      free(b.NormalMap);
      b = TextureSlot{};
    }
  }
  static void Bump(int s, int w, int h) {
    TextureSlot& b = Scene.BumpMaps[s];
    b = TextureSlot{};
    b.Pixels = (unsigned char*)malloc((size_t)w * h);
    for (int i = 0; i < w * h; ++i) b.Pixels[i] = (unsigned char)(i * 37 % 251);
    b.Width = w, b.Height = h, b.Present = 1;
  }
  static std::vector<unsigned char> Pixels(const TextureSlot& t, int bpp) {
    return std::vector<unsigned char>(t.Pixels, t.Pixels + (size_t)t.Width * t.Height * bpp);
  }
};

TEST_F(SlotUpscaleTest, SingleSlotsDoubleWithinTheirLimit) {
  struct Row {
    int w, h, limit;  // limit 0: the one-argument form (512)
    bool doubled;
  } rows[] = {{512, 256, 512, true}, {512, 256, 256, false}, {512, 4, 0, true}, {513, 4, 0, false},
              {4, 513, 0, false},    {8, 8, 8, true},        {9, 8, 8, false}};
  for (const Row& r : rows) {
    PatternTexture(3, r.w, r.h, 200);
    const std::vector<unsigned char> before = Pixels(Scene.Textures[3], 4);
    const bool done = r.limit ? UpscaleResolutionSingleTexture(3, r.limit) : UpscaleResolutionSingleTexture(3);
    const std::string name = std::to_string(r.w) + "x" + std::to_string(r.h) + " limit " + std::to_string(r.limit);
    EXPECT_EQ(done, r.doubled) << name;
    const TextureSlot& t = Scene.Textures[3];
    if (r.doubled) {
      EXPECT_EQ(t.Width, 2 * r.w) << name;
      EXPECT_EQ(t.Height, 2 * r.h) << name;
      EXPECT_EQ(Pixels(t, 4), Take(FSRUpscaleRGBA2x(before.data(), r.w, r.h), before.size() * 4)) << name;
    } else {
      EXPECT_EQ(t.Width, r.w) << name;
      EXPECT_EQ(Pixels(t, 4), before) << name;
    }
    FreeTextureSlots();
  }
  // Nothing to double: an empty slot, slots outside the table.
  EXPECT_FALSE(UpscaleResolutionSingleTexture(5, 4096));
  EXPECT_FALSE(UpscaleResolutionSingleTexture(-1, 4096));
  EXPECT_FALSE(UpscaleResolutionSingleTexture(SCENE_SLOTS, 4096));
  EXPECT_FALSE(UpscaleResolutionSingleBump(5, 4096));
  EXPECT_FALSE(UpscaleResolutionSingleBump(SCENE_SLOTS));
}

TEST_F(SlotUpscaleTest, DoublingABumpDropsItsPendingNormalMap) {
  Bump(2, 6, 5);
  TextureSlot& b = Scene.BumpMaps[2];
  b.NormalMap = (unsigned char*)malloc(6 * 5 * 4);
  const std::vector<unsigned char> before = Pixels(b, 1);
  ASSERT_TRUE(UpscaleResolutionSingleBump(2, 4096));
  EXPECT_EQ(b.NormalMap, nullptr);
  EXPECT_EQ(b.Width, 12);
  EXPECT_EQ(b.Height, 10);
  EXPECT_EQ(Pixels(b, 1), Take(FSRUpscaleBUMP2x(before.data(), 6, 5), 120));
  // A refused bump keeps its normal map.
  Bump(4, 600, 2);
  Scene.BumpMaps[4].NormalMap = (unsigned char*)malloc(600 * 2 * 4);
  EXPECT_FALSE(UpscaleResolutionSingleBump(4));
  EXPECT_NE(Scene.BumpMaps[4].NormalMap, nullptr);
}

TEST_F(SlotUpscaleTest, ShiftTakesThePlainUpscalers) {
  UpscalePlainHook = ShiftDown;
  PatternTexture(0, 6, 4, 255);
  Bump(0, 5, 3);
  PatternTexture(1, 3, 3, 100);
  const std::vector<unsigned char> t0 = Pixels(Scene.Textures[0], 4), b0 = Pixels(Scene.BumpMaps[0], 1);
  const std::vector<unsigned char> t1 = Pixels(Scene.Textures[1], 4);
  srand(73);
  ASSERT_EQ(UpscaleResolutionSlots(UPSCALE_TEXTURES_AND_BUMPS, 256, RecordReload), 2);
  // The same calls in the same order from the same seed.
  srand(73);
  const std::vector<unsigned char> e0 = Take(UpscaleTextureX2(t0.data(), 6, 4), 6 * 4 * 16);
  const std::vector<unsigned char> eb = Take(UpscaleBumpX2(b0.data(), 5, 3), 5 * 3 * 4);
  const std::vector<unsigned char> e1 = Take(UpscaleTextureX2(t1.data(), 3, 3), 3 * 3 * 16);
  EXPECT_EQ(Pixels(Scene.Textures[0], 4), e0);
  EXPECT_EQ(Pixels(Scene.BumpMaps[0], 1), eb);
  EXPECT_EQ(Pixels(Scene.Textures[1], 4), e1);
}

TEST_F(SlotUpscaleTest, BatchesVisitEverySlotWithinTheirLimit) {
  struct Row {
    UpscaleBatch batch;
    int limit;
    int count;
    std::vector<std::pair<int, bool>> reloaded;
    int width7, bump7, bump9, width11;
  } rows[] = {
      // Slot 7: a 512 x 256 texture with a 16 x 16 bump map; slot 9 a bump map
      // alone; slot 11 a 64 x 64 texture.
      {UPSCALE_TEXTURES, 256, 1, {{11, false}}, 512, 16, 16, 128},
      {UPSCALE_TEXTURES, 512, 2, {{7, false}, {11, false}}, 1024, 16, 16, 128},
      {UPSCALE_BUMPS, 256, 2, {{7, true}, {9, true}}, 512, 32, 32, 64},
      // The texture of slot 7 is too large: its small bump map stays as it is.
      {UPSCALE_TEXTURES_AND_BUMPS, 256, 1, {{11, true}}, 512, 16, 16, 128},
      {UPSCALE_TEXTURES_AND_BUMPS, 512, 2, {{7, true}, {11, true}}, 1024, 32, 16, 128},
  };
  for (const Row& r : rows) {
    PatternTexture(7, 512, 256, 255);
    Bump(7, 16, 16);
    Bump(9, 16, 16);
    PatternTexture(11, 64, 64, 255);
    reloads.clear();
    const int waits = ModellingWaitCalls;
    EXPECT_EQ(UpscaleResolutionSlots(r.batch, r.limit, RecordReload), r.count);
    EXPECT_EQ(reloads, r.reloaded);
    EXPECT_EQ(Scene.Textures[7].Width, r.width7);
    EXPECT_EQ(Scene.BumpMaps[7].Width, r.bump7);
    EXPECT_EQ(Scene.BumpMaps[9].Width, r.bump9);
    EXPECT_EQ(Scene.Textures[11].Width, r.width11);
    EXPECT_EQ(ModellingWaitCalls, waits + 1);
    EXPECT_FLOAT_EQ(ModellingProgressValue, 447 * 0.002232143f);
    ClearSlots();
  }
}

TEST_F(SlotUpscaleTest, SlotCommandsKeepAnUndoCopyAndNeedWhatTheyDouble) {
  struct Row {
    UpscaleBatch what;
    bool texture, bump;
    bool ran;
    int width, bumpWidth;  // afterwards (texture 4 x 4, bump map 6 x 6 before)
    bool withBump;
  } rows[] = {
      {UPSCALE_TEXTURES, true, true, true, 8, 6, false},
      {UPSCALE_TEXTURES, false, true, false, 0, 6, false},
      {UPSCALE_BUMPS, true, true, true, 4, 12, true},
      {UPSCALE_BUMPS, true, false, false, 4, 0, false},
      {UPSCALE_TEXTURES_AND_BUMPS, true, true, true, 8, 12, true},
      {UPSCALE_TEXTURES_AND_BUMPS, false, true, true, 0, 12, true},
      {UPSCALE_TEXTURES_AND_BUMPS, false, false, false, 0, 0, false},
  };
  for (const Row& r : rows) {
    if (r.texture) PatternTexture(20, 4, 4, 255);
    if (r.bump) Bump(20, 6, 6);
    reloads.clear();
    EXPECT_EQ(UpscaleSlotCommand(20, r.what, RecordReload), r.ran);
    EXPECT_EQ(Scene.Textures[20].Width, r.width);
    EXPECT_EQ(Scene.BumpMaps[20].Width, r.bumpWidth);
    if (r.ran) {
      EXPECT_EQ(reloads, (std::vector<std::pair<int, bool>>{{20, r.withBump}}));
      // The undo copy holds the slot as it was.
      EXPECT_EQ(Scene.BackupTextures[20].Width, r.texture ? 4 : 0);
      EXPECT_EQ(Scene.BackupBumpMaps[20].Width, r.bump ? 6 : 0);
    } else {
      EXPECT_TRUE(reloads.empty());
    }
    ClearSlots();
  }
  EXPECT_FALSE(UpscaleSlotCommand(-1, UPSCALE_TEXTURES, RecordReload));
  EXPECT_FALSE(UpscaleSlotCommand(SCENE_SLOTS, UPSCALE_BUMPS, RecordReload));
}

}  // namespace slotupscale_cases
