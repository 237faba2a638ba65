// The scene light and colour dialogs (what they show, store and log, and the
// logged lines replayed) and the editor settings dialog (defaults, immediate
// switches, what OK applies and cuts, the vegetation rebuild, the file written
// after Cancel).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "editor/commands/commands.h"  // Required for: FindCommand()
#include "editor/core/interface/settings.h"
#include "editor/state/editlog.h"
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/scenelights.h"
#include "editor/dialogs/settingsdialog.h"
#include "editor/state/capture.h"        // Required for: TRI_screen_x, TRI_screen_y
#include "editor/state/extra_scripts.h"  // Required for: GHOST_MANIA
#include "editor/state/extra_tabs.h"     // Required for: LIGHTCOLOR
#include "editor/state/folders.h"
#include "editor/text/editinput.h"  // Required for: params_icons_family
#include "editor/textcommands/textcommands.h"  // Required for: script_command()
#include "editor/toolkit/panel.h"   // Required for: TAG_RELOAD_ICONS
#include "mesh/object/object3d.h"   // Required for: SIZE_LIGHTMAPS
#include "platform/duzod/startup.h"
#include "platform/kit/drive.h"
#include "platform/kit/window.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: SaveLEVELEDITConfigHook
#include "scene/sceneio.h"
#include "world/vegetal.h"

namespace {

// One control as the tree shows it: its text and its value (slider value or
// button state, empty for fields).
struct Shown {
  const char* outlet;
  std::string text, value;
};

class SettingsDialogs : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    Keep(LIGHTCOLOR), Keep(Scene.Ambient), Keep(Scene.AmbientSecond), Keep(Scene.DayLightColor);
    Keep(Render.lights[2]), Keep(Scene.LightPenumbra[2]), Keep(Scene.lodlight[2]);
    Keep(TEXTURES_DIRECTORY), Keep(OBJECTS_DIRECTORY), Keep(NameOfBackGroundImage), Keep(current_path_textures);
    Keep(DEF_SIZE_LIGHTMAP_INIT), Keep(SIZE_LIGHTMAPS), Keep(Scene.LightmapSize), Keep(TRI_screen_x);
    Keep(TRI_screen_y), Keep(RESOLUTION_ERL), Keep(DIVISION_ERL), Keep(params_icons_family);
    Keep(TAG_RELOAD_ICONS), Keep(Scene.MetaVegetation), Keep(Scene.VegetalFullShadowMaps);
    Keep(Scene.ShadowsInLightmaps), Keep(VELMORA_FULL_ON_RETINA), Keep(GHOST_MANIA), Keep(THREADSCALC);
    Keep(Scene.Displacement), Keep(Scene.VegetalMode), Keep(exit_settings), Keep(var_color);
    Keep(SaveLEVELEDITConfigHook);
    ScriptEditLogReset();
  }
  void TearDown() override {
    SceneFreeVegetals(&Scene, 0);
    ScriptEditLogReset();
    for (auto k = kept.rbegin(); k != kept.rend(); ++k) memcpy(k->at, k->bytes.data(), k->bytes.size());
    DialogTest::TearDown();
  }
  template <class T>
  void Keep(T& v) {
    const unsigned char* p = (const unsigned char*)&v;
    kept.push_back({&v, std::vector<unsigned char>(p, p + sizeof v)});
  }

  // The controls of a shown window by outlet, read back from ControlTree.
  std::map<std::string, Shown> Tree(const char* outlet) const {
    static char text[1 << 16];
    kit::ControlTree(text, sizeof text);
    std::map<std::string, Shown> controls;
    std::istringstream lines(text);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
      if (line.compare(0, 7, "window ") == 0) {
        inside = line.compare(7, strlen(outlet) + 1, std::string(outlet) + " ") == 0;
        continue;
      }
      if (!inside || line.size() < 3) continue;
      const size_t name = line.find(' ', 2) + 1, quote = line.find('"', name);
      Shown s{nullptr, "", ""};
      size_t at = quote + 1;
      for (; at < line.size() && line[at] != '"'; at++) {
        if (line[at] == '\\' && at + 1 < line.size()) {
          const char e = line[++at];
          s.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          s.text += line[at];
        }
      }
      std::istringstream rest(line.substr(at + 1));
      std::string word;
      for (int k = 0; k < 4; k++) rest >> word;  // the frame
      rest >> s.value;
      controls[line.substr(name, quote - 1 - name)] = s;
    }
    return controls;
  }
  void ExpectShown(const char* outlet, const std::vector<Shown>& table, const char* when) {
    const std::map<std::string, Shown> tree = Tree(outlet);
    for (const Shown& row : table) {
      auto it = tree.find(row.outlet);
      ASSERT_NE(it, tree.end()) << when << ": " << row.outlet;
      EXPECT_EQ(it->second.text, row.text) << when << ": " << row.outlet;
      EXPECT_EQ(it->second.value, row.value) << when << ": " << row.outlet;
    }
  }
  static std::string LastLine() { return nScriptEdit_Log ? ScriptEdit_Log[nScriptEdit_Log - 1] : ""; }
  kit::Slider* Slider(const char* outlet, const char* name) const { return Get<kit::Slider>(outlet, name); }
  kit::TextField* Field(const char* name) const { return Get<kit::TextField>("settings", name); }
  int State(const char* outlet, const char* name) const { return Get<kit::Button>(outlet, name)->state; }
  // A click along a slider at fraction f of its width (a drag released there).
  bool ClickSlider(const char* outlet, const char* name, double f) {
    kit::Control* c = Control(outlet, name);
    if (!kit::DriverClickInWindow(Window(outlet), c->frame.x + f * c->frame.w, c->frame.y + c->frame.h / 2, false))
      return false;
    Pump();
    return true;
  }

  // Vegetation entry i from a definition (levels, size, leaf level) at x.
  void AddVegetal(int levels, float size, int leafLevel, float x, int drawing) {
    const int i = Scene.nbVegetals++;
    unsigned char* record = (unsigned char*)calloc(28, 4);
    SetVegetalRecordInt(record, 0, levels);
    for (int k = 1; k <= 5; k++) SetVegetalRecordFloat(record, k, 0.5f);
    SetVegetalRecordFloat(record, 6, 5.9f);  // sides, a whole number in the parameters
    SetVegetalRecordFloat(record, 7, 30.0f);
    SetVegetalRecordFloat(record, 8, 0.25f);
    SetVegetalRecordFloat(record, 9, size);
    SetVegetalRecordInt(record, 10, leafLevel);
    for (int k = 18; k < 28; k++) SetVegetalRecordInt(record, k, k);
    Scene.VegetalData[i] = record;
    CVegetal* near = new CVegetal;
    CVegetal* far = new CVegetal;
    near->params = SceneVegetalParams(record);
    for (CVegetal* v : {near, far}) {
      v->position.Init(x, 1, 2);
      v->leavesOnly = drawing;
      v->seed = 777;  // a rebuilt vegetal is generated anew
    }
    Scene.Vegetals[i] = {near, far};
  }

  struct Kept {
    void* at;
    std::vector<unsigned char> bytes;
  };
  std::vector<Kept> kept;
};

void PutLight(int n, float r, float g, float b, float att, float range, int shadow) {
  CLight3D& l = Render.lights[n];
  l.pos[0] = 1, l.pos[1] = 2, l.pos[2] = 3;
  l.color[0] = r, l.color[1] = g, l.color[2] = b;
  l.attenuation = att;
  l.range = range;
  l.shadow = shadow;
}

}  // namespace

TEST_F(SettingsDialogs, LightShowsEditsAndLogsOneLight) {
  kit::OrderFront(Window("light"));
  ExpectShown("light",
              {{"sliderR", "", "0"}, {"sliderAtt", "", "0"}, {"sliderFOff", "", "0"}, {"nfo", "", ""},
               {"donot", "Do not cast shadows", "0"}, {"high", "High", "0"}, {"medium", "Medium", "0"},
               {"low", "Low", "0"}},
              "awakeFromNib");
  const struct {
    const char* slider;
    double low, high;
  } ranges[] = {{"sliderR", 0, 1},         {"sliderG", 0, 1},       {"sliderB", 0, 1},
                {"sliderAtt", 0.02, 0.8}, {"sliderRange", 0, 50}, {"sliderFOff", 0, 1}};
  for (const auto& r : ranges) {
    EXPECT_DOUBLE_EQ(Slider("light", r.slider)->minValue, r.low) << r.slider;
    EXPECT_DOUBLE_EQ(Slider("light", r.slider)->maxValue, r.high) << r.slider;
  }
  EXPECT_EQ(selectedlightcasting, 1);

  PutLight(2, 0.5f, 0.25f, 1, 0.4f, 12, 0);
  Scene.LightPenumbra[2] = 0.3f;
  Scene.lodlight[2] = 1;
  LightParamC(2);
  ASSERT_TRUE(Window("light")->visible);
  ExpectShown("light",
              {{"sliderR", "", "0.5"}, {"sliderG", "", "0.25"}, {"sliderB", "", "1"}, {"sliderAtt", "", "0.4"},
               {"sliderRange", "", "12"}, {"sliderFOff", "", "0.3"},
               {"nfo", "Light n\xb0" "2\n Att:0.400 Range:12.000 FOff:0.300", ""},
               {"donot", "Do not cast shadows", "1"}, {"high", "High", "0"}, {"medium", "Medium", "1"},
               {"low", "Low", "0"}},
              "set:");
  EXPECT_EQ(selectedlightcasting, 0);

  // A drag on the attenuation rewrites the text without the blank.
  ASSERT_TRUE(ClickSlider("light", "sliderAtt", 0.5));
  char shown[128];
  snprintf(shown, sizeof shown, "Light n\xb0" "2\nAtt:%3.3f Range:12.000 FOff:0.300", Slider("light", "sliderAtt")->value);
  EXPECT_STREQ(Get<kit::TextField>("light", "nfo")->value, shown);
  EXPECT_NEAR(Slider("light", "sliderAtt")->value, 0.41, 0.01);
  ASSERT_TRUE(Press("light", "donot"));
  EXPECT_EQ(State("light", "donot"), 0);
  ASSERT_TRUE(Press("light", "low"));
  EXPECT_EQ(State("light", "medium"), 0);
  EXPECT_EQ(State("light", "low"), 1);
  Slider("light", "sliderG")->value = 0.75;
  Slider("light", "sliderRange")->value = 20;
  Slider("light", "sliderAtt")->value = 0.5;
  ASSERT_TRUE(Press("light", "doOk"));
  EXPECT_FALSE(Window("light")->visible);
  const CLight3D& l = Render.lights[2];
  EXPECT_FLOAT_EQ(l.color[1], 0.75f);
  EXPECT_FLOAT_EQ(l.attenuation, 0.5f);
  EXPECT_FLOAT_EQ(l.range, 20);
  EXPECT_EQ(l.shadow, 1);
  EXPECT_EQ(Scene.lodlight[2], 2);
  EXPECT_FLOAT_EQ(Scene.LightPenumbra[2], 0.3f);
  const std::string line = LastLine();
  EXPECT_EQ(line, "ADDLIGHT 2 POSITION 1.000 2.000 3.000 COLOR 0.500 0.750 1.000 AR 0.500 20.000");
  // The line replays the colour, attenuation and range.
  PutLight(2, 0, 0, 0, 0.1f, 1, 1);
  script_command(line.c_str(), &Scene);
  EXPECT_FLOAT_EQ(l.color[0], 0.5f);
  EXPECT_FLOAT_EQ(l.color[1], 0.75f);
  EXPECT_FLOAT_EQ(l.attenuation, 0.5f);
  EXPECT_FLOAT_EQ(l.range, 20);

  // Cancel stores and logs nothing.
  const int lines = nScriptEdit_Log;
  LightParamC(2);
  Slider("light", "sliderR")->value = 0.1;
  ASSERT_TRUE(Press("light", "doForget"));
  EXPECT_FLOAT_EQ(l.color[0], 0.5f);
  EXPECT_EQ(nScriptEdit_Log, lines);
  // A light number outside the table changes and logs nothing.
  LightParamC(RENDER_LIGHTS);
  ASSERT_TRUE(Press("light", "doOk"));
  EXPECT_EQ(nScriptEdit_Log, lines);
}

TEST_F(SettingsDialogs, ColorEditsTheFourSceneColours) {
  kit::OrderFront(Window("color"));
  ExpectShown("color",
              {{"slider1", "", "0"}, {"slider2", "", "0"}, {"slider3", "", "0"}, {"mul2", "x2", "0"},
               {"mul3", "x3", "0"}, {"div2", "/2", "0"}, {"div3", "/3", "0"}},
              "awakeFromNib");
  kit::CloseWindow(Window("color"));
  for (const char* s : {"slider1", "slider2", "slider3"}) {
    EXPECT_DOUBLE_EQ(Slider("color", s)->minValue, 0) << s;
    EXPECT_DOUBLE_EQ(Slider("color", s)->maxValue, 1) << s;
  }
  const struct {
    int mode;
    CRGBA* colour;  // null: the light colour
    const char* title;
    const char* line;
  } modes[] = {
      {1, &Scene.Ambient, "Ambient Color", "AMBIENT 0.500 0.250 1.000"},
      {2, &Scene.AmbientSecond, "Interior Ambient Color", "AMBIENTINTERIOR 0.500 0.250 1.000"},
      {3, nullptr, "Light Color", "LIGHTCOLOR 0.500 0.250 1.000"},
      {4, &Scene.DayLightColor, "Day Light Color", "DAYLIGHT 0.500 0.250 1.000"},
  };
  for (const auto& m : modes) {
    float* rgb[3] = {m.colour ? &m.colour->r : &LIGHTCOLOR.r, m.colour ? &m.colour->g : &LIGHTCOLOR.g,
                     m.colour ? &m.colour->b : &LIGHTCOLOR.b};
    *rgb[0] = 0.125f, *rgb[1] = 0.5f, *rgb[2] = 0.75f;
    SetColorC(m.mode);
    ASSERT_TRUE(Window("color")->visible) << m.mode;
    EXPECT_STREQ(Window("color")->title, m.title);
    ExpectShown("color", {{"slider1", "", "0.125"}, {"slider2", "", "0.5"}, {"slider3", "", "0.75"}}, m.title);
    Slider("color", "slider1")->value = 0.5;
    Slider("color", "slider2")->value = 0.25;
    Slider("color", "slider3")->value = 1;
    ASSERT_TRUE(Press("color", "doOk"));
    EXPECT_FALSE(Window("color")->visible);
    EXPECT_EQ(LastLine(), m.line);
    EXPECT_FLOAT_EQ(*rgb[1], 0.25f) << m.title;
    // The logged line replays.
    *rgb[0] = *rgb[1] = *rgb[2] = 0;
    script_command(LastLine().c_str(), &Scene);
    EXPECT_FLOAT_EQ(*rgb[0], 0.5f) << m.title;
    EXPECT_FLOAT_EQ(*rgb[1], 0.25f) << m.title;
    EXPECT_FLOAT_EQ(*rgb[2], 1.0f) << m.title;
  }
  // Another mode keeps the title and the sliders; its OK logs nothing.
  const int lines = nScriptEdit_Log;
  for (int mode : {0, 5}) {
    SetColorC(mode);
    EXPECT_STREQ(Window("color")->title, "Day Light Color");
    ExpectShown("color", {{"slider1", "", "0.5"}, {"slider2", "", "0.25"}, {"slider3", "", "1"}}, "other mode");
    ASSERT_TRUE(Press("color", "doOk"));
    EXPECT_EQ(nScriptEdit_Log, lines);
    EXPECT_FALSE(Window("color")->visible);
  }
}

TEST_F(SettingsDialogs, ColourButtonsScaleOnlyTheSliders) {
  const struct {
    const char* button;
    float in[3], out[3];
  } cases[] = {
      {"mul2", {0.6f, 0.3f, 0.1f}, {1.0f, 0.6f, 0.2f}},
      {"mul3", {0.2f, 0.5f, 0.0f}, {0.6f, 1.0f, 0.0f}},
      {"div2", {0.5f, 1.0f, 0.1f}, {0.25f, 0.5f, 0.05f}},
      {"div3", {0.9f, 0.3f, 1.0f}, {0.3f, 0.1f, 0.33333334f}},
  };
  Scene.Ambient.Init(0.2f, 0.2f, 0.2f);
  for (const auto& c : cases) {
    SetColorC(1);
    const char* names[3] = {"slider1", "slider2", "slider3"};
    for (int k = 0; k < 3; k++) Slider("color", names[k])->value = c.in[k];
    ASSERT_TRUE(Press("color", c.button)) << c.button;
    for (int k = 0; k < 3; k++) EXPECT_NEAR(Slider("color", names[k])->value, c.out[k], 1e-6) << c.button << k;
    EXPECT_FLOAT_EQ(Scene.Ambient.r, 0.2f) << c.button;
    ASSERT_TRUE(Press("color", "doForget"));
  }
  EXPECT_EQ(nScriptEdit_Log, 0);
}

TEST_F(SettingsDialogs, SettingsShowTheirValues) {
  kit::OrderFront(Window("settings"));
  ExpectShown("settings", {{"skin", "", std::to_string(params_icons_family + 1)}}, "awakeFromNib");
  EXPECT_DOUBLE_EQ(Slider("settings", "skin")->minValue, 1);
  EXPECT_DOUBLE_EQ(Slider("settings", "skin")->maxValue, 3);
  kit::CloseWindow(Window("settings"));

  snprintf(TEXTURES_DIRECTORY, sizeof TEXTURES_DIRECTORY, "/data/textures");
  snprintf(OBJECTS_DIRECTORY, sizeof OBJECTS_DIRECTORY, "/data/caf\xc3\xa9");  // UTF-8
  snprintf(NameOfBackGroundImage, sizeof NameOfBackGroundImage, "/data/wall.png");
  DEF_SIZE_LIGHTMAP_INIT = 16, TRI_screen_x = 320, TRI_screen_y = 200, RESOLUTION_ERL = 96, DIVISION_ERL = 250;
  params_icons_family = 2;
  Scene.MetaVegetation = 1, Scene.VegetalFullShadowMaps = 0, Scene.ShadowsInLightmaps = 1, Scene.Displacement = 0;
  VELMORA_FULL_ON_RETINA = 1, GHOST_MANIA = 0, THREADSCALC = 1;
  SettingsC();
  ASSERT_TRUE(Window("settings")->visible);
  ExpectShown("settings",
              {{"textures", "/data/textures", ""}, {"objects", "/data/caf\xe9", ""},
               {"background", "/data/wall.png", ""}, {"lsize", "16", ""}, {"trix", "320", ""},
               {"triy", "200", ""}, {"rez", "96", ""}, {"div", "250", ""}, {"skin", "", "3"},
               {"meta", "Meta trees", "1"}, {"rigid", "Rigid trees", "0"},
               {"fullshdmap", "Full shadow maps", "0"}, {"onlyleaves", "Leaves only", "1"},
               {"lightmapshadows", "In light maps", "1"}, {"bspshadows", "Shadow trees", "0"},
               {"retina", "Full resolution on Retina displays", "1"}, {"ghost", "Keep ghosts of booleans", "0"},
               {"multithread", "Light maps on worker threads", "1"}, {"displacement", "Displacement", "0"}},
              "set");
  EXPECT_EQ(tagvegdefmeta, 1);
}

TEST_F(SettingsDialogs, SwitchesActAtOnceAndStayAfterCancel) {
  const struct {
    const char* control;
    const char* partner;  // the radio button turned off, null for a check box
    int* global;
    int before, after;
  } cases[] = {
      {"meta", "rigid", &Scene.MetaVegetation, 0, 1},
      {"rigid", "meta", &Scene.MetaVegetation, 1, 0},
      {"fullshdmap", "onlyleaves", &Scene.VegetalFullShadowMaps, 0, 1},
      {"onlyleaves", "fullshdmap", &Scene.VegetalFullShadowMaps, 1, 0},
      {"lightmapshadows", "bspshadows", &Scene.ShadowsInLightmaps, 0, 1},
      {"bspshadows", "lightmapshadows", &Scene.ShadowsInLightmaps, 1, 0},
      {"retina", nullptr, &VELMORA_FULL_ON_RETINA, 0, 1},
      {"retina", nullptr, &VELMORA_FULL_ON_RETINA, 1, 0},
      {"retina", nullptr, &VELMORA_FULL_ON_RETINA, 2, 1},  // only the lowest bit counts
      {"ghost", nullptr, &GHOST_MANIA, 1, 0},
      {"multithread", nullptr, &THREADSCALC, 1, 0},  // the box shows the global
      {"multithread", nullptr, &THREADSCALC, 0, 1},
      {"displacement", nullptr, &Scene.Displacement, 0, 1},
      {"displacement", nullptr, &Scene.Displacement, 1, 0},
  };
  for (const auto& c : cases) {
    *c.global = c.before;
    SettingsC();
    ASSERT_TRUE(Press("settings", c.control)) << c.control;
    EXPECT_EQ(*c.global, c.after) << c.control << " from " << c.before;
    EXPECT_EQ(State("settings", c.control), c.partner || c.after ? 1 : 0) << c.control;
    if (c.partner) EXPECT_EQ(State("settings", c.partner), 0) << c.control;
    ASSERT_TRUE(Press("settings", "doForget"));
    EXPECT_EQ(exit_settings, -1);
    EXPECT_EQ(*c.global, c.after) << c.control << " after Cancel";
  }
}

TEST_F(SettingsDialogs, OkAppliesTheFieldsAndTheSlider) {
  const struct {
    const char* field;
    const char* text;
    int* global;
    int expected;  // -1: unchanged
  } cases[] = {
      {"lsize", "32", &DEF_SIZE_LIGHTMAP_INIT, 32}, {"lsize", "abc", &DEF_SIZE_LIGHTMAP_INIT, -1},
      {"lsize", "0", &DEF_SIZE_LIGHTMAP_INIT, -1},  {"lsize", "-8", &DEF_SIZE_LIGHTMAP_INIT, -1},
      {"trix", "640x", &TRI_screen_x, 640},         {"trix", "", &TRI_screen_x, -1},
      {"triy", "480", &TRI_screen_y, 480},          {"triy", "-1", &TRI_screen_y, -1},
      {"rez", "128", &RESOLUTION_ERL, 128},         {"rez", "none", &RESOLUTION_ERL, -1},
      {"div", "300", &DIVISION_ERL, 300},           {"div", " 0", &DIVISION_ERL, -1},
  };
  for (const auto& c : cases) {
    DEF_SIZE_LIGHTMAP_INIT = SIZE_LIGHTMAPS = Scene.LightmapSize = 16;
    TRI_screen_x = 320, TRI_screen_y = 200, RESOLUTION_ERL = 96, DIVISION_ERL = 250;
    const int before = *c.global;
    SettingsC();
    ASSERT_TRUE(kit::DriverSetText(Field(c.field), c.text));
    TAG_RELOAD_ICONS = 0;
    ASSERT_TRUE(Press("settings", "doOk"));
    EXPECT_EQ(exit_settings, 1);
    EXPECT_FALSE(Window("settings")->visible);
    EXPECT_EQ(TAG_RELOAD_ICONS, 1);
    EXPECT_EQ(*c.global, c.expected < 0 ? before : c.expected) << c.field << " \"" << c.text << "\"";
    if (c.global == &DEF_SIZE_LIGHTMAP_INIT) {
      EXPECT_EQ(SIZE_LIGHTMAPS, *c.global) << c.text;
      EXPECT_EQ(Scene.LightmapSize, *c.global) << c.text;
    }
  }
  // The slider released at 2.7 rests on 2: icon family 1.
  params_icons_family = 0;
  SettingsC();
  ASSERT_TRUE(ClickSlider("settings", "skin", 0.85));
  EXPECT_DOUBLE_EQ(Slider("settings", "skin")->value, 2);
  ASSERT_TRUE(Press("settings", "doOk"));
  EXPECT_EQ(params_icons_family, 1);
  // Cancel applies neither the fields nor the slider.
  SettingsC();
  ASSERT_TRUE(kit::DriverSetText(Field("lsize"), "64"));
  Slider("settings", "skin")->value = 3;
  ASSERT_TRUE(Press("settings", "doForget"));
  EXPECT_EQ(DEF_SIZE_LIGHTMAP_INIT, 16);
  EXPECT_EQ(params_icons_family, 1);
}

TEST_F(SettingsDialogs, OkCutsTheTextsToTheirBuffers) {
  const std::string a1500(1500, 'a'), a3000(3000, 'w');
  const struct {
    const char* field;
    std::string text;
    const char* global;
    std::string expected;
  } cases[] = {
      {"textures", "/data/caf\xe9", TEXTURES_DIRECTORY, "/data/caf\xc3\xa9"},
      {"textures", a1500, TEXTURES_DIRECTORY, a1500.substr(0, 1023)},
      // A character that does not fit whole is left out.
      {"objects", std::string(1022, 'o') + "\xe9", OBJECTS_DIRECTORY, std::string(1022, 'o')},
      {"background", a3000, NameOfBackGroundImage, a3000.substr(0, 2047)},
      {"background", "/nowhere/wall.png", NameOfBackGroundImage, "/nowhere/wall.png"},
  };
  for (const auto& c : cases) {
    SettingsC();
    Field(c.field)->SetString(c.text.c_str());
    ASSERT_TRUE(Press("settings", "doOk"));
    EXPECT_EQ(std::string(c.global), c.expected) << c.field << " of " << c.text.size() << " bytes";
  }
}

TEST_F(SettingsDialogs, ChangedVegetationKindRebuildsTheEntries) {
  AddVegetal(3, 2.0f, 1, 10, 1);
  AddVegetal(3, 2.0f, 1, 20, 0);  // equal to the first: its clone
  AddVegetal(4, 1.5f, 2, 30, 0);
  Scene.MetaVegetation = 1;
  Scene.VegetalMode = 1;
  CVegetal* first = Scene.Vegetals[0].Near;
  // An entry without a stored definition sharing the first one's tree.
  CObject3D* trunk = new CObject3D;
  first->objects[0] = trunk;
  CVegetal* keeper = new CVegetal;
  keeper->shared = 1;
  keeper->objects[0] = trunk;
  Scene.Vegetals[3] = {keeper, new CVegetal};
  Scene.nbVegetals = 4;

  // The kind unchanged: nothing is rebuilt.
  SettingsC();
  ASSERT_TRUE(Press("settings", "meta"));
  ASSERT_TRUE(Press("settings", "doOk"));
  EXPECT_EQ(Scene.Vegetals[0].Near, first);
  EXPECT_EQ(first->seed, 777);
  // Changed and cancelled: the flag stays, nothing is rebuilt, and the next
  // opening takes the flag as it is.
  SettingsC();
  ASSERT_TRUE(Press("settings", "rigid"));
  ASSERT_TRUE(Press("settings", "doForget"));
  EXPECT_EQ(Scene.MetaVegetation, 0);
  EXPECT_EQ(Scene.Vegetals[0].Near->seed, 777);
  SettingsC();
  EXPECT_EQ(tagvegdefmeta, 0);
  ASSERT_TRUE(Press("settings", "meta"));
  ASSERT_TRUE(Press("settings", "rigid"));
  ASSERT_TRUE(Press("settings", "doOk"));
  EXPECT_EQ(Scene.Vegetals[0].Near->seed, 777);

  // meta then rigid with a meta scene: every entry made again as rigid trees.
  Scene.MetaVegetation = 1;
  SettingsC();
  ASSERT_TRUE(Press("settings", "meta"));
  ASSERT_TRUE(Press("settings", "rigid"));
  ASSERT_TRUE(Press("settings", "doOk"));
  const struct {
    float x;
    int drawing, shared, seed, sides, tex0, bump4;
  } expected[] = {{10, 1, 0, 0, 5, 18, 27}, {20, 0, 1, 0, 5, 18, 27}, {30, 0, 0, 3, 5, 18, 27}};
  ASSERT_EQ(Scene.nbVegetals, 4);
  // The entry that could not be rebuilt keeps the tree it shared, now its own.
  EXPECT_EQ(Scene.Vegetals[3].Near, keeper);
  EXPECT_EQ(keeper->shared, 0);
  ASSERT_EQ(keeper->objects[0], trunk);
  EXPECT_EQ(trunk->nVertices, 0);
  for (int i = 0; i < 3; i++) {
    const auto& e = expected[i];
    for (CVegetal* v : {Scene.Vegetals[i].Near, Scene.Vegetals[i].Far}) {
      ASSERT_NE(v, nullptr) << i;
      EXPECT_EQ(v->useMetaballs, 0) << i;
      EXPECT_FLOAT_EQ(v->position.x, e.x) << i;
      EXPECT_FLOAT_EQ(v->position.z, 2) << i;
      EXPECT_EQ(v->leavesOnly, e.drawing) << i;
      EXPECT_EQ(v->shared, e.shared) << i;
      if (!e.shared) EXPECT_EQ(v->seed, e.seed) << i;  // 3 for each entry generated before it
      EXPECT_EQ(v->mode, 1) << i;
      EXPECT_EQ(v->tex[0], e.tex0) << i;
      EXPECT_EQ(v->bump[4], e.bump4) << i;
      ASSERT_NE(v->params, nullptr) << i;
      EXPECT_EQ(v->params->sides, e.sides) << i;
      EXPECT_EQ(v->params->random, &hazard) << i;
    }
    EXPECT_NE(Scene.Vegetals[i].Near, Scene.Vegetals[i].Far);
  }
  EXPECT_EQ(Scene.Vegetals[1].Near->params, Scene.Vegetals[1].Far->params);
}

TEST_F(SettingsDialogs, TheSettingsCommandWritesTheFileAfterCancel) {
  SaveLEVELEDITConfigHook = [] { EditorSaveLEVELEDITConfig(); };
  snprintf(NameOfBackGroundImage, sizeof NameOfBackGroundImage, "%s", DefaultNameOfBackGroundImage);
  VELMORA_FULL_ON_RETINA = 0;
  // The retina click waits in the event queue, then the command's opening
  // takes the queued cancel: both are delivered inside the command's wait.
  SettingsC();
  ASSERT_TRUE(kit::DriverClickControl(Window("settings"), Control("settings", "retina")));
  ASSERT_TRUE(DialogAnswerCancel());
  CommandBody settings = FindCommand(296);
  ASSERT_NE(settings, nullptr);
  settings(296);
  EXPECT_EQ(exit_settings, -1);
  EXPECT_EQ(VELMORA_FULL_ON_RETINA, 1);
  EXPECT_FALSE(Window("settings")->visible);
  std::ifstream in(SettingsPath());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("retina = [on]\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("wallpaper = [default]\n"), std::string::npos) << text.str();
}

// The wallpaper choice waits for the picture picker (answered through the
// queue): a chosen picture shows in the field, and only OK takes it.
TEST_F(SettingsDialogs, WallpaperChoiceWaitsForThePicker) {
  const std::string pictures = Folder("wallpapers");
  FILE* f = fopen((pictures + "/sky.png").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  snprintf(current_path_textures, sizeof current_path_textures, "%s", pictures.c_str());
  snprintf(NameOfBackGroundImage, sizeof NameOfBackGroundImage, "/old/wall.png");
  for (bool chosen : {false, true}) {
    SettingsC();
    ASSERT_TRUE(chosen ? DialogAnswerPath((pictures + "/sky.png").c_str()) : DialogAnswerCancel());
    ASSERT_TRUE(Press("settings", "doImage"));
    EXPECT_FALSE(Window("loadimg")->visible);
    EXPECT_TRUE(Window("settings")->visible);
    EXPECT_EQ(std::string(Field("background")->value), chosen ? pictures + "/sky.png" : "/old/wall.png");
    EXPECT_STREQ(NameOfBackGroundImage, "/old/wall.png");
    ASSERT_TRUE(Press("settings", "doOk"));
    EXPECT_EQ(std::string(NameOfBackGroundImage), chosen ? pictures + "/sky.png" : "/old/wall.png");
  }
}
