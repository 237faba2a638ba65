// The clone family's play scripts (tests/fixtures/scriptapi/world/clone*.qes)
// played in the three executors on a scene of one world object and one added
// object: they agree, emit the values computed by hand, and stop on the
// refusals they end with.
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "play_harness.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "scriptapi/world/clonebanks.h"
#include "scriptapi/world/cloneshaders.h"
#include "world_fixture.h"

namespace cloneplay {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/scriptapi/world/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A shader for every vertex format, stored in the scene as plain.fx.
const char kPlainShader[] =
    "[DEFINES]\nMATRIX WORLD;\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos = iPos *4 WORLD;\n[END]\n";

void CloneScene() {
  Scene.resetClones();
  Scene.SavingInsideFile("plain.fx", kPlainShader, int(strlen(kPlainShader)));
  CObject3D* w = new CObject3D;
  w->Radius = 1;
  AddWorld(w);
  CObject3D* a = new CObject3D;
  a->Radius = 1;
  a->Maxi = CVector{1, 1.5f, 1};
  AddAdded(a);
}

// World object 0 skinned by two bones (the root, and bone 1 pivoting at
// (0, 2, 0)), and three clones of it.
void SkinnedScene() {
  CloneScene();
  CTree* t = new CTree;
  CNode* root = new CNode(nullptr, 0);
  CNode* arm = new CNode(root, 1);
  root->Add(arm);
  arm->Pivot = CVector{0, 2, 0};
  root->Scale.Init(1, 1, 1);
  arm->Scale.Init(1, 1, 1);
  t->Root = root;
  t->NbEntriesCache = -1;
  Scene.WorldTrees[0] = t;
  for (int c = 0; c < 3; ++c) Scene.Clones[c].Source = 0;
  Scene.nbClones = 3;
}

play::Run Play(const std::string& name, int loops = 1, const play::FrameStep& frame = nullptr,
               const play::SceneBuild& build = CloneScene) {
  std::string differences;
  const play::Run run = play::RunAllModes(Fixture(name), build, loops, &differences, frame);
  EXPECT_EQ(differences, "") << name;
  EXPECT_TRUE(run.compiled) << run.messages;
  Scene.resetClones();
  return run;
}

TEST(ClonePlay, TheCloneTableScript) {
  const play::Run run = Play("clones.qes");
  ASSERT_EQ(run.phases.size(), 3u);
  world::ExpectTexts(play::EmittedTexts(run),
                     std::vector<std::string>{"0", "~1,~2,~3", "~0,~30,~0", "~2,~2,~2", "~10,~20,~30", "~4,~5,~6",
                                              "~1,~2,~3", "~0.5,~0.5,~0.5", "~4,~5,~6", "~5", "~13", "~3,~12,~4",
                                              "42", "0", "~1.5", "7", "-1", "0", "0", "~0", "1", "0", "-1", "-1",
                                              "0", "-1"});
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "Overbounds (setClonePosition in LOOP) 0 of [0..0]");
  EXPECT_EQ(run.phases[2].error, "");
}

void Values(int light, int shadowing, int details, int type) {
  Scene.preshaderLightValue = light;
  Scene.preshaderShadowing = shadowing;
  Scene.preshaderDetails = details;
  Scene.preshaderType = type;
}

// The frame runs the scene's hooks as the exterior pass and scene light 3's
// pass run them, and draws the clones.
void Passes(Program*) {
  InstallSceneFunctionRunner();
  Scene.SetInverseCulling(0);
  globalActualLight = -666;
  Values(-666, 1, 0, 0);
  Scene.RunPassHook(Scene.PreShaderExterior);
  Scene.RunPassHook(Scene.aftershaderExterior);
  globalActualLight = 1;
  Values(3, 1, 0, 1);
  Scene.RunPassHook(Scene.PreShaderLighting);
  for (Fonction* unset : {Scene.aftershaderLight, Scene.PreShaderDynamic, Scene.aftershaderDynamic,
                          Scene.preshaderTime, Scene.preshaderClones})
    EXPECT_EQ(unset, nullptr);
  // The clone drawing runs clone 0's pre-shader, which vetoes its draw.
  Scene.clonesEnabled = 1;
  Scene.DrawClones[0] = 1;
  Scene.Clones[0].Drawn = 1;
  Scene.ClonesDrawing(&Scene);
  EXPECT_EQ(Scene.Clones[0].Drawn, 0);
  EXPECT_EQ(Scene.actualCloneDraw, 0);
  Scene.actualCloneDraw = 1;
  Scene.actualCloneSource = -1;
  Scene.actualCloneIndex = -1;
  globalActualLight = 0;
}

TEST(ClonePlay, TheCloneShadersScript) {
  const play::Run run = Play("cloneshaders.qes", 1, Passes);
  ASSERT_EQ(run.phases.size(), 4u);
  world::ExpectTexts(play::EmittedTexts(run),
                     std::vector<std::string>{"-666", "1", "-1", "1", "-666", "2", "-1", "0", "0", "3", "0", "9",
                                              "~4", "~5", "~0", "~6", "~7", "~3",
                                              // a freed slot: its clones keep it
                                              "0",
                                              // the frame: the exterior pass, then light 3's
                                              "-666", "1", "0", "0", "1", "0", "0", "-5", "3", "1", "0", "1", "2",
                                              "0", "0"});
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "");
  EXPECT_EQ(run.phases[3].error, "Error shader not loaded.");
  EXPECT_EQ(run.phases[3].error_fn, "setCloneShader");
  // The stop forgets every hook: none outlives the program.
  for (Fonction* f : {Scene.PreShaderExterior, Scene.PreShaderLighting, Scene.PreShaderDynamic,
                      Scene.aftershaderExterior, Scene.aftershaderLight, Scene.aftershaderDynamic,
                      Scene.preshaderTime, Scene.preshaderClones, Scene.reflectionHook})
    EXPECT_EQ(f, nullptr);
}

// The frame draws clone 2, whose pre-shader alters a translation by 5 along x.
void DrawClone2(Program*) {
  InstallSceneFunctionRunner();
  Scene.actualCloneIndex = 2;
  Scene.RunPassHook(Scene.Clones[2].PreShader);
  Scene.actualCloneIndex = -1;
}

TEST(ClonePlay, TheCloneAnimationScript) {
  const play::Run run = Play("cloneanim.qes", 1, DrawClone2, SkinnedScene);
  ASSERT_EQ(run.phases.size(), 4u);
  world::ExpectTexts(play::EmittedTexts(run),
                     std::vector<std::string>{"0", "4464", "2", "~1", "~0.25", "~0,~0,~180", "~0,~0,~360", "2",
                                              // at (1, 2, 3), then in its frame, then its rotation only
                                              "~1,~0,~0,~6,~0,~1,~0,~2,~0,~0,~1,~3,~0,~0,~0,~1",
                                              "~1,~0,~0,~5,~0,~1,~0,~0,~0,~0,~1,~0,~0,~0,~0,~1",
                                              "~1,~0,~0,~0,~0,~1,~0,~0,~0,~0,~1,~0,~0,~0,~0,~1"});
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[2].error, "");
  EXPECT_EQ(run.phases[3].error, "Overbounds (alterCloneWorldMatrix in CLOSE) -1 of [0..3]");
}

// The editor's stop frees the banks through the hook installed at start-up.
void BankScene() {
  CloneScene();
  InstallCloneBankHooks();
}

TEST(ClonePlay, TheCloneBanksScript) {
  const play::Run run = Play("clonebanks.qes", 1, nullptr, BankScene);
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"0", "0", "1", "2", "3", "-1", "0", "0", "0", "0",
                                                               "0", "3", "0", "0", "-1"}));
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Number of -World Objects- is overpassed.");
  for (const CloneBank& b : bnksclns) EXPECT_EQ(b.records, nullptr);
}

// A reference at or past the program's function count, or to a built-in, names no script function.
TEST(ClonePlay, AReferencePastTheProgramIsRefused) {
  for (const char* call : {"setClonePreShaderPtr(0, 65536 + 1000);", "setClonePollingPtr(0, 65536 + 100000);",
                           "setCloneShaderPtr(0, 0, 2147483647);",
                           "setClonePreShader(0, \"setNBClones\");"}) {
    SCOPED_TRACE(call);
    std::string differences;
    const play::Run run = play::RunAllModes(
        play::Script(std::string("setNBClones(1);\r\ncreateShader(0, \"plain.fx\");\r\n") + call, ""), CloneScene,
        1, &differences);
    EXPECT_EQ(differences, "");
    ASSERT_TRUE(run.compiled) << run.messages;
    EXPECT_EQ(run.phases[0].error, "Function not referenced.");
    EXPECT_EQ(Scene.Clones[0].PreShader, nullptr);
  }
}

}  // namespace cloneplay
