// The bump map commands of the texture strip: the height edits and the
// generation against the known answers (numpy for the edge glow), removal,
// the bump-painting module, the sizes and the silent refusals.
#include <fstream>
#include <functional>

#include "fixture.h"  // Required for: FixturePath()
#include "foundation/globals.h"  // Required for: ModulesApp, nModulesApp
#include "modelling/scene/separation.h"  // Required for: MaskSelectedFacesBump()
#include "scene/anim.h"
#include "texture_fixture.h"

namespace bump_test {

enum { SLOT = 9, GENERATE = 15756, GENERATE_LOW = 16427, GLOW = 16443, SUPPRESS = 15753, EDIT = 15754,
       INVERT = 16226, NOISE = 16223, NOISE_MOD = 16475, SMOOTH = 16222, BIG_SMOOTH = 16491 };

class BumpCommands : public TextureCommandTest {
 protected:
  void TearDown() override {
    nModulesApp = 0;
    memset(&ModulesApp[0], 0, sizeof ModulesApp[0]);
    TextureCommandTest::TearDown();
  }
  // Heights in SLOT (a texture beside them), the slot picked.
  static void PickedBump(int w, int h, const Bytes& heights) {
    Texture(SLOT, w, h, Pattern(w, h));
    Bump(SLOT, w, h, heights);
    Pick(SLOT);
  }
};

TEST_F(BumpCommands, HeightEdits) {
  struct Case {
    int id;
    Bytes expected;
    const char* tooltip;
  };
  const Bytes heights = {0, 127, 128, 255};
  const Case cases[] = {
      {16220, {0, 254, 255, 255}, "BUMP X2"},  // 128 clamped, 127 doubled
      {16221, {0, 63, 64, 127}, "BUMP /2"},
      {16426, {0, 31, 32, 63}, "BUMP /2"},
      {16436, {0, 84, 85, 170}, "BUMP /2"},  // 255 x 0.6666667 = 170
      {16437, {0, 42, 42, 85}, "BUMP /2"},
      {16226, {255, 128, 127, 0}, "BUMP INVERT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    PickedBump(2, 2, heights);
    Run(c.id);
    EXPECT_EQ(Heights(SLOT), c.expected);
    EXPECT_EQ(TEXTURE_NT, SLOT);
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{c.tooltip});
    EXPECT_FALSE(Scene.BackupBumpMaps[SLOT].Present) << "the height edits keep no undo copy";
  }
}

// The noise takes at most 6 (Shift: 26) off a height and never goes below 0;
// the slope-led noise leaves a flat map as it is.
TEST_F(BumpCommands, Noise) {
  struct Case {
    const char* name;
    int id;
    bool shift;
    unsigned char height;
    int most;
  };
  const Case cases[] = {
      {"noise", NOISE, false, 100, 6},         {"noise, Shift", NOISE, true, 100, 26},
      {"noise of 0", NOISE, true, 0, 0},        {"noise mod of a flat map", NOISE_MOD, false, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    PickedBump(64, 32, Bytes(2048, c.height));
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(c.id);
    TabKeys[KEY_LSHIFT] = 0;
    int lowest = 255;
    for (unsigned char h : Heights(SLOT)) {
      EXPECT_LE(h, c.height);
      lowest = h < lowest ? h : lowest;
    }
    EXPECT_EQ(c.height - lowest, c.most) << "2048 draws reach the bound";
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"BUMP NOISE"});
  }
  // A step: the texels beside it get noise, the flat ones none.
  Reset();
  Bytes step(64, 50);
  for (int y = 0; y < 8; ++y) step[y * 8 + 3] = 250;
  PickedBump(8, 8, step);
  Run(NOISE_MOD);
  const Bytes out = Heights(SLOT);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (x != 2 && x != 3) {
        EXPECT_EQ(out[y * 8 + x], step[y * 8 + x]) << x << "," << y;
      }
  EXPECT_NE(out, step);
}

// With face selection on, the heights outside the selected faces' mapping stay.
TEST_F(BumpCommands, FaceSelectionMasksTheHeights) {
  const int w = 16, h = 8;
  Bytes heights(w * h);
  for (int i = 0; i < w * h; ++i) heights[i] = (unsigned char)(3 * i);
  PickedBump(w, h, heights);
  CObject3D* o = Mesh("tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  o->Vertices[0].Map = {0.0f, 0.0f};
  o->Vertices[1].Map = {0.5f, 0.0f};
  o->Vertices[2].Map = {0.0f, 1.0f};
  o->Faces[0].nT = SLOT;
  o->Faces[0].tag = o->Faces[0].tag2 = 1;
  AddWorld(o);
  Scene.FacesMode = 1;
  char* mask = MaskSelectedFacesBump(SLOT, o);
  ASSERT_NE(mask, nullptr);
  Run(INVERT);
  const Bytes out = Heights(SLOT);
  int inverted = 0;
  for (int i = 0; i < w * h; ++i) {
    EXPECT_EQ(out[i], mask[i] ? 255 - heights[i] : heights[i]) << i;
    inverted += mask[i] != 0;
  }
  EXPECT_GT(inverted, 0);
  EXPECT_LT(inverted, w * h / 2);
  free(mask);
}

TEST_F(BumpCommands, Generate) {
  struct Case {
    const char* name;
    int id;
    Bytes rgba, heights;
  };
  const Case cases[] = {
      {"white", GENERATE, Plain(2, 1, 255, 255, 255, 255), {255, 255}},
      {"white, low", GENERATE_LOW, Plain(2, 1, 255, 255, 255, 255), {85, 85}},
      {"grey (3R + 6G + B) div 10", GENERATE, {10, 20, 31, 0, 200, 100, 0, 9}, {18, 120}},
      {"grey div 30", GENERATE_LOW, {10, 20, 31, 0, 200, 100, 0, 9}, {6, 40}},
      {"edge glow of a clear texture", GLOW, Plain(2, 1, 255, 255, 255, 0), {0, 0}},
      {"edge glow below 12 texels: radius 0", GLOW, Plain(2, 1, 255, 255, 255, 255), {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Texture(SLOT, 2, 1, c.rgba);
    Bump(SLOT, 4, 4, Bytes(16, 77));  // replaced
    Pick(SLOT);
    Run(c.id);
    EXPECT_EQ(Size(Scene.BumpMaps[SLOT]), (std::vector<int>{2, 1}));
    EXPECT_EQ(Heights(SLOT), c.heights);
    EXPECT_EQ(Scene.TextureUpdates[SLOT].BumpChanged, 1) << "rebuilt at the next frame";
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{c.id == GLOW ? "GENERATE BUMP GLOW" : "GENERATE BUMP"});
    EXPECT_FALSE(Scene.BackupBumpMaps[SLOT].Present) << "generation keeps no undo copy";
  }
}

// make_bump_glow.py: a 26 x 13 texture (kernel radius 2) and its edge-glow
// heights, computed with numpy.
TEST_F(BumpCommands, EdgeGlowGivesNumpysHeights) {
  std::ifstream f(FixturePath("texture/bump_glow.txt"));
  int w = 0, h = 0;
  ASSERT_TRUE(f >> w >> h);
  Bytes rgba((size_t)w * h * 4), heights((size_t)w * h);
  for (Bytes* b : {&rgba, &heights})
    for (unsigned char& v : *b) {
      int x;
      ASSERT_TRUE(f >> x);
      v = (unsigned char)x;
    }
  Texture(SLOT, w, h, rgba);
  Pick(SLOT);
  Run(GLOW);
  EXPECT_EQ(Heights(SLOT), heights);
}

TEST_F(BumpCommands, Smooth) {
  Bytes spike(9, 0);
  spike[4] = 255;
  struct Case {
    int id;
    bool known;
  };
  for (const Case c : {Case{SMOOTH, true}, Case{BIG_SMOOTH, false}}) {
    SCOPED_TRACE(c.id);
    Reset();
    PickedBump(3, 3, spike);
    Run(c.id);
    const Bytes out = Heights(SLOT);
    // 1 2 1 / 2 8 2 / 1 2 1 without the weights outside: the centre 8 x 255 / 20,
    // a corner 255 / 13, a side 2 x 255 / 16.
    if (c.known) {
      EXPECT_EQ(out, (Bytes{19, 31, 19, 31, 102, 31, 19, 31, 19}));
    }
    EXPECT_NE(out, spike);
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"BUMP SMOOTH"});
    EXPECT_FALSE(Scene.BackupBumpMaps[SLOT].Present);
  }
}

TEST_F(BumpCommands, Sizes) {
  struct Case {
    const char* name;
    int id, w, h;
    std::vector<int> size;
    const char* tooltip;
  };
  const Case cases[] = {
      {"1024px of 512 x 512 leaves it", 15786, 512, 512, {512, 512}, "CONVERT BUMP TO 1024"},
      {"1024px of 2048 x 512: no side grows", 15786, 2048, 512, {1024, 512}, "CONVERT BUMP TO 1024"},
      {"256px", 15784, 300, 40, {256, 40}, "CONVERT BUMP TO 256"},
      {"half of 301 x 200", 16265, 301, 200, {150, 100}, "CONVERT BUMP TO HALF"},
      {"upscale 64 x 32", 16054, 64, 32, {128, 64}, "UPSCALE BUMP 2X"},
      {"upscale past 4096 leaves it", 16054, 4100, 2, {4100, 2}, "UPSCALE BUMP 2X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Bump(SLOT, c.w, c.h, Bytes((size_t)c.w * c.h, 90));
    Pick(SLOT);
    Run(c.id);
    EXPECT_EQ(Size(Scene.BumpMaps[SLOT]), c.size);
    const Bytes out = Heights(SLOT);
    EXPECT_EQ(out, Bytes(out.size(), 90)) << "a flat map stays flat";
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{c.tooltip});
    EXPECT_TRUE(Scene.BackupBumpMaps[SLOT].Present) << "the undo copy";
  }
}

TEST_F(BumpCommands, UpscaleBoth) {
  struct Case {
    const char* name;
    bool texture, bump;
  };
  for (const Case c : {Case{"texture and bump", true, true}, Case{"texture only", true, false},
                       Case{"bump only", false, true}}) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.texture) Texture(SLOT, 8, 4, Plain(8, 4, 9, 8, 7, 255));
    if (c.bump) Bump(SLOT, 4, 2, Bytes(8, 60));
    Pick(SLOT);
    Run(16055);
    if (c.texture) {
      EXPECT_EQ(Size(Scene.Textures[SLOT]), (std::vector<int>{16, 8}));
    }
    if (c.bump) {
      EXPECT_EQ(Size(Scene.BumpMaps[SLOT]), (std::vector<int>{8, 4}));
    }
    EXPECT_EQ(Scene.BumpMaps[SLOT].Present != 0, c.bump);
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"UPSCALE TEXTURE AND BUMP 2X"});
  }
}

TEST_F(BumpCommands, Suppress) {
  struct Case {
    const char* name;
    bool bump, lit;
    std::vector<int> size;
    bool tooltip;
  };
  const Case cases[] = {
      {"a bump map", true, false, {0, 0}, true},
      {"no bump map", false, false, {0, 0}, false},
      {"a bump map in the lit view: a flat 16 x 16 one", true, true, {16, 16}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Texture(SLOT, 4, 4, Pattern(4, 4));
    if (c.bump) Bump(SLOT, 4, 4, Bytes(16, 200));
    Scene.SuperRendu = c.lit;
    Scene.TextureUpdates[SLOT].BumpChanged = 0;
    Pick(SLOT);
    Run(SUPPRESS);
    const bool flat = c.size[0] > 0;
    EXPECT_EQ(Scene.BumpMaps[SLOT].Present != 0, flat);
    if (flat) {
      EXPECT_EQ(Size(Scene.BumpMaps[SLOT]), c.size);
      EXPECT_EQ(Heights(SLOT), Bytes(256, 0));
      EXPECT_EQ(Scene.TextureUpdates[SLOT].BumpChanged, 1);
    }
    EXPECT_EQ(Shown("tooltip").size(), c.tooltip ? 1u : 0u);
    EXPECT_EQ(Pixels(SLOT), Pattern(4, 4));
  }
}

// The bump-painting module: found by its name, refused in the lit view unless
// it may run there, then handed to the module loader (which refuses in play
// mode with its own message).
TEST_F(BumpCommands, EditLoadsTheBumpMappingModule) {
  struct Case {
    const char* name;
    const char* module;
    int moduleLit, lit;
    std::string message;
  };
  const std::string loader = "Modules can not be loaded in this render mode.";
  const std::string refused = "This module can not be loaded in this rendering mode.";
  const Case cases[] = {
      {"no such module", "Paint", 1, 0, ""},
      {"handed to the loader", "Bump Mapping", 0, 0, loader},
      {"lit view, a module that may not", "Bump Mapping", 0, 1, refused},
      {"lit view, a module that may", "Bump Mapping", 1, 1, loader},
      {"lit view of another kind", "Bump Mapping", 1, 2, refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Texture(SLOT, 2, 2, Pattern(2, 2));
    Pick(SLOT);
    nModulesApp = 1;
    snprintf(ModulesApp[0].name, sizeof ModulesApp[0].name, "%s", c.module);
    snprintf(ModulesApp[0].path, sizeof ModulesApp[0].path, "/nowhere/bump.qel");
    ModulesApp[0].superRendu = c.moduleLit;
    Scene.SuperRendu = c.lit;
    ANIM = 1;  // play mode: the loader's own refusal shows that it was called
    Run(EDIT);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(SCENEMODULE, nullptr);
    EXPECT_TRUE(Shown("tooltip").empty());
  }
}

// No strip entry, or no bump map (no texture for the generation): nothing.
TEST_F(BumpCommands, SilentRefusals) {
  const int ids[] = {GENERATE, GENERATE_LOW, GLOW, SUPPRESS, EDIT, 15784, 16265, 16054, 16055, 16220, 16226,
                     SMOOTH, BIG_SMOOTH, NOISE, NOISE_MOD};
  for (int id : ids) {
    SCOPED_TRACE(id);
    for (int picked = 0; picked < 2; ++picked) {
      Reset();
      if (picked) Pick(SLOT);
      Texture(SLOT + 1, 2, 2, Pattern(2, 2));
      Bump(SLOT + 1, 2, 2, Bytes(4, 5));
      if (!picked) Bump(SLOT, 2, 2, Bytes(4, 5));
      const Bytes heights = Heights(SLOT);
      Run(id);
      EXPECT_EQ(Heights(SLOT), heights);
      EXPECT_FALSE(Scene.Textures[SLOT].Present);
      EXPECT_TRUE(Shown("tooltip").empty());
      EXPECT_TRUE(Shown("infos").empty());
      EXPECT_FALSE(Scene.BackupBumpMaps[SLOT].Present);
    }
  }
}

}  // namespace bump_test
