// The lighting commands through the command entry: the camera angles from the
// daylight vector (checked against numpy's float32 arithmetic), the daylight
// vector from the camera and its backup, the colour dialogs and presets, the
// light property texts of added objects, the order of added objects and the
// morph commands.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../../../support/temp_dir.h"
#include "editor/commands/lights.h"
#include "editor/dialogs/bridges.h"   // Required for: DialogCallAt(), ParamsValueDialog
#include "editor/dialogs/poses.h"     // Required for: REGARDSTOWINDMORPH
#include "editor/dialogs/texturetable.h"  // Required for: TEXTURE_NT
#include "editor/state/extra_tabs.h"  // Required for: LIGHTCOLOR
#include "editor/text/publicvalues.h"
#include "foundation/globals.h"  // Required for: Camera, Target, ExecutablePath
#include "mapping_fixture.h"
#include "scene_tables.h"

namespace {

class LightCommands : public MappingTest {};

TEST_F(LightCommands, CameraAnglesFromTheDaylightVector) {
  // x = int(atan(x / z) K), y = int(asin(-y) K), K = 4096 / 2 pi, in float32
  // (numpy); a heading that is not a number keeps the camera's x angle.
  struct Case {
    CVector v;
    int x, y;
  };
  const float h = 0.70710677f;
  const Case cases[] = {
      {{0, -1, 0}, 77, 1024},
      {{h, 0, h}, 512, 0},
      {{-h, 0, -h}, 512, 0},
      {{0.6f, -0.48f, 0.64f}, 490, 326},
      {{0, 1, 0}, 77, -1024},
      {{1, 0, 0}, 1024, 0},
      {{-0.3094264f, 0.20628425f, 0.9282791f}, -209, -135},
      {{0, 0, 0}, 77, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.x << " " << c.v.y << " " << c.v.z);
    Reset();
    Scene.CamXDep = 77;
    Scene.CamYDep = 55;
    Scene.DayLightVector = c.v;
    Run(322);
    EXPECT_EQ(Scene.CamXDep, c.x);
    EXPECT_EQ(Scene.CamYDep, c.y);
    EXPECT_TRUE(Log().empty());
  }
}

TEST_F(LightCommands, DaylightVectorFromTheCameraAndItsBackup) {
  AddWorld(Sample("w"));
  AddAdded(Sample("a"));
  Scene.World[0]->Modified = Scene.Added[0]->Modified = 0;
  Camera = CVector{1, 2, 3};
  Target = CVector{1, 2, -1};
  Run(40228);
  EXPECT_EQ(Scene.DayLightVector.z, -1.0f);
  EXPECT_EQ(Log(), std::vector<std::string>{"DAYLIGHTVECTOR 0 0 -1"});
  EXPECT_EQ(Scene.World[0]->Modified, 1);
  EXPECT_EQ(Scene.Added[0]->Modified, 1);

  // The camera on its target: the zero vector stays as it is.
  Target = Camera;
  Run(40228);
  EXPECT_EQ(Scene.DayLightVector.Norme(), 0.0f);

  Scene.DayLightVector = CVector{0.5f, -0.25f, 2};
  Run(319);
  Scene.DayLightVector = CVector{9, 9, 9};
  EXPECT_EQ(DAYLIGHTVECTORBACKUP.y, -0.25f);
  const size_t lines = Log().size();
  Run(320);
  EXPECT_EQ(Scene.DayLightVector.x, 0.5f);
  EXPECT_EQ(Scene.DayLightVector.z, 2.0f);
  EXPECT_EQ(Log(lines), std::vector<std::string>{"DAYLIGHTVECTOR 0.5 -0.25 2"});
}

TEST_F(LightCommands, DialogsTheyOpen) {
  struct Case {
    int id;
    const char* bridge;
    int arg;  // -1: none checked
  };
  const Case cases[] = {
      {40207, "SetColorC", 4}, {40171, "SetColorC", 1}, {647, "SetColorC", 2},
      {40178, "SetColorC", 3}, {15587, "ParamsValueDLC", -1}, {46100, "TextureSortC", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    ParamsValueDialog = 0;
    Run(c.id);
    ASSERT_EQ(Dialogs(), std::vector<std::string>{c.bridge});
    if (c.arg >= 0) EXPECT_EQ(DialogCallAt(0)->args[0], c.arg);
    EXPECT_EQ(ParamsValueDialog, 0);
  }
}

TEST_F(LightCommands, ColourBackupAndPresets) {
  Scene.Ambient.Init(0.1f, 0.2f, 0.3f, 1);
  Run(15811);
  Scene.Ambient.Init(0.9f, 0.9f, 0.9f, 1);
  Run(15812);
  EXPECT_EQ(Scene.Ambient.g, 0.2f);

  TempDir folder;
  char kept[sizeof ExecutablePath];
  memcpy(kept, ExecutablePath, sizeof kept);
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", folder.path.c_str());
  {
    FILE* f = fopen(folder.File("color_vector_presets.cfg").c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (int n = 1; n <= 4; ++n)
      fprintf(f,
              "PRESET%d\nAMBIENT 0.%d000 0.5000 0.5000\nINTERIOR 0.2500 0.2500 0.2500\n"
              "DAYLIGHT 1.0000 0.7500 0.%d000\nDAYLIGHTVECTOR 0.0000 -1.0000 0.%d000\n",
              n, n, n, n);
    fclose(f);
  }
  for (const bool shift : {false, true}) {
    SCOPED_TRACE(shift);
    Scene.DayLightVector = CVector{1, 0, 0};
    TabKeys[KEY_LSHIFT] = shift;
    Run(16102);  // preset 3
    EXPECT_FLOAT_EQ(Scene.Ambient.r, 0.3f);
    EXPECT_FLOAT_EQ(Scene.AmbientSecond.g, 0.25f);
    EXPECT_FLOAT_EQ(Scene.DayLightColor.b, 0.3f);
    EXPECT_FLOAT_EQ(Scene.DayLightVector.x, shift ? 0.0f : 1.0f);
    EXPECT_FLOAT_EQ(Scene.DayLightVector.z, shift ? 0.3f : 0.0f);
    EXPECT_EQ(Tooltip(), "LOAD COLOR PRESET");
  }
  TabKeys[KEY_LSHIFT] = 0;

  // Without a presets file it is written first, from the presets in memory.
  unlink(folder.File("color_vector_presets.cfg").c_str());
  PRESET[0].ambient[1] = 0.125f;
  Run(16100);
  EXPECT_FLOAT_EQ(Scene.Ambient.g, 0.125f);
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"color_vector_presets.cfg"});

  struct Fixed {
    int id;
    LightingPreset* from;
    const char* tooltip;
  };
  const Fixed fixed[] = {{16375, &DEFAULTCOLOR, "COLOR DEFAULT"}, {16376, &LOADCOLOR, "COLOR LOAD"}};
  for (const Fixed& c : fixed) {
    c.from->interior[0] = 0.0625f;
    Run(c.id);
    EXPECT_FLOAT_EQ(Scene.AmbientSecond.r, 0.0625f);
    EXPECT_EQ(Tooltip(), c.tooltip);
    c.from->interior[0] = 0.75f;
    Run(c.id);
    EXPECT_FLOAT_EQ(Scene.AmbientSecond.r, 0.75f);
  }
  memcpy(ExecutablePath, kept, sizeof kept);
}

TEST_F(LightCommands, LightPropertyTexts) {
  const char* const texts[19] = {
      "INIT : LIGHT TOP 1.00 0.50 0.25 RANGE 16.0 MEDIUMD PENUMBRA2",
      "INIT : LIGHT BOTTOM 1.00 0.50 0.25 RANGE 16.0 MEDIUMD PENUMBRA2",
      "INIT : LIGHT CENTER 1.00 0.50 0.25 RANGE 16.0 MEDIUMD PENUMBRA2",
      "INIT : SELFLIGHT TOP 1.00 0.50 0.25 RANGE 16.0 MEDIUMD PENUMBRA2",
      "INIT : SELFLIGHT BOTTOM 1.00 0.50 0.25 RANGE 16.0 MEDIUMD PENUMBRA2",
      "INIT : SELFLIGHT CENTER 1.00 0.50 0.25 RANGE 16.0 MEDIUMD PENUMBRA2",
      "INIT : LIGHT TOP 1.00 0.50 0.25 RANGE 16.0 LOWD PENUMBRA2",
      "INIT : LIGHT BOTTOM 1.00 0.50 0.25 RANGE 16.0 LOWD PENUMBRA2",
      "INIT : LIGHT CENTER 1.00 0.50 0.25 RANGE 16.0 LOWD PENUMBRA2",
      "INIT : SPOTLIGHT TOP 1.00 0.50 0.25 RANGE 16.0 MEDIUMD PENUMBRA2",
      "INIT : SPOTLIGHT BOTTOM 1.00 0.50 0.25 RANGE 16.0 MEDIUMD PENUMBRA2",
      "INIT : SPOTLIGHT TOP 1.00 0.50 0.25 RANGE 16.0 LOWD PENUMBRA2",
      "INIT : SPOTLIGHT BOTTOM 1.00 0.50 0.25 RANGE 16.0 LOWD PENUMBRA2",
      "INIT : SELFSPOTLIGHT TOP 1.00 0.50 0.25 RANGE 16.0 MEDIUMD PENUMBRA2",
      "INIT : SELFSPOTLIGHT BOTTOM 1.00 0.50 0.25 RANGE 16.0 MEDIUMD PENUMBRA2",
      "INIT : SELFSPOTLIGHT TOP 1.00 0.50 0.25 RANGE 16.0 LOWD PENUMBRA2",
      "INIT : SELFSPOTLIGHT BOTTOM 1.00 0.50 0.25 RANGE 16.0 LOWD PENUMBRA2",
      "INIT : SPOTMAP 1.00 0.50 0.25 RAD 1.0 NT 0 RANGE 16.0 MEDIUMD PENUMBRA2",
      "INIT : SPOTMAP 1.00 0.50 0.25 RAD 1.0 NT 0 RANGE 16.0 LOWD PENUMBRA2",
  };
  for (int k = 0; k < 19; ++k) {
    SCOPED_TRACE(15201 + k);
    Reset();
    for (int i = 0; i < 2; ++i) AddAdded(Sample("a"));
    Scene.Added[1]->AnimString = strdup("INIT : LIGHT TOP 0.50 0.50 0.50 RANGE 4.0 MEDIUMD PENUMBRA2");
    TOGGLE_ADDED = 1;
    Scene.Focus = 0;
    LIGHTCOLOR = {1, 0.5f, 0.25f, 1};
    TEXTURE_NT = -1;
    Run(15201 + k);
    ASSERT_NE(Scene.Added[0]->AnimString, nullptr);
    EXPECT_STREQ(Scene.Added[0]->AnimString, texts[k]);
    // Every added object read its text again: the other one carries its light.
    EXPECT_GE(Scene.Added[1]->Lights[0].Att, 0.0f);
    EXPECT_GE(Scene.Added[0]->Lights[0].Att, 0.0f);
  }
  // A texture number of its own; a selection gets one copy each.
  Reset();
  for (int i = 0; i < 3; ++i) AddAdded(Sample("a"));
  TOGGLE_ADDED = TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  TEXTURE_NT = 5;
  LIGHTCOLOR = {1, 0.5f, 0.25f, 1};
  Run(15219);
  EXPECT_STREQ(Scene.Added[0]->AnimString, "INIT : SPOTMAP 1.00 0.50 0.25 RAD 1.0 NT 5 RANGE 16.0 LOWD PENUMBRA2");
  EXPECT_STREQ(Scene.Added[2]->AnimString, Scene.Added[0]->AnimString);
  EXPECT_NE(Scene.Added[2]->AnimString, Scene.Added[0]->AnimString);
  EXPECT_EQ(Scene.Added[1]->AnimString, nullptr);

  // Nothing selected: no text given, every text read again all the same.
  Reset();
  for (int i = 0; i < 2; ++i) AddAdded(Sample("a"));
  Scene.Added[1]->AnimString = strdup("INIT : LIGHT TOP 0.50 0.50 0.50 RANGE 4.0 MEDIUMD PENUMBRA2");
  TOGGLE_ADDED = TOGGLE_SELECTION = 1;
  Run(15201);
  EXPECT_EQ(Scene.Added[0]->AnimString, nullptr);
  EXPECT_GE(Scene.Added[1]->Lights[0].Att, 0.0f);

  // World objects: refused; no current added object: silence.
  Reset();
  AddAdded(Sample("a"));
  Run(15201);
  EXPECT_EQ(Message(), kNothingToDo);
  Reset();
  AddAdded(Sample("a"));
  TOGGLE_ADDED = 1;
  Scene.Focus = 1;
  Run(15201);
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(Scene.Added[0]->AnimString, nullptr);
}

std::vector<std::string> AddedNames() {
  std::vector<std::string> names;
  for (int i = 0; i < Scene.nbAdded; ++i) names.push_back(Scene.Added[i]->Name);
  return names;
}

TEST_F(LightCommands, AddedObjectOrder) {
  struct Case {
    const char* name;
    int id, focus;
    std::vector<std::string> order;
    const char* tooltip;
  };
  const Case cases[] = {
      {"to first", 385, 1, {"b", "a", "c"}, "CHANGE ADDED OBJECT INDEX"},
      {"to last", 386, 0, {"b", "c", "a"}, "CHANGE ADDED OBJECT INDEX"},
      {"the first to first", 385, 0, {"a", "b", "c"}, ""},
      {"the last to last", 386, 2, {"a", "b", "c"}, ""},
      {"no current object", 385, 3, {"a", "b", "c"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    for (const char* n : {"a", "b", "c"}) AddAdded(Sample(n));
    TOGGLE_ADDED = 1;
    Scene.Focus = c.focus;
    Run(c.id);
    EXPECT_EQ(AddedNames(), c.order);
    EXPECT_EQ(Tooltip(), c.tooltip);
    EXPECT_EQ(Message(), "");
  }
  Reset();
  AddAdded(Sample("a"));
  TOGGLE_ADDED = 1;
  Run(387);
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"ChangeIndexC"});
  for (const int mode : {0, 2, 3}) {  // world objects, a selection, TOGGLE_ADDED not exactly 1
    Reset();
    AddAdded(Sample("a"));
    AddAdded(Sample("b"));
    Scene.Focus = 1;
    TOGGLE_ADDED = mode == 3 ? 2 : mode == 2;
    TOGGLE_SELECTION = mode == 2;
    Run(385);
    EXPECT_EQ(Message(), kNothingToDo);
    EXPECT_EQ(AddedNames(), (std::vector<std::string>{"a", "b"}));
  }
}

TEST_F(LightCommands, MorphCommands) {
  // The wind morphs open the generation dialog with their mode.
  for (const int id : {15001, 15664}) {
    Reset();
    AddAdded(Sample("a"));
    TOGGLE_ADDED = 1;
    REGARDSTOWINDMORPH = 0;
    Run(id);
    EXPECT_EQ(REGARDSTOWINDMORPH, id == 15001 ? 1 : 2);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"GenerateHazardMorphC"});
    Reset();
    AddAdded(Sample("a"));
    Run(id);
    EXPECT_EQ(Message(), "Can not apply to World Object only Additionnals.");
    Reset();
    TOGGLE_ADDED = 1;
    Run(id);
    EXPECT_EQ(Message(), kNothingToDo);
    EXPECT_TRUE(Dialogs().empty());
  }

  // Unkeying puts key 0 back into the vertices and drops the keys.
  const auto keyed = [] {
    CObject3D* o = Sample("a");
    for (int k = 0; k < 2; ++k) {
      o->Keys[k] = new CShortVertex[o->nVertices]();
      for (int i = 0; i < o->nVertices; ++i) o->Keys[k][i].Stok.Init(i + k, 1, 2);
    }
    o->nKeys = 2;
    return o;
  };
  for (const bool multiple : {false, true}) {
    SCOPED_TRACE(multiple);
    Reset();
    AddAdded(keyed());
    AddAdded(keyed());
    TOGGLE_ADDED = 1;
    TOGGLE_SELECTION = multiple;
    Scene.Focus = 1;
    WorldObjectSelected[0] = 1;
    Run(15006);
    CObject3D* done = Scene.Added[multiple ? 0 : 1];
    CObject3D* kept = Scene.Added[multiple ? 1 : 0];
    EXPECT_EQ(done->nKeys, 0);
    EXPECT_EQ(done->Vertices[3].Stok.x, 3.0f);
    EXPECT_EQ(done->Vertices[3].Stok.z, 2.0f);
    EXPECT_EQ(kept->nKeys, 2);
  }
  Reset();
  AddAdded(Sample("a"));
  Run(15006);
  EXPECT_EQ(Message(), kNothingToDo);
}

}  // namespace
