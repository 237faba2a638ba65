// Scene modules: a module scene saved with the scene writer is loaded over the
// edited scene, its script runs OPEN at load, LOOP each frame and CLOSE at the
// stop; the refusals, the camera given back, and the white and spot textures of
// a module that does not share the tab's textures.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "../tabs_fixture.h"
#include "editor/state/extra_drawing.h"  // Required for: module_name, present
#include "editor/state/interface.h"  // Required for: NUM_SCN_ONGLETS
#include "editor/tabs/modules.h"
#include "editor/tabs/sceneonglet.h"
#include "editor/text/editinput.h"  // Required for: LEVELEDIT_TIME_DT, RENDERX, RENDERY
#include "foundation/globals.h"      // Required for: parentdir
#include "foundation/runtime.h"      // Required for: INIT_IMAGESHook, FREE_IMAGESHook
#include "foundation/scriptfiles.h"
#include "platform/duzod/recording.h"
#include "render/texture.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scene/secondaryscene.h"
#include "script/program.h"
#include "scriptapi/data/files.h"  // Required for: ScriptInstallFileHooks()
#include "temp_dir.h"

namespace tabs_test {
namespace {

std::vector<int> emitted;

int Emit(Variable* args) {
  emitted.push_back(args[0].ival);
  return 0;
}
// A module that moves the edited scene's orbit camera.
int Turn(Variable*) {
  Scene.CamXDep = 3000;
  Scene.CamYDep = 700;
  Scene.CamZoom = 99;
  return 0;
}

// The texture container current while the script runs, at each call.
std::vector<CTextureAPIContainer*> probes;
int Probe(Variable*) {
  probes.push_back(Render.textureContainer);
  return 0;
}

// The size of beside.txt in the scripts' current folder, found as the file
// built-ins find it (the roots following the edited scene outside a play); -1.
int Beside(Variable*) {
  ScriptFilesFollow(str_directory_qel, parentdir);
  return int(ScriptFilesSize("beside", SCRIPT_FILES_CURRENT, "beside.txt"));
}

const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int emit(int v)", nullptr, nullptr, Emit, nullptr, nullptr},
    {TR_FUNCTION, "int turn()", nullptr, nullptr, Turn, nullptr, nullptr},
    {TR_FUNCTION, "int probe()", nullptr, nullptr, Probe, nullptr, nullptr},
    {TR_FUNCTION, "int beside()", nullptr, nullptr, Beside, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const TranslationVars* TestApi() { return kApi; }

std::string Script(const std::string& open, const std::string& loop, const std::string& close) {
  return "void OPEN()\r\n{\r\n" + open + "\r\n}\r\n\r\nvoid LOOP()\r\n{\r\n" + loop + "\r\n}\r\n\r\nvoid CLOSE()\r\n{\r\n" +
         close + "\r\n}\r\n";
}

// RGBA of a back-end texture at (x, y); empty when the id holds none.
std::vector<int> Pixel(int id, int x, int y) {
  int w = 0, h = 0;
  bool mip = false;
  const unsigned char* p = DuzodTexturePixels(id, &w, &h, &mip);
  if (!p || x >= w || y >= h) return {};
  const unsigned char* q = p + ((size_t)y * w + x) * 4;
  return {q[0], q[1], q[2], q[3]};
}

int IdIn(CTextureAPIContainer* c, int slot) {
  CTextureAPI* t = c ? c->get(slot) : nullptr;
  return t ? t->getApiID() : -1;
}

class Modules : public TabsTest {
 protected:
  TempDir dir;
  std::string path;
  char scene_folder[sizeof str_directory_qel], user_folder[sizeof parentdir];

  void SetUp() override {
    TabsTest::SetUp();
    memcpy(scene_folder, str_directory_qel, sizeof scene_folder);
    memcpy(user_folder, parentdir, sizeof user_folder);
    TranslateTableHook = TestApi;
    emitted.clear();
    path = dir.File("tool.qel");
    // The editor's own white and spot, which no module may take away.
    unsigned char grey[4 * 4 * 4];
    memset(grey, 77, sizeof grey);
    Render.CreateTexture(MODULE_TEXTURE_WHITE, 4, 4, (char*)grey, 4, 4, 1);
    Render.CreateTexture(MODULE_TEXTURE_SPOT, 4, 4, (char*)grey, 4, 4, 1);
  }
  void TearDown() override {
    if (RunningModule()) StopQELModule();
    Render.FreeTexture(MODULE_TEXTURE_WHITE);
    Render.FreeTexture(MODULE_TEXTURE_SPOT);
    ANIM = 0;
    INIT_IMAGESHook = FREE_IMAGESHook = nullptr;
    ScriptFilesStartHook = ScriptFilesStopHook = nullptr;
    ScriptFilesStartInHook = nullptr;
    ScriptFilesClose();
    memcpy(str_directory_qel, scene_folder, sizeof scene_folder);
    memcpy(parentdir, user_folder, sizeof user_folder);
    TabsTest::TearDown();
  }

  // A module scene of one world cube and two added cubes with the script.
  void SaveModule(const char* script) {
    AddWorld(MakeCube("BASE", 2));
    AddAdded(MakeCube("ROCK", 1));
    AddAdded(MakeCube("STONE", 1));
    free(Scene.ScriptTexts[0]);
    Scene.ScriptTexts[0] = script ? strdup(script) : nullptr;
    ASSERT_TRUE(Scene.Save(path.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
    Clear();
    infos.clear();
  }
};

TEST_F(Modules, AModuleRunsOpenAtLoadLoopEachFrameAndCloseAtStop) {
  SaveModule(Script("emit(1);", "emit(2);", "emit(3);").c_str());
  // The script's images are made before OPEN and freed after CLOSE.
  INIT_IMAGESHook = [] { emitted.push_back(100); };
  FREE_IMAGESHook = [] { emitted.push_back(200); };
  AddWorld(MakeCube("EDITED", 1));
  CTextureAPIContainer* const textures = Render.textureContainer;
  CTextureAPIContainer* const lightmaps = Render.lightmapContainer;

  LoadQELModule("Tree", path.c_str(), 0);
  SecondaryScene* s = RunningModule();
  ASSERT_NE(s, nullptr) << (infos.empty() ? "" : infos.back());
  EXPECT_TRUE(infos.empty()) << infos.back();
  EXPECT_EQ(emitted, std::vector<int>({100, 1}));
  EXPECT_STREQ(module_name, "Tree Module");
  EXPECT_EQ(present, 0.0f);
  ASSERT_NE(s->scene, nullptr);
  EXPECT_EQ(s->scene->nbWorld, 1);
  EXPECT_EQ(s->scene->nbAdded, 2);
  EXPECT_STREQ(s->scene->Added[1]->Name, "STONE");
  // The edited scene and the editor's containers are untouched between frames.
  EXPECT_EQ(ActualScene, &Scene);
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_STREQ(Scene.World[0]->Name, "EDITED");
  EXPECT_EQ(Render.textureContainer, textures);
  EXPECT_EQ(Render.lightmapContainer, lightmaps);

  PlayQELModule();
  PlayQELModule();
  EXPECT_EQ(emitted, std::vector<int>({100, 1, 2, 2}));
  EXPECT_EQ(ActualScene, &Scene);
  EXPECT_EQ(Render.textureContainer, textures);

  StopQELModule();
  EXPECT_EQ(emitted, std::vector<int>({100, 1, 2, 2, 3, 200}));
  EXPECT_EQ(RunningModule(), nullptr);
  EXPECT_EQ(SCENEMODULE, nullptr);
  EXPECT_EQ(ActualScene, &Scene);
  EXPECT_EQ(Render.textureContainer, textures);
  EXPECT_EQ(Render.lightmapContainer, lightmaps);
  EXPECT_STREQ(Scene.World[0]->Name, "EDITED");

  // Nothing is left running: a frame or a stop without a module does nothing,
  // and the next module loads.
  PlayQELModule();
  StopQELModule();
  EXPECT_EQ(emitted.size(), 6u);
  LoadQELModule("Again", path.c_str(), 1);
  EXPECT_NE(RunningModule(), nullptr);
  EXPECT_EQ(emitted.back(), 1);
}

// A module's file built-ins reach its own file's folder from its load to its
// stop (its CLOSE included), the edited scene's folder before and after.
TEST_F(Modules, ItsFilesAreThoseOfItsOwnFolder) {
  const std::string edited = dir.File("edited"), module = dir.File("module"), user = dir.File("user");
  for (const std::string& d : {edited, module, user}) ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
  for (const auto& f : {std::make_pair(edited, "edited"), std::make_pair(module, "mod")}) {
    FILE* file = fopen((f.first + "/beside.txt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs(f.second, file);
    fclose(file);
  }
  path = module + "/tool.qel";
  SaveModule(Script("emit(beside());", "emit(beside());", "emit(beside());").c_str());
  snprintf(str_directory_qel, sizeof str_directory_qel, "%s", edited.c_str());
  snprintf(parentdir, sizeof parentdir, "%s", user.c_str());
  ScriptInstallFileHooks();
  EXPECT_EQ(Beside(nullptr), 6) << "the edited scene's before";

  LoadQELModule("Files", path.c_str(), 1);
  ASSERT_NE(RunningModule(), nullptr) << (infos.empty() ? "" : infos.back());
  PlayQELModule();
  StopQELModule();
  EXPECT_EQ(emitted, std::vector<int>({3, 3, 3}));
  EXPECT_EQ(Beside(nullptr), 6) << "the edited scene's after";
}

TEST_F(Modules, RefusedLoadsLeaveTheEditorAsItWas) {
  SaveModule(Script("emit(1);", "", "emit(3);").c_str());
  struct Case {
    const char* name;
    bool moduleRuns;
    int anim;
    std::string path;
    const char* message;
  };
  const std::string tooLong = "/" + std::string(4095, 'a');
  const Case cases[] = {
      {"a second module", true, 0, path, "Only one module can be loaded at a time."},
      {"during scene play", false, 1, path, "Modules can not be loaded in this render mode."},
      {"a path over 4095 bytes", false, 0, tooLong, "Problem accessing file."},
      {"a missing file", false, 0, dir.File("none.qel"), nullptr},
      {"a file that is no scene", false, 0, dir.File("bad.qel"), nullptr},
  };
  if (FILE* f = fopen(dir.File("bad.qel").c_str(), "wb")) {
    fputs("not a scene", f);
    fclose(f);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SecondaryScene* first = nullptr;
    if (c.moduleRuns) {
      LoadQELModule("First", path.c_str(), 0);
      first = RunningModule();
      ASSERT_NE(first, nullptr);
    }
    ANIM = c.anim;
    infos.clear();
    emitted.clear();
    Scene.CamXDep = 100;
    CTextureAPIContainer* const textures = Render.textureContainer;

    LoadQELModule("Second", c.path.c_str(), 0);
    ASSERT_EQ(infos.size(), 1u);
    if (c.message) EXPECT_EQ(infos[0], c.message);
    EXPECT_EQ(RunningModule(), first);
    EXPECT_TRUE(emitted.empty());
    EXPECT_EQ(Render.textureContainer, textures);
    EXPECT_EQ(ActualScene, &Scene);
    EXPECT_EQ(Scene.CamXDep, 100);
    if (first) EXPECT_STREQ(module_name, "First Module");
    ANIM = 0;
    if (first) StopQELModule();
  }
}

TEST_F(Modules, StoppingGivesBackTheEditedSceneCamera) {
  SaveModule(Script("turn();", "turn();", "turn();").c_str());
  Scene.CamXDep = 512;
  Scene.CamYDep = -128;
  Scene.CamZoom = 15;
  LoadQELModule("Camera", path.c_str(), 0);
  ASSERT_NE(RunningModule(), nullptr);
  PlayQELModule();
  EXPECT_EQ(Scene.CamXDep, 3000);  // the script did move it
  StopQELModule();
  EXPECT_EQ(Scene.CamXDep, 512);
  EXPECT_EQ(Scene.CamYDep, -128);
  EXPECT_EQ(Scene.CamZoom, 15.0f);
}

TEST_F(Modules, AFrameOrbitsTheModuleCameraAroundTheOrigin) {
  SaveModule(nullptr);
  LoadQELModule("Orbit", path.c_str(), 0);
  QEL* q = RunningModule()->scene;
  struct Case {
    int x, y;
    float zoom;
    CVector camera;
  };
  // A quarter turn of heading looks down x; an eighth of pitch raises it by
  // sin 45 degrees; a zoom under 0.5 is raised to 0.5.
  const float h = sqrtf(0.5f);
  const Case cases[] = {
      {0, 0, 4, {0, 0, 4}},
      {1024, 0, 4, {4, 0, 0}},
      {0, 512, 2, {0, 2 * h, 2 * h}},
      {2048, 0, 0.2f, {0, 0, -0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 10000 + c.y);
    q->CamXDep = c.x;
    q->CamYDep = c.y;
    q->CamZoom = c.zoom;
    PlayQELModule();
    EXPECT_NEAR(Camera.x, c.camera.x, 1e-4f);
    EXPECT_NEAR(Camera.y, c.camera.y, 1e-4f);
    EXPECT_NEAR(Camera.z, c.camera.z, 1e-4f);
    EXPECT_EQ(Target.x, 0);
    EXPECT_EQ(Target.y, 0);
    EXPECT_EQ(Target.z, 0);
    EXPECT_GE(q->CamZoom, 0.5f);
  }
}

TEST_F(Modules, OwnTexturesAreMadeAndFreedSharedOnesStay) {
  SaveModule(nullptr);
  CTextureAPIContainer* const editor = Render.textureContainer;
  const int editorWhite = IdIn(editor, MODULE_TEXTURE_WHITE), editorSpot = IdIn(editor, MODULE_TEXTURE_SPOT);
  ASSERT_GE(editorWhite, 0);
  ASSERT_GE(editorSpot, 0);
  for (int shared : {0, 1}) {
    SCOPED_TRACE(shared);
    LoadQELModule("Paint", path.c_str(), shared);
    SecondaryScene* s = RunningModule();
    ASSERT_NE(s, nullptr);
    int white = -1, spot = -1;
    if (shared) {
      EXPECT_EQ(s->textures, editor);
    } else {
      ASSERT_NE(s->textures, editor);
      white = IdIn(s->textures, MODULE_TEXTURE_WHITE);
      spot = IdIn(s->textures, MODULE_TEXTURE_SPOT);
      ASSERT_GE(white, 0);
      ASSERT_GE(spot, 0);
      int w = 0, h = 0;
      bool mip = false;
      ASSERT_NE(DuzodTexturePixels(white, &w, &h, &mip), nullptr);
      EXPECT_EQ(w, 32);
      EXPECT_EQ(Pixel(white, 31, 0), std::vector<int>({255, 255, 255, 255}));
      ASSERT_NE(DuzodTexturePixels(spot, &w, &h, &mip), nullptr);
      EXPECT_EQ(w, 128);
      // v = 1 - min(d / 64, 1): RGB v x 255, alpha v x v x 255.
      EXPECT_EQ(Pixel(spot, 64, 64), std::vector<int>({255, 255, 255, 255}));
      EXPECT_EQ(Pixel(spot, 96, 64), std::vector<int>({127, 127, 127, 63}));
      EXPECT_EQ(Pixel(spot, 0, 0), std::vector<int>({0, 0, 0, 0}));
    }
    PlayQELModule();
    StopQELModule();
    if (!shared) {
      EXPECT_TRUE(Pixel(white, 0, 0).empty());
      EXPECT_TRUE(Pixel(spot, 0, 0).empty());
    }
    EXPECT_EQ(Render.textureContainer, editor);
    EXPECT_EQ(IdIn(editor, MODULE_TEXTURE_WHITE), editorWhite);
    EXPECT_EQ(IdIn(editor, MODULE_TEXTURE_SPOT), editorSpot);
    EXPECT_EQ(Pixel(editorWhite, 0, 0), std::vector<int>({77, 77, 77, 77}));
  }
}

TEST_F(Modules, ItsScriptDrawsWithItsOwnTexturesOrTheCurrentTabs) {
  SaveModule(Script("probe();", "probe();", "probe();").c_str());
  InitSceneOnglet(NUM_SCN_ONGLETS);
  SceneOnglet* tab = SCN_ONGLETS[NUM_SCN_ONGLETS];
  ASSERT_NE(tab, nullptr);
  CTextureAPIContainer* const kept = tab->textures;
  CTextureAPIContainer tabTextures;  // a tab drawing with a container of its own
  tab->textures = &tabTextures;
  CTextureAPIContainer* const editor = Render.textureContainer;
  for (int shared : {0, 1}) {
    SCOPED_TRACE(shared);
    probes.clear();
    LoadQELModule("Paint", path.c_str(), shared);
    SecondaryScene* s = RunningModule();
    ASSERT_NE(s, nullptr);
    CTextureAPIContainer* const expected = shared ? &tabTextures : s->textures;
    EXPECT_NE(expected, editor);
    PlayQELModule();
    EXPECT_EQ(Render.textureContainer, editor);
    StopQELModule();
    EXPECT_EQ(probes, std::vector<CTextureAPIContainer*>(3, expected));  // OPEN, LOOP, CLOSE
    EXPECT_EQ(Render.textureContainer, editor);
  }
  tab->textures = kept;
  tabTextures.clean();
}

TEST_F(Modules, WhatCompiledRunsWhateverTheScriptSize) {
  struct Case {
    const char* name;
    std::string script;
    bool present;
    std::vector<int> after_load, after_stop;
  };
  // Blank lines carry the text past the 131,072 bytes of the usual wrapping.
  const std::string padding(150000, '\n');
  const Case cases[] = {
      {"no script", "", false, {}, {}},
      {"a long script", Script(padding + "emit(5);", "emit(6);", "emit(7);"), true, {5}, {5, 6, 7}},
      {"a LOOP that does not compile", Script("emit(1);", "nothing_known(2);", "emit(3);"), true, {1}, {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emitted.clear();
    SaveModule(c.present ? c.script.c_str() : nullptr);
    LoadQELModule("Script", path.c_str(), 0);
    ASSERT_NE(RunningModule(), nullptr);
    EXPECT_EQ(emitted, c.after_load);
    PlayQELModule();
    StopQELModule();
    EXPECT_EQ(emitted, c.after_stop);
    EXPECT_EQ(RunningModule(), nullptr);
  }
}

TEST_F(Modules, TheBannerRisesFromTheBottomInItsColourOnTheWhiteTexture) {
  ASSERT_TRUE(Render.BEGIN());
  const float savedDt = LEVELEDIT_TIME_DT;
  float savedColour[3];
  memcpy(savedColour, color_window, sizeof savedColour);
  RENDERX = Render.width;
  RENDERY = Render.height;
  Render.SetViewport(0, 0, RENDERX, RENDERY);  // as a module frame leaves it
  const float band = Render.height * 24.0f / 1080.0f;
  const int white = IdIn(Render.textureContainer, MODULE_TEXTURE_WHITE);
  color_window[0] = 0.1f, color_window[1] = 0.6f, color_window[2] = 0.3f;
  present = 0;
  struct Case {
    float dt, present;
  };
  for (const Case& c : {Case{20, 0.5f}, Case{10, 0.75f}, Case{100, 1.0f}}) {
    SCOPED_TRACE(c.present);
    LEVELEDIT_TIME_DT = c.dt;
    Render.SetTexture(MODULE_TEXTURE_SPOT);  // whatever was selected before
    DrawModuleBanner();
    EXPECT_FLOAT_EQ(present, c.present);
    // The band: the first quad of the batch, across the view, its top present
    // bands above the bottom.
    const CVertexBuffer& q = Render.quads;
    const float sx = Render.screen.m[12], sy = Render.screen.m[13];
    EXPECT_FLOAT_EQ(q.positions[0] + sx, 0);
    EXPECT_FLOAT_EQ(q.positions[3] + sx, (float)RENDERX);
    EXPECT_NEAR(q.positions[1] + sy, RENDERY - band * c.present, 1e-3f);
    EXPECT_NEAR(q.positions[7] - q.positions[1], band, 1e-3f);
    EXPECT_FLOAT_EQ(q.colours[0], 0.1f);
    EXPECT_FLOAT_EQ(q.colours[1], 0.6f);
    EXPECT_FLOAT_EQ(q.colours[2], 0.3f);
    EXPECT_EQ(DuzodGetState()->fragment_textures[0], white);
  }
  getColorWindow();
  EXPECT_EQ(color_window[0] + color_window[1] + color_window[2], 3.0f);
  Render.END();
  LEVELEDIT_TIME_DT = savedDt;
  memcpy(color_window, savedColour, sizeof savedColour);
}

}  // namespace
}  // namespace tabs_test
