// Normal maps in the texture slots: used textures move onto pairs (texture,
// normal map) with their faces, unused ones stay and block pairs, a table with
// no pair left refuses before any change, the command's render-mode refusal,
// the bump option and the bump slot smoothing.
#include "modelling/scene/normalmaps.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"
#include "recording_render.h"
#include "render/api.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene/selection.h"
#include "scene_tables.h"

namespace normalmaps_test {

class NormalMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    SceneSlotsBind(&Scene);
    POK_INFO_Text[0] = 0;
    TOGGLE_SELECTION = 0;
    Scene.ModeFlag = 0;
    Scene.NotBumpFromHeight = 0;
  }
  void TearDown() override {
    WaitTextureCompression(-1);
    EmptyScene();
    FreeTextureSlots();
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      free(Scene.BumpMaps[s].Pixels);
      Scene.BumpMaps[s] = TextureSlot{};
    }
    SceneSlotsBind(nullptr);
    TOGGLE_SELECTION = 0;
    Scene.ModeFlag = 0;
  }
  // An 8 x 8 texture whose blue channel names slot s, and heights of its own.
  static void Texture(int s) { PatternTexture(s, 8, 8, 255); }
  static void Bump(int s) {
    TextureSlot& b = Scene.BumpMaps[s];
    b.Pixels = (unsigned char*)malloc(kSide * kSide);
    for (int i = 0; i < kSide * kSide; ++i) b.Pixels[i] = (unsigned char)(i * 7 + (i >> 7) * 3 + s * 31);
    b.Width = b.Height = kSide, b.Present = 1;
  }
  // Heights of a side the texture loader keeps as it is.
  static constexpr int kSide = 128;
  // An object of one face a texture index; tags 7, unchanged mark.
  static CObject3D* Object(const std::vector<short>& nt, bool added) {
    CObject3D* o = new CObject3D;
    o->Init(3, (int)nt.size());
    for (size_t i = 0; i < nt.size(); ++i) {
      o->Faces[i].Init(0, 1, 2);
      o->Faces[i].nT = nt[i];
      o->Faces[i].tag = 7;
    }
    o->Modified = 0;
    if (added)
      AddAdded(o);
    else
      AddWorld(o);
    return o;
  }
  static std::vector<short> Slots(const CObject3D* o) {
    std::vector<short> v;
    for (int i = 0; i < o->nFaces; ++i) v.push_back(o->Faces[i].nT);
    return v;
  }
  // The texture now in slot e came from slot from (its blue channel).
  static void ExpectTextureFrom(int e, int from) {
    const TextureSlot& t = Scene.Textures[e];
    ASSERT_TRUE(t.Present) << e;
    ASSERT_NE(t.Pixels, nullptr);
    EXPECT_EQ(t.Pixels[2], from) << e;
  }
  // Slot e + 1 holds the normal map of bump slot e's heights, whose packed
  // copy and pending normal map are gone.
  static void ExpectNormalMapAfter(int e) {
    TextureSlot& b = Scene.BumpMaps[e];
    ASSERT_TRUE(b.Present);
    EXPECT_EQ(b.Packed, nullptr);
    EXPECT_EQ(b.NormalMap, nullptr);
    char* raw = QEL::CreateRawNormalMap((char*)b.Pixels, b.Width, b.Height);
    ASSERT_NE(raw, nullptr);
    const std::vector<unsigned char> want(raw, raw + kSide * kSide * 4);
    free(raw);
    const TextureSlot& n = Scene.Textures[e + 1];
    ASSERT_TRUE(n.Present) << e + 1;
    ASSERT_EQ(n.Width, kSide);
    ASSERT_EQ(n.Height, kSide);
    EXPECT_EQ(std::vector<unsigned char>(n.Pixels, n.Pixels + want.size()), want) << e + 1;
  }
};

TEST_F(NormalMaps, UsedTexturesMoveOntoPairsWithTheirFaces) {
  Texture(0), Bump(0), Texture(1), Bump(1);
  const unsigned char* heights1 = Scene.BumpMaps[1].Pixels;
  CObject3D* w = Object({0, 1, -1, 500}, false);
  CObject3D* a = Object({1, 1}, true);
  ASSERT_TRUE(convertTextureHeightMaps2NormalMaps());
  ExpectTextureFrom(0, 0);
  ExpectNormalMapAfter(0);
  ExpectTextureFrom(2, 1);
  EXPECT_EQ(Scene.BumpMaps[2].Pixels, heights1);  // the whole record moved
  ExpectNormalMapAfter(2);
  EXPECT_FALSE(Scene.BumpMaps[1].Present);
  // Indices outside the table keep their value.
  EXPECT_EQ(Slots(w), (std::vector<short>{0, 2, -1, 500}));
  EXPECT_EQ(Slots(a), (std::vector<short>{2, 2}));
  for (CObject3D* o : {w, a}) {
    EXPECT_EQ(o->Modified, 1);
    for (int i = 0; i < o->nFaces; ++i) EXPECT_EQ(o->Faces[i].tag, 0);
  }
}

TEST_F(NormalMaps, PairsWithoutBumpMapsUnusedTexturesAndEmptySlots) {
  struct Case {
    const char* name;
    std::vector<int> textures, bumps;
    std::vector<short> faces, facesAfter;
    std::vector<int> textureAt, fromSlot;  // slot e now holds the texture of fromSlot
    std::vector<int> emptyAfter;
  } cases[] = {
      // no bump map: slot e + 1 stays empty but reserved
      {"no bumps", {0, 1}, {}, {0, 1}, {0, 2}, {0, 2}, {0, 1}, {1, 3}},
      // slot 1 is used by no face: it stays and blocks the pair (0, 1)
      {"unused blocks", {0, 1, 2}, {}, {0, 2}, {2, 4}, {1, 2, 4}, {1, 0, 2}, {0, 3, 5}},
      // a used slot without a texture takes a pair as an empty record
      {"empty used", {0}, {}, {5, 0}, {2, 0}, {0}, {0}, {1, 2, 3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int s : c.textures) Texture(s);
    for (int s : c.bumps) Bump(s);
    CObject3D* o = Object(c.faces, false);
    ASSERT_TRUE(convertTextureHeightMaps2NormalMaps());
    EXPECT_EQ(Slots(o), c.facesAfter);
    for (size_t i = 0; i < c.textureAt.size(); ++i) ExpectTextureFrom(c.textureAt[i], c.fromSlot[i]);
    for (int s : c.emptyAfter) EXPECT_FALSE(Scene.Textures[s].Present) << s;
    TearDown();
    SetUp();
  }
}

// Every slot taken but for lone gaps, or a single pair for two used textures:
// the refusal comes before the first move.
TEST_F(NormalMaps, NoPairLeftRefusesWithNothingChanged) {
  struct Case {
    std::vector<int> freeSlots;
    std::vector<short> used;
  } cases[] = {{{447}, {10}}, {{300, 301}, {100, 200}}, {{}, {447}}};
  for (const Case& c : cases) {
    for (int s = 0; s < SCENE_SLOTS; ++s) Texture(s);
    for (int s : c.freeSlots) {
      free(Scene.Textures[s].Pixels);
      Scene.Textures[s] = TextureSlot{};
    }
    Bump(c.used[0]);
    std::vector<unsigned char*> pixels;
    for (int s = 0; s < SCENE_SLOTS; ++s) pixels.push_back(Scene.Textures[s].Pixels);
    const unsigned char* heights = Scene.BumpMaps[c.used[0]].Pixels;
    CObject3D* o = Object(c.used, false);
    POK_INFO_Text[0] = 0;
    EXPECT_FALSE(convertTextureHeightMaps2NormalMaps());
    EXPECT_STREQ(POK_INFO_Text, "Can not insert a new texture.");
    EXPECT_EQ(Slots(o), c.used);
    EXPECT_EQ(o->Faces[0].tag, 7);
    EXPECT_EQ(o->Modified, 0);
    EXPECT_EQ(Scene.BumpMaps[c.used[0]].Pixels, heights);
    for (int s = 0; s < SCENE_SLOTS; ++s) ASSERT_EQ(Scene.Textures[s].Pixels, pixels[s]) << s;
    TearDown();
    SetUp();
  }
}

TEST_F(NormalMaps, CommandRefusesInOtherRenderModes) {
  Texture(0), Bump(0);
  CObject3D* o = Object({0}, false);
  for (int mode : {1, 2}) {
    TOGGLE_SELECTION = mode == 1;
    Scene.ModeFlag = mode == 2;
    POK_INFO_Text[0] = 0;
    EXPECT_FALSE(ExtendSceneToSeparateNormalMaps());
    EXPECT_STREQ(POK_INFO_Text, "Can not proceed in this Render mode.");
    EXPECT_FALSE(Scene.Textures[1].Present);
    EXPECT_EQ(o->Faces[0].tag, 7);
    EXPECT_EQ(Scene.NotBumpFromHeight, 0);
  }
  TOGGLE_SELECTION = 0, Scene.ModeFlag = 0;
  EXPECT_TRUE(ExtendSceneToSeparateNormalMaps());
  ExpectNormalMapAfter(0);
  EXPECT_EQ(Scene.NotBumpFromHeight, 1);
}

TEST(BumpOption, OnlyWithoutShift) {
  const struct {
    int option;
    bool shift;
    int want;
  } rows[] = {{1, false, 1}, {5, false, 1}, {1, true, 0}, {0, false, 0}, {0, true, 0}};
  for (const auto& r : rows) {
    CalculateBumpMapColorRef = -3;
    SetBumpOption(r.option, r.shift);
    EXPECT_EQ(CalculateBumpMapColorRef, r.want) << r.option << r.shift;
  }
  CalculateBumpMapColorRef = 1;
}

TEST_F(NormalMaps, SmoothBumpSlotNeedsABumpMap) {
  EXPECT_FALSE(SmoothBumpSlot(3, false));
  EXPECT_FALSE(SmoothBumpSlot(-1, true));
  EXPECT_FALSE(SmoothBumpSlot(SCENE_SLOTS, true));
  TextureSlot& b = Scene.BumpMaps[3];
  b.Pixels = (unsigned char*)malloc(2);
  b.Pixels[0] = 0, b.Pixels[1] = 255;
  b.Width = 2, b.Height = 1, b.Present = 1;
  ASSERT_TRUE(SmoothBumpSlot(3, false));
  EXPECT_EQ(b.Pixels[0], 51);  // (8 x 0 + 2 x 255) / 10
  EXPECT_EQ(b.Pixels[1], 204);
}

// On a renderer: the moved texture is uploaded in its new slot, with a glow
// copy of its own (glow mode 1) or a duplicate (mode 0, no glow image), the
// old slot's image gives way to the normal map, and the bump map's normal
// texture follows it.
TEST_F(NormalMaps, MovedTexturesReachTheRendererWithTheirGlowCopies) {
  ASSERT_EQ(OpenRecordingRender(64, 64), 1);
  Scene.Renderer = &Render;
  const int glow = Scene.GlowTextures, bumps = Scene.BumpMapsOn;
  Scene.GlowTextures = 1, Scene.BumpMapsOn = 1;
  Texture(0), Bump(0), Texture(1), Bump(1);
  Scene.Textures[0].GlowMode = 1;
  Render.CreateTexture(1, 8, 8, (char*)Scene.Textures[1].Pixels, 8, 8, 1);
  Object({0, 1}, false);
  ASSERT_TRUE(convertTextureHeightMaps2NormalMaps());
  for (int e : {0, 2}) {
    EXPECT_TRUE(Render.IsActiveTexture(e)) << e;
    EXPECT_EQ(Render.GetWidthTexture(e), 8) << e;
    EXPECT_TRUE(Render.IsActiveTexture(e + RENDER_GLOW_OFFSET)) << e;
    EXPECT_TRUE(Render.IsActiveTexture(e + RENDER_NORMAL_OFFSET)) << e;
    EXPECT_EQ(Render.GetWidthTexture(e + 1), kSide) << e + 1;
  }
  Scene.GlowTextures = glow, Scene.BumpMapsOn = bumps;
  WaitTextureCompression(-1);
  EmptyScene();
  CloseRecordingRender();
}

}  // namespace normalmaps_test
