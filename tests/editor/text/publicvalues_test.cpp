// Published values and colour presets: stepping numbers, registrations, the
// presets file against Python's formatting, other words, short files, Shift.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../../render/interface_fixture.h"
#include "editor/text/editinput.h"
#include "editor/text/publicvalues.h"
#include "editor/text/variant.h"
#include "editor/toolkit/fonte.h"
#include "fixture.h"
#include "foundation/globals.h"
#include "scene/editorhooks.h"
#include "scene/selection.h"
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
    LightingPreset* scene = EDIT_HOOKS.SceneLighting();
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
  EditHooks hooks = {};
  hooks.PublicEffectName = EffectIn3;
  hooks.PublicEffectSetVector = SetEffect;
  InstallEditHooks(&hooks);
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
  LightingPreset* scene = EDIT_HOOKS.SceneLighting();
  scene->ambient[0] = 0.5f;
  const float ambientRow = 50 + 0.4375f * h;
  xMouse = (int)(40 + W9 + 0.2f * W0 + 2);
  yMouse = (int)(ambientRow - 0.05f * h);
  Bouton[0] = 1;
  DrawPublicVariables(20, 50);
  EXPECT_FLOAT_EQ(scene->ambient[0], 0.525f);
  EXPECT_EQ(TestClipboard, "");
  MODE_EDIT_PUBLIC_SHADER_VARIABLES_AMBDAYLIGHT = 0;
  InstallEditHooks(nullptr);
  speed.name = nullptr;
  nShaderVariables = 0;
}

int Objects = 0;
int Current = -1;
int ObjectCount() { return Objects; }
void SetCurrent(int i) { Current = i; }
std::vector<std::string> Buttons;
void Button(int target, int message, int id, int value) {
  Buttons.push_back(std::to_string(target) + " " + std::to_string(message) + " " + std::to_string(id) + " " +
                    std::to_string(value));
}

TEST(SelectionCheck, ModeEndsBelowTwoSelected) {
  struct Case {
    int objects;
    std::vector<int> selected;
    int mode, current, flagsLeft;
  };
  const Case cases[] = {
      {5, {3}, 0, 3, 0},     // one selected: mode off, it becomes current
      {5, {}, 0, -1, 0},     // none: mode off
      {5, {1, 4}, 1, -1, 2}, // two: stays on
      {0, {1}, 0, -1, 1},    // no objects: off, flags untouched
      {2, {3}, 0, -1, 1},    // only the first n flags count
  };
  EditHooks hooks = {};
  hooks.SelectionObjectCount = ObjectCount;
  hooks.SetCurrentObject = SetCurrent;
  InstallEditHooks(&hooks);
  SendMessageHook = Button;
  for (const Case& c : cases) {
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    for (int i : c.selected) WorldObjectSelected[i] = 1;
    Objects = c.objects;
    Current = -1;
    Buttons.clear();
    PREV_TOGGLE_SELECTION = 0;
    TOGGLE_SELECTION = 1;
    UPDATE_TOGGLE_SELECTION();  // not requested: nothing
    EXPECT_EQ(TOGGLE_SELECTION, 1);
    SET_TOGGLE_SELECTION();
    UPDATE_TOGGLE_SELECTION();
    EXPECT_EQ(UPDATE_SELECTION, 0);
    EXPECT_EQ(TOGGLE_SELECTION, c.mode);
    EXPECT_EQ(Current, c.current);
    int flags = 0;
    for (int f : WorldObjectSelected) flags += f;
    EXPECT_EQ(flags, c.flagsLeft);
    EXPECT_EQ(Buttons, c.mode ? std::vector<std::string>{} : std::vector<std::string>{"1 12 40179 1"});
  }
  // Unchanged mode since the last check: the request waits.
  SET_TOGGLE_SELECTION();
  UPDATE_TOGGLE_SELECTION();
  EXPECT_EQ(UPDATE_SELECTION, 1);
  UPDATE_SELECTION = 0;
  SendMessageHook = nullptr;
  InstallEditHooks(nullptr);
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  TOGGLE_SELECTION = PREV_TOGGLE_SELECTION = 0;
}

TEST(PanelKeys, ControlSpaceWhilePlaying) {
  ClearEditInput();
  LightingPreset* scene = EDIT_HOOKS.SceneLighting();
  scene->ambient[0] = 0.25f;
  nShaderVariables = 0;
  struct Case {
    int anim, shift, registered;
    int toggled, mode, colours;
    int recentred;  // the pointer back at the view's centre (the panel went off)
  };
  const Case cases[] = {
      {1, 0, 0, 0, 0, 0, 0},  // nothing registered
      {0, 1, 1, 0, 0, 0, 0},  // not playing
      {1, 1, 0, 1, 1, 1, 0},  // with Shift: on, with the colours
      {1, 0, 1, 1, 0, 0, 1},  // without: off again
      {1, 0, 1, 1, 1, 0, 0},
  };
  RENDERX = 640, RENDERY = 480;
  for (const Case& c : cases) {
    ANIM = c.anim;
    nShaderVariables = c.registered;
    TabKeys[332] = 1, TabKeys[' '] = 1, TabKeys[329] = c.shift;
    AmbientColorVariable[0] = 0;
    xMouse = 7, yMouse = 9;
    EXPECT_EQ(PublicPanelKeys(), c.toggled);
    EXPECT_EQ(xMouse, c.recentred ? 320 : 7);
    EXPECT_EQ(yMouse, c.recentred ? 240 : 9);
    EXPECT_EQ(TabKeys[' '], c.toggled ? 0 : 1);
    EXPECT_EQ(MODE_EDIT_PUBLIC_SHADER_VARIABLES, c.mode);
    EXPECT_EQ(MODE_EDIT_PUBLIC_SHADER_VARIABLES_AMBDAYLIGHT, c.colours);
    EXPECT_FLOAT_EQ(AmbientColorVariable[0], c.toggled ? 0.25f : 0);
  }
  ANIM = 0;
  nShaderVariables = 0;
  MODE_EDIT_PUBLIC_SHADER_VARIABLES = MODE_EDIT_PUBLIC_SHADER_VARIABLES_AMBDAYLIGHT = 0;
  RENDERX = RENDERY = 0;
  xMouse = yMouse = 0;
  ClearEditInput();
}

}  // namespace
