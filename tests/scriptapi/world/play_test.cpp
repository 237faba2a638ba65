// The family's play scripts (tests/fixtures/scriptapi/world/*.qes) played in
// the three executors on a small scene: they agree, emit the values computed
// by hand, and stop on the refusals they end with.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "play_harness.h"
#include "foundation/random.h"  // Required for: FILE_RAND, pos_RAND
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "scriptapi/view.h"
#include "scriptapi/world/camera.h"
#include "scriptapi/world/quads.h"
#include "scriptapi/world/worldtab.h"
#include "world_fixture.h"

namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/scriptapi/world/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A shader for every vertex format, stored in the scene as plain.fx.
const char kPlainShader[] =
    "[DEFINES]\nMATRIX WORLD;\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos = iPos *4 WORLD;\n[END]\n";

CObject3D* Placed(CVector p) {
  CObject3D* o = new CObject3D;
  o->Coo = p;
  return o;
}

// One world object at the origin, added objects at (2, 0, 0) and (0, 3, 0),
// the camera state at its start (no roll, no eye offset), a 1024 x 768 view without
// margin, three secondary surfaces.
void SmallScene() {
  LoadViewTab(nullptr, 0);
  LoadWorldTab(nullptr, 0);
  Camera = Target = CVector{0, 0, 0};
  ROLL = 0;
  Scene.EyeMatrix.Id();
  EYE_TYPE_VR = 0;
  RENDERX = 1024;
  RENDERY = 768;
  Render.focal = 768;
  Render.proj.m[8] = 0;
  Render.zNear = 0.1f;
  Render.zFar = 3000.0f;
  Render.projSize[0] = Render.projSize[1] = -1;
  Render.primaryMargin = 0;
  Render.drawOn = 1;  // as at start-up: the keys reach scripts while the view draws
  // Every run starts drawing on the window with the identity world matrix: the
  // frame a run opens on a surface a case left ends on the window's viewport.
  if (Render.BEGIN()) Render.END();
  Render.LoadWorldMatrixId();
  pos_RAND = 0;
  world::ThreeSurfaces();
  AddWorld(Placed({0, 0, 0}));
  AddAdded(Placed({2, 0, 0}));
  AddAdded(Placed({0, 3, 0}));
  Scene.SavingInsideFile("plain.fx", kPlainShader, int(strlen(kPlainShader)));
}

// The texts of the values a run emitted, in order.
std::vector<std::string> Texts(const play::Run& run) {
  std::vector<std::string> texts;
  for (const play::Emitted& e : run.All()) texts.push_back(play::Text(e));
  return texts;
}

play::Run Play(const std::string& name, int loops = 1) {
  std::string differences;
  const play::Run run = play::RunAllModes(Fixture(name), SmallScene, loops, &differences);
  EXPECT_EQ(differences, "") << name;
  EXPECT_TRUE(run.compiled) << run.messages;
  return run;
}

TEST(WorldPlay, TheCameraScript) {
  const play::Run run = Play("camera.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  world::ExpectTexts(Texts(run),
            std::vector<std::string>{"~0,~-2,~-8", "~1,~0,~0", "~1,~0,~0", "~0,~0,~4", "~384", "~500", "10", "0",
                                      "0", "~12,~0,~0", "~1,~0,~0", "~0,~1,~0", "~0,~0,~1", "512", "-320", "~20",
                                      "~10"});
  for (const play::Phase& p : run.phases) {
    if (p.name == "CLOSE") continue;
    EXPECT_EQ(p.error, "") << p.name;
  }
  EXPECT_EQ(run.phases.back().error, "Number of -World Objects- is overpassed.");
}

TEST(WorldPlay, TheShadersScript) {
  const play::Run run = Play("shaders.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(Texts(run),
            (std::vector<std::string>{"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "0", "1", "0", "-1"}));
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Error not a shader.");
  for (CVertexBuffer* fx : Scene.ScriptShaders) EXPECT_EQ(fx, nullptr);
}

TEST(WorldPlay, TheDistancesAndStatesScript) {
  const play::Run run = Play("states.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"0", "~0"}));
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
  EXPECT_FLOAT_EQ(Scene.ZFarLOD, 200);  // half the far distance
  EXPECT_EQ(FOG_set, 0);
  EXPECT_EQ(BROUILLARD_NB, 20);
}

TEST(WorldPlay, TheRenderPassesScript) {
  const play::Run run = Play("passes.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"1", "0", "0", "-1", "640", "0", "1", "-1", "-1"}));
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Parameters not initialized.");
  EXPECT_EQ(run.phases[2].error_fn, "secondarySceneDrawClones");
}

TEST(WorldPlay, TheLightsScript) {
  const play::Run run = Play("lights.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  world::ExpectTexts(Texts(run), std::vector<std::string>{"1", "0", "~0.5", "~-1", "~1,~0.5,~0.25", "~3,~0,~0",
                                                          "~1,~0.5,~0.25", "~1,~0.5,~0.25", "~1,~0,~0", "~32", "0",
                                                          "-1", "-1", "0", "-1", "-1", "-1", "0", "0", "1", "0",
                                                          "0", "-1"});
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Overbounds (visibleLightsGetIndex in CLOSE) 0 of [0..-1]");
}

TEST(WorldPlay, TheShadowsScript) {
  const play::Run run = Play("shadows.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  const std::vector<std::string> texts = Texts(run);
  ASSERT_EQ(texts.size(), 11u) << ::testing::PrintToString(texts);
  world::ExpectTexts(std::vector<std::string>(texts.begin(), texts.begin() + 8),
                     std::vector<std::string>{"~0.936329,~-0.351123,~0", "~0,~0.125,~0", "~160", "1", "0", "0",
                                              "0", "0"});
  EXPECT_EQ(texts[9], "0");  // no light in the table
  EXPECT_EQ(texts[10], "0");
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Overbounds (setSecondaryFourty in CLOSE) 4 of [0..3]");
}

TEST(WorldPlay, TheProgramScript) {
  const play::Run run = Play("program.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  // From position 0 of the table: one read, two, none, one, then three floats.
  const int* r = FILE_RAND;
  const std::string f4 = "~" + std::to_string(r[4] * 3.0518509e-5), f5 = "~" + std::to_string(r[5] * 3.0518509e-4),
                    f6 = "~" + std::to_string(r[6] * 6.1037019e-5 * 2 - 2);
  world::ExpectTexts(Texts(run),
                     std::vector<std::string>{std::to_string(r[0] % 10), std::to_string((r[1] + 32768 * r[2]) % 40000),
                                              "0", std::to_string(r[3] % 10 - 5), f4, f5, f6, "0"},
                     1e-5f);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Number of -World Objects- is overpassed.");
  EXPECT_EQ(run.phases[2].error_fn, "setObjectPosition");
}

TEST(WorldPlay, TheWaterScript) {
  const play::Run run = Play("water.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Overbounds (setReflectionParameter in CLOSE) 6 of [0..5]");
  // The script chose surface 8 for its reflections; the stop puts them back on 6.
  EXPECT_EQ(Scene.waterTarget, 50043);
  EXPECT_EQ(Scene.reflectionTarget, 50043);
  EXPECT_EQ(Scene.reflectionDetail, 1);
}

TEST(WorldPlay, TheShaderParametersScript) {
  const play::Run run = Play("shaderparams.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  std::vector<std::string> want = {"1"};
  want.resize(31, "0");
  want.insert(want.end(), {"1", "-1"});
  EXPECT_EQ(Texts(run), want);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Overbounds (setArrayMatrix in CLOSE) 256 of [0..255]");
}

TEST(WorldPlay, TheShaderContextsScript) {
  const play::Run run = Play("contexts.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  std::vector<std::string> want = {"1"};
  want.resize(32, "0");
  want.push_back("-1");  // no material object yet
  want.resize(46, "0");
  want.insert(want.end(), {"-1", "-1", "-1"});  // a cell the scene did not register
  EXPECT_EQ(Texts(run), want);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Error shader not loaded.");
  EXPECT_EQ(run.phases[2].error_fn, "setAddedShaderContextLight");
}

TEST(WorldPlay, TheQuadsScript) {
  const play::Run run = Play("quads.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(Texts(run), std::vector<std::string>(8 + 32 + 1, "0"));
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Pointer is invalid.");
  EXPECT_EQ(run.phases[2].error_fn, "line3d");
  FreeScriptQuadEffects();
}

// The origin at the viewport's centre; (1, 0, 0) at focal / distance = 76.8 pixels.
// The planes at their start: depth scale 3000 / 2999.9.
TEST(WorldPlay, TheMatricesScript) {
  const play::Run run = Play("matrices.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  const std::vector<std::string> texts = Texts(run);
  ASSERT_EQ(texts.size(), 10u) << ::testing::PrintToString(texts);
  world::ExpectTexts(texts, std::vector<std::string>{"~0", "~0", "~76.8", "~0", "~10", "~1", "~0", "~1.0000333",
                                                     "~2,~1,~-1", "0"});
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Pointer is invalid.");
  EXPECT_EQ(run.phases[2].error_fn, "mulView");
}

TEST(WorldPlay, TheInputScript) {
  const play::Run run = Play("input.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0", "-1", "-1", "0", "0", "0", "0",
                                                   "1", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Overbounds (keyboardGet in CLOSE) 512 of [0..511]");
}

TEST(WorldPlay, TheUtilitiesScript) {
  const play::Run run = Play("utilities.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  world::ExpectTexts(Texts(run),
                     std::vector<std::string>{"~1,~2,~3", "~-1,~-2,~-3", "~0,~0,~0", "~5", "~5", "~5", "~0.6,~0.8,~0",
                                              "1", "~1", "~1", "~0.5", "~0.5", "~0,~0.5,~0", "0", "0", "~0",
                                              "~-10000", "0", "~2,~0,~0", "0", "0", "~1", "0", "~0"});
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Number of -World Objects- is overpassed.");
  EXPECT_EQ(run.phases[2].error_fn, "getWorldDistanceToGround");
}

// Surface 1 (256 x 128) is no probe face of 4, and fills the byte array.
TEST(WorldPlay, TheProbesScript) {
  const play::Run run = Play("probes.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  world::ExpectTexts(Texts(run), std::vector<std::string>{"~0", "~1,~1,~3", "0", "0", "0", "0", "0", "0", "0", "0",
                                                          "0", "0", "0", "1", "8", "0", "8", "0", "0", "0", "0", "0",
                                                          "0", "0"});
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Overbounds (setDataSecondaryToProbe in CLOSE) 3 of [0..2]");
}

// The bytes a render copies must fit the script's variable, and the sides the
// renderer's largest texture.
TEST(WorldPlay, RenderingAnAddedObjectIntoTooFewBytesIsRefused) {
  const struct {
    int w, h;
    const char* error;
  } rows[] = {{5, 4, "Overbounds (renderAddedToTexture in OPEN) 80 of [0..64]"},
              {0, 4, "Overbounds (renderAddedToTexture in OPEN) 0 of [0..8192]"},
              {4, 9000, "Overbounds (renderAddedToTexture in OPEN) 9000 of [0..8192]"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.error);
    std::string differences;
    const std::string call = "v.z = 10.0;\r\nrenderAddedToTexture(0, v, w, \"buf\", " + std::to_string(r.w) + ", " +
                             std::to_string(r.h) + ", 0);";
    const play::Run run = play::RunAllModes(play::Script(call, "", "", "char buf[64];\r\nvector v;\r\nvector w;"),
                                            SmallScene, 1, &differences);
    EXPECT_EQ(differences, "");
    ASSERT_TRUE(run.compiled) << run.messages;
    EXPECT_EQ(run.phases[0].error, r.error);
  }
}

}  // namespace
