// The draw callbacks' play script (tests/fixtures/scriptapi/world/drawcallbacks.qes)
// in the three executors: the frame runs the registered pre-render function,
// whose draws reach the recording back end through the chosen script shader;
// an unknown name clears the pre-render function and keeps the reflection
// interior; the stop forgets every function the drawing would call.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "platform/duzod/recording.h"
#include "play_harness.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "scriptapi/script_anim.h"  // Required for: DA_mat
#include "scriptapi/world/camera.h"  // Required for: function_singleeye_draw
#include "scriptapi/world/drawcallbacks.h"
#include "world_fixture.h"

namespace drawplay {

const char kPlainShader[] =
    "[DEFINES]\nMATRIX WORLD;\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos = iPos *4 WORLD;\n[END]\n";

CObject3D* Cube() {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  o->CalculateRadius();
  return o;
}

// A cube as world object 0 and added object 0, each with its buffer, and two
// clones: clone 0 of the world object, clone 1 of the added one.
void DrawScene() {
  Render.drawOn = 1;  // as at start-up: draws reach the back end
  Scene.resetClones();
  Scene.SavingInsideFile("plain.fx", kPlainShader, int(strlen(kPlainShader)));
  const int w = AddWorld(Cube());
  Scene.WorldLightingMode[w] = 1;
  Scene.WorldVB[w] = Render.CreateMultiGroupFrom(Scene.World[w], 0x20008D);
  const int a = AddAdded(Cube());
  Scene.AddedVB[a] = Render.CreateMultiGroupFrom(Scene.Added[a], 0x20008D);
  Scene.nbClones = 2;
  Scene.Clones[0].Source = 0;
  Scene.Clones[0].CloneKind = 0;
  Scene.Clones[1].Source = 0;
  Scene.Clones[1].CloneKind = 2;
}

struct Frames {
  int count = 0;
  std::vector<int> draws;
  std::vector<bool> reflection;
};
Frames* frames = nullptr;

// Each frame runs the pre-render function as the scene drawing runs it and
// counts the draws that reach the back end.
void Frame(Program*) {
  ++frames->count;
  frames->reflection.push_back(Scene.reflectionHook != nullptr);
  Render.BEGIN();
  DuzodClearLog();
  if (function_before_draw) static_cast<Fonction*>(function_before_draw)->intExecute(nullptr, nullptr);
  Render.Flush();
  frames->draws.push_back(function_before_draw ? DuzodCountApplied("MTLDrawPrimitivesRangePass") : -1);
  Render.END();
}

TEST(DrawCallbacksPlay, TheDrawCallbacksScript) {
  Frames seen;
  frames = &seen;
  DA_mat.Id();
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/world/drawcallbacks.qes"), DrawScene, 2,
                                          &differences, Frame);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 6u);
  // OPEN: a slot outside the table, an empty slot, the four callbacks, the
  // queries of a plain cube, its matrix, the scene's draws.
  world::ExpectTexts(play::EmittedTexts(run),
                     std::vector<std::string>{"-1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                              "~1,~0,~0,~0,~0,~1,~0,~0,~0,~0,~1,~0,~0,~0,~0,~1", "0", "0",
                                              // the first frame: no shader, then each draw of a buffer
                                              "0", "0", "0", "1", "~0", "2", "3", "0", "2", "3",
                                              // a secondary scene that does not exist
                                              "0", "0", "-1", "-1", "0", "0",
                                              // CLOSE
                                              "0", "0"});
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[2].error, "");
  EXPECT_EQ(run.phases[5].error, "Function not referenced.");
  EXPECT_EQ(run.phases[5].error_fn, "drawAddedSetShaderPtr");
  // Three modes, two frames each: the added object twice and the world object
  // once in the first frame; the second has no pre-render function, and keeps
  // the reflection interior.
  ASSERT_EQ(seen.count, 6);
  for (int k = 0; k < 6; k += 2) {
    EXPECT_EQ(seen.draws[k], 3) << k;
    EXPECT_EQ(seen.draws[k + 1], -1) << k;
    EXPECT_TRUE(seen.reflection[k + 1]) << k;
  }
  // The stop forgets every function the drawing calls.
  EXPECT_EQ(function_before_draw, nullptr);
  EXPECT_EQ(function_after_draw, nullptr);
  EXPECT_EQ(function_glow_draw, nullptr);
  EXPECT_EQ(function_singleeye_draw, nullptr);
  EXPECT_EQ(DA_shader, nullptr);
  EXPECT_EQ(executematrixfunc, nullptr);
  frames = nullptr;
  Scene.resetClones();
}

// A play that leaves its callbacks registered: after the stop none is left to
// run from the freed program.
TEST(DrawCallbacksPlay, TheStopForgetsTheCallbacks) {
  std::string differences;
  const play::Run run = play::RunAllModes(
      play::Script("setPreRenderFunction(\"f\");\r\nsetPostRenderFunction(\"f\");\r\nsetGlowFunction(\"f\");\r\n"
                   "createShader(0, \"plain.fx\");\r\ndrawAddedSetShader(0, \"f\");\r\n",
                   "", "", "void f()\r\n{\r\n}\r\n"),
      DrawScene, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(function_before_draw, nullptr);
  EXPECT_EQ(function_after_draw, nullptr);
  EXPECT_EQ(function_glow_draw, nullptr);
  EXPECT_EQ(DA_shader, nullptr);
  Scene.resetClones();
}

// The harness's drawn frame after the LOOP runs the functions the script hands the
// drawing where the editor's frame runs them: the pre-render function before the
// scene, the clone's pre-shader and shader function as the ambient image draws it,
// the day light's unshadowed pass hook with its values (the after-shader and
// after-clones hooks belong to the shadowed passes, which this frame has none of),
// the post-render function last.
TEST(DrawCallbacksPlay, TheDrawnFrameRunsTheScriptsFunctions) {
  const CVector camera = ::Camera, target = ::Target;
  const std::string functions =
      "void pre()\r\n{\r\nemit(1);\r\n}\r\nvoid shade()\r\n{\r\nemit(2);\r\n}\r\n"
      "void params()\r\n{\r\nemit(3);\r\n}\r\nvoid exterior()\r\n{\r\nemit(4);\r\n"
      "emit(getPreShaderLightIndex());\r\nemit(getPreShaderShadowing());\r\n}\r\n"
      "void afterExterior()\r\n{\r\nemit(5);\r\n}\r\nvoid afterClones()\r\n{\r\nemit(6);\r\n}\r\n"
      "void post()\r\n{\r\nemit(7);\r\n}\r\n";
  const std::string open =
      "ToggleSuperRendu(1);\r\ncreateShader(0, \"plain.fx\");\r\nsetNBClones(1);\r\n"
      "setCloneWOAsAdditionnal(0, 0);\r\nsetCloneShadow(0, 0);\r\nsetClonePosition(0, 0, 0, 0);\r\n"
      "setClonePreShader(0, \"shade\");\r\nsetCloneShader(0, 0, \"params\");\r\n"
      "setPreShaderExterior(\"exterior\");\r\nsetAfterShaderExterior(\"afterExterior\");\r\n"
      "setPreShaderAfterClones(\"afterClones\");\r\nsetPreRenderFunction(\"pre\");\r\n"
      "setPostRenderFunction(\"post\");\r\n";
  std::string differences;
  const play::Run run = play::RunAllModes(
      play::Script(open, "", "", functions),
      [] {
        DrawScene();
        ::Camera = CVector{0, 0, -10};
        ::Target = CVector{0, 0, 0};
      },
      1, &differences, play::DrawnFrame);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 4u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_TRUE(run.phases[1].emitted.empty());
  EXPECT_EQ(run.phases[2].name, "FRAME");
  std::vector<std::string> order;
  for (const play::Emitted& e : run.phases[2].emitted) order.push_back(play::Text(e));
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3", "4", "-666", "0", "7"}));
  EXPECT_EQ(run.phases[2].error, "");
  Scene.SuperRendu = 0;
  ::Camera = camera;
  ::Target = target;
  Scene.resetClones();
}

}  // namespace drawplay

namespace drawplay {

// World object 0 on a one-bone tree, beside the draw scene.
void TreeOnWorldObject() {
  DrawScene();
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  t->Root->Scale.Init(1, 1, 1);
  t->NbEntriesCache = -1;
  Scene.WorldTrees[0] = t;
}

// A draw named in the operation that raised an error runs no script function:
// the immediate draw runs no shader function and draws nothing, the owner walk
// walks nothing. The run reports the error as it does without the draw.
TEST(DrawCallbacksPlay, ADrawAskedWithAnErrorPendingRunsNoFunction) {
  const std::string functions =
      "int r;\r\nvoid params()\r\n{\r\nemit(7);\r\n}\r\nvoid owner(int i, int n, matrix m)\r\n{\r\nemit(8);\r\n}\r\n";
  const struct {
    const char* select;
    const char* call;
  } cases[] = {
      {"drawAddedSetWO(0);\r\ndrawAddedSetShader(0, \"params\");\r\n", "drawAddedDraw()"},
      {"drawTreeSetWO(0);\r\ndrawTreeSetShader(0, \"params\");\r\n", "drawTreeOwnerMatrix(\"owner\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    auto script = [&](const char* first, const std::string& call) {
      return play::Script(std::string("createShader(0, \"plain.fx\");\r\n") + c.select + "r = " + first + " + " +
                              call + ";\r\n",
                          "", "", functions);
    };
    // Without the error the call runs its function.
    const play::Run ran = play::RunScript(script("setNBClones(1)", c.call), TreeOnWorldObject, SCRIPT_COMPILE_TREE);
    ASSERT_TRUE(ran.compiled) << ran.messages;
    ASSERT_FALSE(ran.phases.empty());
    EXPECT_FALSE(ran.phases[0].emitted.empty());
    DuzodClearLog();
    const play::Run plain = play::RunScript(script("setNBClones(-1)", "1"), TreeOnWorldObject, SCRIPT_COMPILE_TREE);
    const int plainDraws = DuzodCountApplied("MTLDrawPrimitivesRangePass");
    ASSERT_GE(plain.phases.size(), 2u);
    ASSERT_EQ(plain.phases[0].error, "Overbounds (setNBClones in OPEN) -1 of [0..16384]");
    DuzodClearLog();
    const play::Run tree = play::RunScript(script("setNBClones(-1)", c.call), TreeOnWorldObject, SCRIPT_COMPILE_TREE);
    EXPECT_EQ(DuzodCountApplied("MTLDrawPrimitivesRangePass"), plainDraws);
    std::string differences;
    const play::Run run =
        play::RunAllModes(script("setNBClones(-1)", c.call), TreeOnWorldObject, 1, &differences);
    EXPECT_EQ(differences, "");
    ASSERT_TRUE(run.compiled) << run.messages;
    ASSERT_EQ(run.phases.size(), plain.phases.size());
    for (const play::Run* r : {&tree, &run}) {
      const play::Phase &got = r->phases[0], &want = plain.phases[0];
      EXPECT_EQ(got.error, want.error);
      EXPECT_EQ(got.error_fn, want.error_fn);
      EXPECT_EQ(got.printed, want.printed);
      EXPECT_EQ(got.error_op, want.error_op);
      EXPECT_TRUE(got.emitted.empty());
    }
  }
  Scene.resetClones();
}

}  // namespace drawplay
