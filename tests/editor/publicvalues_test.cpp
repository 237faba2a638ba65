// Published values and colour presets: stepping numbers, registrations, the
// presets file against Python's formatting, other words, short files, Shift.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "../render/interface_fixture.h"
#include "editor/text/editinput.h"
#include "editor/text/fonte.h"
#include "editor/text/publicvalues.h"
#include "editor/text/variant.h"
#include "fixture.h"
#include "foundation/globals.h"
#include "script/program.h"
#include "temp_dir.h"

extern std::string TestClipboard;

namespace {

const LightingPreset KNOWN[4] = {
    {{0.1f, 0.2f, 0.3f, 1}, {0.25f, 0.5f, 0.75f, 1}, {1.0f, 0.9f, 0.8f, 1}, {0.0f, -1.0f, 0.5f}},
    {{0, 0, 0, 1}, {0.125f, 0.25f, 0.375f, 1}, {0.5f, 0.5f, 0.5f, 1}, {1, 0, 0}},
    {{0.3333f, 0.6667f, 1.0f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.9f, 0.7f, 0.5f, 1}, {-0.5f, -0.5f, 0.7071f}},
    {{1, 1, 1, 1}, {0.05f, 0.06f, 0.07f, 1}, {0.0f, 0.1f, 0.2f, 1}, {0, 0, -1}},
};

struct PresetsTest : ::testing::Test {
  TempDir dir;
  char saved[VELMORA_PATH_SIZE];
  void SetUp() override {
    strcpy(saved, ExecutablePath);
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
    ClearEditInput();
  }
  void TearDown() override {
    strcpy(ExecutablePath, saved);
    SetEditVariant(EDIT_VARIANT_EDITOR);
    ClearEditInput();
  }
  std::string File() const { return dir.File("color_vector_presets.cfg"); }
  void Put(const char* fixture) { WriteBytes(File(), ReadFixture(std::string("text/") + fixture)); }
};

TEST_F(PresetsTest, WrittenAsPythonFormatsIt) {
  for (int n = 0; n < 4; ++n) PRESET[n] = KNOWN[n];
  ASSERT_EQ(SavePresets(), 1);
  EXPECT_EQ(ReadBytes(File()), ReadFixture("text/presets_known.cfg"));
  EXPECT_EQ(dir.Files().size(), 1u);  // no temporary file left
}

TEST_F(PresetsTest, ReadByWordOrderOnly) {
  for (const char* name : {"presets_known.cfg", "presets_other_words.cfg"}) {
    memset(PRESET, 0, sizeof PRESET);
    Put(name);
    ASSERT_EQ(LoadPresets(), 1) << name;
    for (int n = 0; n < 4; ++n)
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(PRESET[n].ambient[k], KNOWN[n].ambient[k], 1e-4) << name;
        EXPECT_NEAR(PRESET[n].daylight[k], KNOWN[n].daylight[k], 1e-4) << name;
        EXPECT_NEAR(PRESET[n].direction[k], KNOWN[n].direction[k], 1e-4) << name;
      }
  }
  // A short file keeps the values its missing words would have given.
  for (int n = 0; n < 4; ++n) PRESET[n] = KNOWN[n];
  Put("presets_short.cfg");
  ASSERT_EQ(LoadPresets(), 1);
  EXPECT_FLOAT_EQ(PRESET[0].ambient[0], 0.5f);
  EXPECT_FLOAT_EQ(PRESET[0].ambient[1], 0.6f);
  EXPECT_FLOAT_EQ(PRESET[0].ambient[2], KNOWN[0].ambient[2]);
  EXPECT_FLOAT_EQ(PRESET[2].interior[1], KNOWN[2].interior[1]);
  unlink(File().c_str());
  EXPECT_EQ(LoadPresets(), 0);
}

TEST_F(PresetsTest, SaveAndLoadAPresetWithTheVariantsShift) {
  for (int variant : {EDIT_VARIANT_EDITOR, EDIT_VARIANT_GLIMPSE}) {
    SetEditVariant(variant);
    unlink(File().c_str());
    LightingPreset* scene = SceneLighting();
    *scene = KNOWN[2];
    scene->ambient[3] = 0.5f;
    InitPresets();
    SavePreset(2);
    *scene = KNOWN[3];
    LoadPreset(2);  // without Shift: colours only
    EXPECT_FLOAT_EQ(scene->ambient[0], KNOWN[2].ambient[0]);
    EXPECT_FLOAT_EQ(scene->ambient[3], 0.5f);
    EXPECT_FLOAT_EQ(scene->direction[2], KNOWN[3].direction[2]);
    TabKeys[KeyLeftShift()] = 1;
    LoadPreset(2);
    TabKeys[KeyLeftShift()] = 0;
    EXPECT_NEAR(scene->direction[2], KNOWN[2].direction[2], 1e-4);
  }
  // A missing file is written from memory before the preset is applied.
  unlink(File().c_str());
  LoadPreset(1);
  EXPECT_FALSE(ReadBytes(File()).empty());
}

TEST(PublicValues, RegistrationsAndTheirCap) {
  nShaderVariables = 0;
  EXPECT_EQ(AddShaderVariablePublic(3, "tint", 1, 2, 3, 4), 1);
  EXPECT_EQ(AddShaderVariablePublic(3, "tint", 5, 6, 7, 8), 1);
  EXPECT_EQ(nShaderVariables, 1);
  Variable v;
  v.type = 1;
  v.name = (char*)"count";
  v.ival = 7;
  AddIntVariablePublic(&v);
  AddIntVariablePublic(&v);
  EXPECT_EQ(nShaderVariables, 3);  // a script variable twice: two rows
  AddFloatVariablePublic(&v);     // wrong type: nothing
  EXPECT_EQ(nShaderVariables, 3);
  for (int k = 0; k < 600; ++k) AddShaderVariablePublic(k % 64, ("p" + std::to_string(k)).c_str(), 0, 0, 0, 0);
  EXPECT_EQ(nShaderVariables, PUBLIC_VALUES_MAX);
  EXPECT_EQ(AddShaderVariablePublic(1, "late", 0, 0, 0, 0), 0);
  v.name = nullptr;
  nShaderVariables = 0;
}

class StepTest : public InterfaceTest {
 protected:
  void SetUp() override {
    SetEditVariant(EDIT_VARIANT_GLIMPSE);
    MakeWithVideo();
    ClearEditInput();
    Rfont.SetAPI(api);
    const int w = 223 * 9, h = 40;
    unsigned char* strip = (unsigned char*)calloc((size_t)w * h * 4, 1);
    for (int g = 0; g < 223; ++g)
      for (int x = 1; x < 9; ++x)
        for (int y = 0; y < h; ++y) strip[((long)y * w + g * 9 + x) * 4 + 3] = 255;
    ASSERT_EQ(Rfont.MemLoad(strip, w, h, nullptr, 1014), 1);
  }
  void TearDown() override {
    Rfont.Free();
    Rfont.SetAPI(nullptr);
    ClearEditInput();
    SetEditVariant(EDIT_VARIANT_EDITOR);
    Drop();
  }
  // Mouse on the up arrow (-1), the number (0) or the down arrow (1) of a number at (100, 100).
  void On(int part) {
    const float h = 40;
    xMouse = 102;
    yMouse = part < 0 ? (int)(100 - 0.05f * h) : part == 0 ? (int)(100 + 0.2f * h) : (int)(100 + 0.4f * h);
  }
};

TEST_F(StepTest, ArrowsAndResets) {
  struct Case {
    float start;
    int part, button, digit;
    float expect;
  };
  const Case cases[] = {
      {2.0f, -1, 0, 0, 2.1f}, {0.0f, -1, 0, 0, 0.0f}, {2.0f, -1, 1, '3', 2.3f},
      {2.0f, 1, 0, 0, 1.9f},  {2.0f, 0, 0, 0, 5.0f},  {2.0f, 1, 1, 0, 1.9f},
  };
  for (const Case& c : cases) {
    float v = c.start;
    On(c.part);
    Bouton[c.button] = 1;
    if (c.digit) TabKeys[c.digit] = 1;
    EXPECT_EQ(DrawPublicValue(100, 100, &v, 5.0f), 1);
    char got[32], want[32];
    snprintf(got, sizeof got, "%3.3f", v);
    snprintf(want, sizeof want, "%3.3f", c.expect);
    EXPECT_STREQ(got, want) << c.start << " part " << c.part << " button " << c.button;
    EXPECT_EQ(Bouton[c.button], 0);
    ClearEditInput();
  }
  int i = 4;
  On(1);
  Bouton[1] = 1;
  EXPECT_EQ(DrawPublicValueInt(100, 100, &i, 0), 1);
  EXPECT_EQ(i, 3);  // no digit held: 1
  xMouse = 0;
  Bouton[0] = 1;
  EXPECT_EQ(DrawPublicValueInt(100, 100, &i, 0), 0);  // not hovered
  EXPECT_EQ(Bouton[0], 1);
}

const char* EffectIn3(int slot) { return slot == 3 ? "fx3" : nullptr; }
float EffectSet[4];
void SetEffect(int, const char*, const float* v) { memcpy(EffectSet, v, sizeof EffectSet); }

TEST_F(StepTest, PanelRowsAndClipboardText) {
  PublicEffectName = EffectIn3;
  PublicEffectSetVector = SetEffect;
  nShaderVariables = 0;
  AddShaderVariablePublic(3, "tint", 1, 2, 3, 4);
  AddShaderVariablePublic(5, "unseen", 0, 0, 0, 0);  // slot 5 holds no effect: no row
  Variable speed;
  speed.type = 2;
  speed.name = (char*)"speed";
  speed.fval = 2.0f;
  AddFloatVariablePublic(&speed);
  TestClipboard = "";
  xMouse = yMouse = 0;
  DrawPublicVariables(20, 50);
  EXPECT_EQ(TestClipboard, "");
  const float h = 40, W0 = Rfont.LenStrings("00.000", 0.35f), W9 = Rfont.LenStrings("WWWWWWWWW", 0.35f);
  const float shaderRow = 50 + 0.4375f * h, floatRow = shaderRow + 0.553f * h;
  // The up arrow of the float: 2.000 gives 2.100, in the variable and on the clipboard.
  xMouse = (int)(40 + W9 + 0.2f * W0 + 2);
  yMouse = (int)(floatRow - 0.05f * h);
  Bouton[0] = 1;
  DrawPublicVariables(20, 50);
  EXPECT_FLOAT_EQ(speed.fval, 2.1f);
  EXPECT_EQ(TestClipboard, "\tsetVectorXYZWPublic(3,\"tint\",1.000,2.000,3.000,4.000);\r\n"
                           "\tsetVectorXYZWPublic(5,\"unseen\",0.000,0.000,0.000,0.000);\r\n\tspeed=2.100000;\r\n");
  // A click on the shader row's name resets its four values and sets the effect.
  ShaderVariables[0].value[1] = 9;
  xMouse = 45, yMouse = (int)(shaderRow + 0.1f * h);
  Bouton[0] = 1;
  DrawPublicVariables(20, 50);
  EXPECT_FLOAT_EQ(ShaderVariables[0].value[1], 2);
  EXPECT_FLOAT_EQ(EffectSet[3], 4);
  // Colour rows change the colour but not the clipboard.
  TestClipboard = "";
  MODE_EDIT_PUBLIC_SHADER_VARIABLES_AMBDAYLIGHT = 1;
  LightingPreset* scene = SceneLighting();
  scene->ambient[0] = 0.5f;
  const float ambientRow = 50 + 0.4375f * h;
  xMouse = (int)(40 + W9 + 0.2f * W0 + 2);
  yMouse = (int)(ambientRow - 0.05f * h);
  Bouton[0] = 1;
  DrawPublicVariables(20, 50);
  EXPECT_FLOAT_EQ(scene->ambient[0], 0.525f);
  EXPECT_EQ(TestClipboard, "");
  MODE_EDIT_PUBLIC_SHADER_VARIABLES_AMBDAYLIGHT = 0;
  PublicEffectName = [](int) -> const char* { return nullptr; };
  PublicEffectSetVector = [](int, const char*, const float*) {};
  speed.name = nullptr;
  nShaderVariables = 0;
}

}  // namespace
