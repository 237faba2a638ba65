// Texture slot edits on the scene's tables: the clipboard, tiling, compaction
// and duplicates through the frame's texture update, dark-texel completion,
// and the shrinks, halvings and repeats of slots.
#include "modelling/scene/slotedits.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/hooks.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene_tables.h"
#include "scriptapi/script_textures.h"

namespace slotedits_cases {

class SlotEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    SceneSlotsBind(&Scene);
    OP_TEXTURES = -1;
    TOGGLE_ADDED = 0;
    CopyTexture(0);  // an empty slot: the clipboard holds nothing
  }
  void TearDown() override {
    EmptyScene();
    SceneSlotsBind(nullptr);
    PendingTextureOperationHook = nullptr;
    OP_TEXTURES = -1;
    TOGGLE_ADDED = 0;
  }
  // Slot s holds a w x h texture, every texel (r, g, b, a).
  static void Texture(int s, int w, int h, unsigned char r = 10, unsigned char g = 20, unsigned char b = 30,
                      unsigned char a = 255) {
    TextureSlot& t = Scene.Textures[s];
    t.Pixels = (unsigned char*)malloc((size_t)w * h * 4);
    for (int i = 0; i < w * h; ++i) t.Pixels[4 * i] = r, t.Pixels[4 * i + 1] = g, t.Pixels[4 * i + 2] = b,
                                   t.Pixels[4 * i + 3] = a;
    t.Width = w, t.Height = h, t.Present = 1;
  }
  static void Bump(int s, int w, int h, unsigned char v) {
    TextureSlot& b = Scene.BumpMaps[s];
    b.Pixels = (unsigned char*)malloc((size_t)w * h);
    memset(b.Pixels, v, (size_t)w * h);
    b.Width = w, b.Height = h, b.Present = 1;
  }
  // An object of n faces on the given texture indices, appended to its table.
  static CObject3D* Object(const std::vector<short>& nt, bool added) {
    CObject3D* o = new CObject3D;
    o->Init(3, (int)nt.size());
    for (size_t i = 0; i < nt.size(); ++i) {
      o->Faces[i].Init(0, 1, 2);
      o->Faces[i].nT = nt[i];
      o->Faces[i].nT2 = nt[i];
    }
    o->Modified = 0;
    if (added)
      AddAdded(o);
    else
      AddWorld(o);
    return o;
  }
};

TEST_F(SlotEditsTest, PasteWithoutBumpLeavesTheTargetWithout) {
  Texture(1, 2, 2, 1, 2, 3, 4);
  Texture(6, 4, 4);
  Bump(6, 4, 4, 9);
  Scene.Textures[6].HasAlpha = 1;
  Scene.Textures[6].Opacity = 40;
  CopyTexture(1);
  ASSERT_EQ(PasteTexture(6), 6);
  const TextureSlot& t = Scene.Textures[6];
  EXPECT_EQ(t.Width, 2);
  EXPECT_EQ(memcmp(t.Pixels, Scene.Textures[1].Pixels, 16), 0);
  EXPECT_NE(t.Pixels, Scene.Textures[1].Pixels) << "a copy";
  EXPECT_EQ(t.Opacity, 100);
  EXPECT_EQ(t.HasAlpha, 1) << "the alpha flag keeps its value";
  EXPECT_EQ(Scene.BumpMaps[6].Present, 0);
  EXPECT_EQ(Scene.BumpMaps[6].Pixels, nullptr);
}

TEST_F(SlotEditsTest, PasteIntoTheFirstFreeSlotOrNowhere) {
  EXPECT_EQ(PasteTexture(-1), -1) << "nothing copied yet";
  for (int s = 0; s < 5; ++s) Texture(s, 1, 1);
  Bump(2, 2, 1, 7);
  CopyTexture(2);
  ASSERT_EQ(PasteTexture(-1), 5);
  EXPECT_EQ(Scene.BumpMaps[5].Present, 1);
  EXPECT_EQ(Scene.BumpMaps[5].Width, 2);
  EXPECT_EQ(Scene.BumpMaps[5].Pixels[1], 7);
  EXPECT_EQ(PasteTexture(SCENE_SLOTS), -1);
  EXPECT_EQ(PasteTextureAlpha(SCENE_SLOTS), -1);
  for (int s = 6; s < SCENE_SLOTS; ++s) Scene.Textures[s].Present = 1;
  EXPECT_EQ(PasteTexture(-1), -1) << "a full table";
  for (int s = 6; s < SCENE_SLOTS; ++s) Scene.Textures[s].Present = 0;
  CopyTexture(100);  // an empty slot empties the clipboard
  EXPECT_EQ(PasteTexture(3), -1);
  EXPECT_EQ(Scene.Textures[3].Present, 1) << "nothing changed";
}

TEST_F(SlotEditsTest, PasteAlphaTakesTheClipboardBrightness) {
  struct Row {
    unsigned char r, g, b, alpha;
  } rows[] = {{255, 255, 255, 255}, {255, 0, 0, 76}, {0, 255, 0, 153}, {0, 0, 255, 25}};
  Texture(3, 4, 2, 50, 60, 70, 1);
  Scene.Textures[3].HasAlpha = 0;
  for (const Row& r : rows) {
    Texture(0, 2, 2, r.r, r.g, r.b);
    CopyTexture(0);
    free(Scene.Textures[0].Pixels);
    Scene.Textures[0] = TextureSlot{};
    ASSERT_EQ(PasteTextureAlpha(3), 3);
    const TextureSlot& t = Scene.Textures[3];
    for (int i = 0; i < 8; ++i) {
      ASSERT_EQ(t.Pixels[4 * i + 3], r.alpha);
      ASSERT_EQ(t.Pixels[4 * i], 50);
    }
    EXPECT_EQ(t.HasAlpha, 0) << "flag unchanged";
  }
}

TEST_F(SlotEditsTest, RaccordTilesTheTextureAndItsBump) {
  Texture(2, 64, 32);
  Bump(2, 64, 32, 0);
  TextureSlot& t = Scene.Textures[2];
  TextureSlot& b = Scene.BumpMaps[2];
  for (int x = 0; x < 64; ++x) t.Pixels[(31 * 64 + x) * 4] = 200, b.Pixels[31 * 64 + x] = 90;
  RaccordTexture(2);
  EXPECT_EQ(t.Pixels[40 * 4], 200) << "row 0 takes the last row";
  EXPECT_EQ(b.Pixels[40], 90);
  RaccordTexture(9);  // not present
  RaccordTexture(-3);
  EXPECT_EQ(Scene.Textures[9].Present, 0);
}

TEST_F(SlotEditsTest, ReorderCompactsTheSlotsAtTheNextFrame) {
  Texture(2, 1, 1, 2);
  Texture(5, 1, 1, 5);
  Bump(5, 1, 1, 55);
  Texture(9, 1, 1, 9);
  CObject3D* w = Object({5, 3, 9, -1, 500, 5000}, false);
  CObject3D* a = Object({2, 5}, true);
  a->child = new CObject3D;
  a->child->Init(3, 1);
  a->child->Faces[0].nT = 9;
  PendingTextureOperationHook = ApplyPendingTextureOperation;
  OP_TEXTURES = -666;
  UPDATEMEGAZOB();
  EXPECT_EQ(OP_TEXTURES, -1);
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(Scene.Textures[s].Present, 1) << s;
    EXPECT_EQ(Scene.Textures[s].Pixels[0], (unsigned char)(s == 0 ? 2 : s == 1 ? 5 : 9));
  }
  EXPECT_EQ(Scene.BumpMaps[1].Present, 1);
  EXPECT_EQ(Scene.BumpMaps[1].Pixels[0], 55);
  for (int s : {5, 9}) {
    EXPECT_EQ(Scene.Textures[s].Present, 0);
    EXPECT_EQ(Scene.Textures[s].Pixels, nullptr);
  }
  const short world[] = {1, -1, 2, -1, 500, 5000};  // empty slot 3 gives -1; 448 and above stay
  for (int f = 0; f < 6; ++f) EXPECT_EQ(w->Faces[f].nT, world[f]) << f;
  EXPECT_EQ(a->Faces[0].nT, 0);
  EXPECT_EQ(a->Faces[1].nT2, 1);
  EXPECT_EQ(a->child->Faces[0].nT, 2) << "the low-detail mesh too";
  EXPECT_EQ(w->Modified, 1);
}

TEST_F(SlotEditsTest, DuplicatesOfASlotAreErasedAtTheNextFrame) {
  for (int s : {4, 7, 12, 13}) Texture(s, 2, 2, 33);
  Scene.Textures[13].Pixels[5] = 34;  // one different texel
  Bump(7, 1, 1, 1);                    // differs from slot 4's (none) and goes anyway
  CObject3D* w = Object({7, 12, 13, 4}, false);
  CObject3D* a = Object({12}, true);
  a->child = new CObject3D;
  a->child->Init(3, 1);
  a->child->Faces[0].nT = 7;
  OP_TEXTURES = 4;
  ApplyPendingTextureOperation();
  EXPECT_EQ(OP_TEXTURES, -1);
  EXPECT_EQ(Scene.Textures[7].Present, 0);
  EXPECT_EQ(Scene.Textures[12].Present, 0);
  EXPECT_EQ(Scene.BumpMaps[7].Present, 0);
  EXPECT_EQ(Scene.Textures[13].Present, 1);
  const short world[] = {4, 4, 13, 4};
  for (int f = 0; f < 4; ++f) EXPECT_EQ(w->Faces[f].nT, world[f]) << f;
  EXPECT_EQ(a->Faces[0].nT, 4);
  EXPECT_EQ(a->Faces[0].nT2, 4);
  EXPECT_EQ(a->child->Faces[0].nT, 7) << "the low-detail mesh keeps its index";
  EXPECT_TRUE(CmpTex(4, 4));
  EXPECT_FALSE(CmpTex(4, 13));
  EXPECT_FALSE(CmpTex(4, SCENE_SLOTS));
  DeleteDuplicates(-2);  // outside the table: nothing
  DeleteDuplicates(SCENE_SLOTS);
}

TEST_F(SlotEditsTest, DarkTexelsOfASlotAreCompleted) {
  Texture(3, 32, 32, 0, 0, 0, 9);
  unsigned char* p = Scene.Textures[3].Pixels + (16 * 32 + 16) * 4;
  p[0] = 200, p[1] = 100;
  CompleteShadingTexture(3);
  const TextureSlot& t = Scene.Textures[3];
  ASSERT_EQ(t.Width, 32);
  const unsigned char* q = t.Pixels + (31 * 32 + 31) * 4;
  EXPECT_EQ(q[0], 200);
  EXPECT_EQ(q[1], 100);
  EXPECT_EQ(q[3], 9) << "alpha kept";
  EXPECT_EQ(t.Pixels[0], 0);
  EXPECT_EQ(t.HasAlpha, 1);
  EXPECT_FLOAT_EQ(ModellingProgressValue, 1.0f);
  // Outside the table, or present without pixels: nothing.
  ModellingProgressValue = 0;
  Scene.Textures[5].Present = 1;
  for (int s : {-1, (int)SCENE_SLOTS, 5, 6}) CompleteShadingTexture(s);
  EXPECT_EQ(Scene.Textures[5].Pixels, nullptr);
  EXPECT_EQ(Scene.Textures[6].Present, 0);
  EXPECT_EQ(ModellingProgressValue, 0.0f);
}

TEST_F(SlotEditsTest, PackCommandsShrinkTexturesAndBumpMaps) {
  Texture(0, 2048, 512);
  Texture(1, 512, 256);
  Bump(1, 4096, 4096, 3);
  Scene.Textures[0].Opacity = 70;
  // The bump's cached normal map and packed copies hold the old heights: the
  // renderer's rebuild would take that map at the new size.
  Scene.BumpMaps[1].NormalMap = (unsigned char*)malloc(4);
  Scene.BumpMaps[1].PackedJ2K = (unsigned char*)malloc(4), Scene.BumpMaps[1].PackedJ2KSize = 4;
  ChangeResolutionTexture(1024, 1024);
  EXPECT_EQ(Scene.BumpMaps[1].NormalMap, nullptr);
  EXPECT_EQ(Scene.BumpMaps[1].PackedJ2K, nullptr);
  EXPECT_EQ(Scene.Textures[0].Width, 1024);
  EXPECT_EQ(Scene.Textures[0].Height, 512);
  EXPECT_EQ(Scene.Textures[0].Opacity, 70) << "rebuilt with its own parameters";
  EXPECT_NE(Scene.Textures[0].Packed, nullptr) << "the loader stored a PNG copy";
  EXPECT_EQ(Scene.Textures[1].Width, 512);
  EXPECT_EQ(Scene.BumpMaps[1].Width, 1024);
  EXPECT_EQ(Scene.BumpMaps[1].Pixels[1024 * 1024 - 1], 3);

  Bump(2, 4096, 4096, 5);
  Texture(3, 2048, 512);
  HalfResolutionTexture(1024, 1024);
  EXPECT_EQ(Scene.BumpMaps[2].Width, 2048) << "one halving a call";
  EXPECT_EQ(Scene.BumpMaps[2].Height, 2048);
  EXPECT_EQ(Scene.Textures[3].Width, 1024);
  EXPECT_EQ(Scene.Textures[3].Height, 512);
  EXPECT_EQ(Scene.BumpMaps[1].Width, 1024) << "not above the limit";
}

TEST_F(SlotEditsTest, SelectedObjectTexturesOnly) {
  Texture(1, 64, 64);
  Texture(2, 64, 64);
  Object({1, 448, -1}, false);
  Object({2}, true);
  Scene.Focus = 0;
  ChangeResolutionTextureSelected(16, 16);
  EXPECT_EQ(Scene.Textures[1].Width, 16);
  EXPECT_EQ(Scene.Textures[2].Width, 64);
  TOGGLE_ADDED = 1;
  Scene.Focus = 3;  // outside the table
  ChangeResolutionTextureSelected(16, 16);
  EXPECT_EQ(Scene.Textures[2].Width, 64);
}

TEST_F(SlotEditsTest, SingleSlotResizesAndRepeats) {
  struct Row {
    int w, h, tw, th, nw, nh;
  } rows[] = {
      {300, 201, -1, -1, 150, 100}, {512, 1024, 512, 512, 512, 512}, {1024, 1024, 8192, 8192, 1024, 1024},
      {1, 1, -1, -1, 1, 1},  // halving keeps a side of 1
      {1, 5, -1, -1, 1, 2},
  };
  for (const Row& r : rows) {
    Texture(4, r.w, r.h);
    ChangeResolutionSingleTexture(4, r.tw, r.th);
    EXPECT_EQ(Scene.Textures[4].Width, r.nw) << r.w << "x" << r.h;
    EXPECT_EQ(Scene.Textures[4].Height, r.nh) << r.w << "x" << r.h;
    free(Scene.Textures[4].Pixels);
    Scene.Textures[4] = TextureSlot{};
  }
  Bump(6, 3, 8, 1);
  TextureSlot& b = Scene.BumpMaps[6];
  b.PackedJ2K = (unsigned char*)malloc(4), b.PackedJ2KSize = 4;
  b.NormalMap = (unsigned char*)malloc(4);
  ChangeResolutionSingleBump(6, -1, -1);
  EXPECT_EQ(b.Width, 1);
  EXPECT_EQ(b.Height, 4);
  EXPECT_EQ(b.PackedJ2K, nullptr);
  EXPECT_EQ(b.PackedJ2KSize, 0);
  EXPECT_EQ(b.NormalMap, nullptr);

  Texture(7, 2, 1);
  Scene.Textures[7].Pixels[4] = 99;  // [A B]
  Repeat2XSingleTexture(7);
  ASSERT_EQ(Scene.Textures[7].Width, 4);
  ASSERT_EQ(Scene.Textures[7].Height, 2);
  const int plain[8] = {10, 99, 10, 99, 10, 99, 10, 99};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Scene.Textures[7].Pixels[4 * i], plain[i]) << i;
  Texture(8, 2, 1);
  Scene.Textures[8].Pixels[4] = 99;
  Repeat2XSingleTextureFlip(8);
  const int flip[8] = {10, 99, 99, 10, 10, 99, 99, 10};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Scene.Textures[8].Pixels[4 * i], flip[i]) << i;
  for (int s : {-1, (int)SCENE_SLOTS, 9}) {
    ChangeResolutionSingleTexture(s, 8, 8);
    ChangeResolutionSingleBump(s, 8, 8);
    Repeat2XSingleTexture(s);
  }
  EXPECT_EQ(Scene.Textures[9].Present, 0);
}

}  // namespace slotedits_cases
