// The unwrapping and texture table commands through the command entry: the
// thresholds and flags of the unwrappers, the butcher, the size bounds of the
// texture table, the loading guard, the deletion of unused textures and bump
// maps, the packing report and the single-texture packing.
#include <regex>

#include "editor/state/extra_cat.h"      // Required for: str_comment_velmora
#include "editor/state/interface.h"      // Required for: CORRESPONDACE_TEXTURE
#include "editor/tabs/scriptanim.h"      // Required for: DEFERRED_PROCESSING
#include "editor/tabs/scriptedit.h"      // Required for: Text_script_anim
#include "mapping_fixture.h"
#include "modelling/scene/automapping.h"
#include "modelling/scene/seamatlas.h"
#include "modelling/scene/slotedits.h"   // Required for: OP_TEXTURES
#include "render/texturestrip.h"         // Required for: NBRE_TEXTURES_TRENDER
#include "scene_tables.h"

namespace {

using Op = std::function<void(CObject3D*)>;

const char kWait[] = "Wait before all data is loaded.";

class Unwrapping : public MappingTest {
 protected:
  void TearDown() override {
    DEFERRED_PROCESSING = 0;
    Text_script_anim.Set("");
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      free(Scene.BumpMaps[s].Pixels);
      Scene.BumpMaps[s] = TextureSlot{};
    }
    MappingTest::TearDown();
  }
  // The mapping and the slot count that `op` gives a twin, in the scene's slots.
  static Mapping SlotTwin(const Op& op) {
    Reset();
    FreeTextureSlots();
    const Mapping m = Twin(op);
    FreeTextureSlots();
    Reset();
    return m;
  }
  static std::pair<int, int> Size(int s) { return {Scene.Textures[s].Width, Scene.Textures[s].Height}; }
};

TEST_F(Unwrapping, UnwrapThresholdsAndFlags) {
  struct Case {
    int id;
    bool shift;
    Op op;
    const char* tooltip;
  };
  const char* const seams = "UNWARP MAPPING";
  const char* const base = "UNWARP MAPPING BASE";
  const Case cases[] = {
      {16348, false, [](CObject3D* o) { MappingCoordsSeams(o, 0.5f, false); }, seams},
      {16349, false, [](CObject3D* o) { MappingCoordsSeams(o, 0.7f, false); }, seams},
      {16350, false, [](CObject3D* o) { MappingCoordsSeams(o, 0.9f, false); }, seams},
      {16351, false, [](CObject3D* o) { MappingCoordsSeams(o, 0.95f, false); }, seams},
      {16356, false, [](CObject3D* o) { MappingCoordsSeams(o, -0.01f, false); }, seams},
      {16352, false, [](CObject3D* o) { MappingCoordsSeams(o, 0.5f, true); }, seams},
      {16353, false, [](CObject3D* o) { MappingCoordsSeams(o, 0.7f, true); }, seams},
      {16354, false, [](CObject3D* o) { MappingCoordsSeams(o, 0.9f, true); }, seams},
      {16355, false, [](CObject3D* o) { MappingCoordsSeams(o, 0.95f, true); }, seams},
      {16384, false, [](CObject3D* o) { MappingCoordsSeamsBase(o, 0.5f, false); }, base},
      {16384, true, [](CObject3D* o) { MappingCoordsSeamsBase(o, 0.5f, true); }, base},
      {16385, false, [](CObject3D* o) { MappingCoordsSeamsBase(o, 0.7f, false); }, base},
      {16386, false, [](CObject3D* o) { MappingCoordsSeamsBase(o, 0.9f, false); }, base},
      {16387, false, [](CObject3D* o) { MappingCoordsSeamsBase(o, 0.95f, false); }, base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.shift ? " with Shift" : ""));
    const Mapping expected = SlotTwin(c.op);
    AddWorld(Sample("a"));
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(c.id);
    EXPECT_EQ(MappingOf(Scene.World[0]), expected);
    EXPECT_EQ(Tooltip(), c.tooltip);

    // A selection, or the current index at the table's count: refused.
    for (const bool multiple : {true, false}) {
      Reset();
      AddWorld(Sample("a"));
      TOGGLE_SELECTION = multiple;
      WorldObjectSelected[0] = 1;
      Scene.Focus = multiple ? 0 : 1;
      Run(c.id);
      EXPECT_EQ(Message(), kNothingToDo);
      EXPECT_EQ(MappingOf(Scene.World[0]), Twin([](CObject3D*) {}));
    }
    FreeTextureSlots();
    Reset();
  }
}

TEST_F(Unwrapping, Butcher) {
  for (const int id : {15822, 15823}) {
    SCOPED_TRACE(id);
    const Mapping expected = SlotTwin([id](CObject3D* o) { id == 15822 ? MappingButcher(o) : MappingButcher6F(o); });
    ASSERT_NE(expected, Twin([](CObject3D*) {}));
    AddAdded(Sample("a"));
    TOGGLE_ADDED = 1;
    Run(id);
    EXPECT_EQ(MappingOf(Scene.Added[0]), expected);
    EXPECT_EQ(Tooltip(), "");
    FreeTextureSlots();
    Reset();
    AddAdded(Sample("a"));
    TOGGLE_ADDED = TOGGLE_SELECTION = 1;
    Run(id);
    EXPECT_EQ(Message(), kNothingToDo);
    Reset();
    Scene.Focus = 2;
    Run(id);
    EXPECT_EQ(Message(), "");
  }
}

TEST_F(Unwrapping, TextureSizeBounds) {
  using Size2 = std::pair<int, int>;
  struct Case {
    const char* name;
    int id;
    Size2 slot0, slot1;  // afterwards; before: 1024 x 512 and 2048 x 512
  };
  const Case cases[] = {
      {"Pack to 1024x1024", 57123, {1024, 512}, {1024, 512}},
      {"Pack to 512x512", 57120, {512, 512}, {512, 512}},
      {"Pack to 4096x4096", 15791, {1024, 512}, {2048, 512}},
      {"Pack Half-size > 1024", 15795, {1024, 512}, {1024, 512}},
      {"Pack Half-size > 512", 15796, {512, 512}, {1024, 512}},
      {"Selected Object Textures: 1024x1024, slot 1 only", 15826, {1024, 512}, {1024, 512}},
      {"Selected Object Textures: 512x512, slot 1 only", 15827, {1024, 512}, {512, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    PatternTexture(0, 1024, 512, 255);
    PatternTexture(1, 2048, 512, 255);
    CObject3D* o = Sample("a");
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 1;
    AddWorld(o);
    Run(c.id);
    EXPECT_EQ(Size(0), c.slot0);
    EXPECT_EQ(Size(1), c.slot1);
    EXPECT_EQ(Message(), "");

    // While the scene's data still load: refused, nothing resized.
    Reset();
    PatternTexture(1, 2048, 512, 255);
    DEFERRED_PROCESSING = 1;
    Run(c.id);
    DEFERRED_PROCESSING = 0;
    EXPECT_EQ(Message(), kWait);
    EXPECT_EQ(Size(1), Size2(2048, 512));
    FreeTextureSlots();
  }
  Run(15010);
  EXPECT_EQ(OP_TEXTURES, -666);
  OP_TEXTURES = -1;
}

TEST_F(Unwrapping, PackShrinksTexturesAndBumpMapsWithoutGrowingASide) {
  // A 256 x 64 texture and bump map packed to 128 x 128: the width halves, the
  // height stays (the shrink never enlarges a side).
  PatternTexture(7, 256, 64, 255);
  TextureSlot& b = Scene.BumpMaps[7];
  b.Present = 1;
  b.Width = 256, b.Height = 64;
  b.Pixels = (unsigned char*)calloc(256 * 64, 1);
  Run(57122);
  EXPECT_EQ(Size(7), (std::pair<int, int>(128, 64)));
  EXPECT_EQ(b.Width, 128);
  EXPECT_EQ(b.Height, 64);
}

TEST_F(Unwrapping, SuppressUnusedTextures) {
  // Slot 0 on a face, slot 1 unused, slot 2 named by the script; bump maps 1 and 4 unused.
  const auto scene = [] {
    Reset();
    for (int s = 0; s < 3; ++s) PatternTexture(s, 4, 4, 255);
    for (int s : {1, 4}) {
      Scene.BumpMaps[s].Present = 1;
      Scene.BumpMaps[s].Pixels = (unsigned char*)calloc(16, 1);
      Scene.BumpMaps[s].Width = Scene.BumpMaps[s].Height = 4;
    }
    CObject3D* o = Sample("a");
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 0;
    AddWorld(o);
    Text_script_anim.Set("int g;\nvoid f()\n{\nsetTexture(obj,2);\n}\n");
  };
  scene();
  TOGGLE_SHOWTEXTURES = 1;
  Run(57285);
  TOGGLE_SHOWTEXTURES = 0;
  EXPECT_EQ(Message(), "1 textures and 2 bumpmaps deleted.");
  const int present[3] = {Scene.Textures[0].Present, Scene.Textures[1].Present, Scene.Textures[2].Present};
  EXPECT_EQ(std::vector<int>(present, present + 3), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(Scene.Textures[1].Pixels, nullptr);
  EXPECT_EQ(Scene.BumpMaps[1].Present, 0);
  EXPECT_EQ(Scene.BumpMaps[4].Present, 0);
  EXPECT_EQ(NBRE_TEXTURES_TRENDER, 2);
  EXPECT_EQ(CORRESPONDACE_TEXTURE[1], 2);

  // Only bump maps to delete: deleted without a word.
  scene();
  Scene.Textures[1].Present = 0;
  Run(57285);
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(Scene.BumpMaps[4].Present, 0);
  EXPECT_EQ(Scene.Textures[2].Present, 1);
}

TEST_F(Unwrapping, PackingReport) {
  for (const int id : {57027, 57002, 57023, 57022, 57277}) {
    SCOPED_TRACE(id);
    Reset();
    PatternTexture(0, 8, 8, 255);
    str_comment_velmora[0] = 0;
    Run(id);
    const std::regex report(id == 57277 ? "Packing textures to PNG in [0-9]+\\.[0-9]{4}s"
                                        : "Packing textures in [0-9]+\\.[0-9]{4}s");
    EXPECT_TRUE(std::regex_match(str_comment_velmora, report)) << str_comment_velmora;
    DEFERRED_PROCESSING = 1;
    str_comment_velmora[0] = 0;
    Run(id);
    DEFERRED_PROCESSING = 0;
    EXPECT_EQ(Message(), kWait);
    EXPECT_STREQ(str_comment_velmora, "");
    FreeTextureSlots();
  }
}

TEST_F(Unwrapping, PackToSingle) {
  struct Refusal {
    const char* name;
    bool object, multiple;
  };
  for (const Refusal& r : {Refusal{"empty table", false, false}, Refusal{"nothing selected", true, true}}) {
    SCOPED_TRACE(r.name);
    Reset();
    if (r.object) AddWorld(Sample("a"));
    TOGGLE_SELECTION = r.multiple;
    Run(57012);
    EXPECT_EQ(Message(), kNothingToDo);
    EXPECT_EQ(Tooltip(), "");
  }
  Reset();
  PatternTexture(0, 8, 8, 255);
  PatternTexture(1, 8, 4, 255);
  CObject3D* o = Sample("a");
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = (short)(f % 2);
  AddWorld(o);
  Run(57012);
  EXPECT_EQ(Tooltip(), "PACK TEXTURES TO SINGLE");
  EXPECT_EQ(Scene.Textures[2].Present, 1);
  for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].nT, 2);
}

}  // namespace
