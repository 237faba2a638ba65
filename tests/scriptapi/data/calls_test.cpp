// Calls into secondary scenes: refusals that switch nothing, the base matrix
// stored transposed, registration counted per call, the acting-scene switches,
// the calls back into the main script refused from it, arguments of the wrong
// shape or too few, released programs forgotten, and nested calls, shared
// arguments and the placement built-ins from a scene script in each executor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scriptapi/builtin.h"  // Required for: CMatrixFromScriptMatrix
#include "scriptapi/data/calls.h"
#include "scriptapi/data/scenes.h"
#include "scriptapi/view.h"  // Required for: executeqelfunc
#include "slots_fixture.h"

namespace calls_test {

using slots::Args;
using slots::ClearError;
using slots::Error;
using slots::ErrorFn;
using slots::SceneFile;
using slots::SlotsTest;
using slots::TakeDefaults;

const char kFunctions[] =
    "int got;\n"
    "void LOOP()\n{\n}\n"
    "int add(int a, int b)\n{\ngot = a + b;\nreturn got;\n}\n"
    "void grow(vector v)\n{\nv.x = v.x + 10;\n}\n";

Fonction* Function(const Program* p, const char* name) {
  for (Fonction* f = p ? p->functions : nullptr; f; f = f->next)
    if (f->name && strcmp(f->name, name) == 0) return f;
  return nullptr;
}

// Arguments of a variable-list call: numbers as the executors pass them, and
// short texts held in the record itself.
struct ListArgs {
  ListArgs() = default;
  ListArgs(const ListArgs& o) : count(o.count) {
    memcpy(static_cast<void*>(v), static_cast<const void*>(o.v), sizeof v);
    memcpy(texts, o.texts, sizeof texts);
    for (int k = 0; k < count; ++k)
      if (v[k].type == VAR_STRING) v[k].text = texts[k];  // the copy's own texts
  }
  ListArgs& N(int n) {
    Variable& a = v[count++];
    a.type = VAR_FLOAT;
    a.fval = float(n);
    a.ival = n;
    return *this;
  }
  ListArgs& S(const char* s) {
    snprintf(texts[count], sizeof texts[count], "%s", s);
    Variable& a = v[count];
    a.type = VAR_STRING;
    a.text = texts[count];
    a.size = int(sizeof texts[count]);
    ++count;
    return *this;
  }
  operator Variable*() { return v; }
  Variable v[8] = {};
  char texts[8][32] = {};
  int count = 0;
};

class DataCalls : public SlotsTest {
 protected:
  SecondaryScene* Functions(int slot) {
    EXPECT_EQ(script_snd_scene_duplicate_from_script2(Args().I(slot).S(kFunctions)), 0) << Error();
    return SCENES[slot];
  }
  void TearDown() override {
    BackSwitch = nullptr;
    executeqelfunc = nullptr;
    Scene.SecondaryScenes.Free();
    Scene.resetClones();
    memset(Scene.AddedMethods, 0, sizeof Scene.AddedMethods);
    SlotsTest::TearDown();
  }
};

TEST_F(DataCalls, RefusalsSwitchNothing) {
  Functions(0);
  struct Case {
    int (*fn)(Variable*);
    std::vector<int> ints;
    const char* name;
    const char* message;
    int result;
  };
  const Case cases[] = {
      {script_snd_scene_set_coo, {-1}, "secondarySceneSetTranslation", "Parameters not initialized.", -1},
      {script_snd_scene_set_rot, {5}, "secondarySceneSetRotation", "Parameters not initialized.", -1},
      {script_snd_scene_push, {8192}, "secondaryScenePush", "Parameters not initialized.", -1},
      {script_snd_scene_pop, {5}, "secondaryScenePop", "Parameters not initialized.", -1},
      {script_secondary_camera, {-1}, "secondarySceneCamera", "Parameters not initialized.", -1},
      {script_snd_scene_dup_clones, {5, 1}, "secondarySceneDuplicateClones", "Parameters not initialized.", -1},
      {script_snd_scene_register, {5}, "secondarySceneRegister", "Parameters not initialized.", -1},
      {script_snd_scene_delete, {-1}, "secondarySceneUnregister", "Parameters not initialized.", -1},
      {script_snd_scene_register_asmain, {5}, "secondarySceneRegisterAsMain", "Parameters not initialized.", -1},
      {script_snd_scene_delete_asmain, {5}, "secondarySceneUnregisterAsMain", "Parameters not initialized.", -1},
      {script_get_secondarystack, {8}, "stackSecondaryScene", ") 8 of [0..8]", -1},
      {script_get_secondarystack, {-1}, "stackSecondaryScene", ") -1 of [0..8]", -1},
      {script_scene_set, {8192}, "sceneSet", ") 8192 of [0..8192]", -1},
      {script_scene_set, {5}, "sceneSet", "Parameters not initialized.", -1},
      {script_scene_set_containers, {-2}, "sceneSetContainers", ") -2 of [0..8192]", -1},
      {script_scene_set_containers, {5}, "sceneSetContainers", "Parameters not initialized.", -1},
      {script_set_afterbefore, {8192, 1}, "secondarySceneDrawTime", ") 8192 of [0..8192]", 0},
  };
  for (const Case& c : cases) {
    ClearError();
    Args a;
    for (int v : c.ints) a.I(v);
    a.I(0).I(0).I(0);
    CTextureAPIContainer* textures = Render.textureContainer;
    EXPECT_EQ(c.fn(a), c.result) << c.name;
    EXPECT_NE(Error().find(c.message), std::string::npos) << c.name << ": " << Error();
    EXPECT_EQ(ErrorFn(), c.name);
    EXPECT_EQ(ActualScene, &Scene) << c.name;
    EXPECT_EQ(Render.textureContainer, textures) << c.name;
    EXPECT_EQ(Scene.SecondaryScenes.Count(), 0);
  }
  ClearError();
  EXPECT_EQ(script_set_afterbefore(Args().I(5).I(1)), 0);  // an empty slot: nothing
  EXPECT_EQ(script_snd_scene_switch_back(Args()), 0);       // no SwitchParent: nothing
  EXPECT_EQ(ActualScene, &Scene);
}

TEST_F(DataCalls, TheBaseMatrixIsStoredTransposed) {
  SecondaryScene* s = Functions(2);
  float m[16], back[16];
  for (int k = 0; k < 16; ++k) m[k] = float(k + 1) * 0.5f;
  Variable args[2] = {};
  args[0].ival = 2;
  args[1].type = VAR_STRUCT;
  args[1].fdata = m;
  args[1].size = 64;
  args[1].init_len = 1;
  EXPECT_EQ(script_snd_scene_set_matrix(args), 0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(s->savedMatrix.m[c * 4 + r], m[r * 4 + c]) << r << c;
  args[1].fdata = back;
  EXPECT_EQ(script_snd_scene_get_matrix2(args), 0);
  EXPECT_EQ(memcmp(back, m, sizeof m), 0);
  EXPECT_EQ(script_snd_scene_pop(Args().I(2)), 0);
  ActualScene = s->scene;
  memset(back, 0, sizeof back);
  args[0].fdata = back;
  args[0].type = VAR_STRUCT;
  args[0].size = 64;
  args[0].init_len = 1;
  EXPECT_EQ(script_snd_scene_get_matrix(args), 0);
  EXPECT_EQ(memcmp(back, m, sizeof m), 0);
  ActualScene = &Scene;
}

TEST_F(DataCalls, RegistrationsCountAndTheActingSceneSwitches) {
  SecondaryScene* s = Functions(3);
  EXPECT_EQ(script_snd_scene_register(Args().I(3)), 0);
  EXPECT_EQ(script_snd_scene_register(Args().I(3)), 0);
  EXPECT_EQ(script_snd_scene_delete(Args().I(3)), 0);
  ASSERT_EQ(Scene.SecondaryScenes.Count(), 1);
  EXPECT_EQ(Scene.SecondaryScenes.First->data, s);
  EXPECT_EQ(script_snd_scene_register_asmain(Args().I(3)), 0);
  EXPECT_EQ(s->scene->LoadedAsSecondary, 0);
  EXPECT_EQ(script_snd_scene_delete_asmain(Args().I(3)), 0);
  EXPECT_EQ(s->scene->LoadedAsSecondary, 1);
  EXPECT_EQ(script_snd_scene_unregisterall(Args()), 0);
  EXPECT_EQ(Scene.SecondaryScenes.Count(), 0);
  // Duplicate clones off and on again: the copies saved meanwhile stay.
  EXPECT_EQ(script_snd_scene_dup_clones(Args().I(3).I(1)), 0);
  EXPECT_EQ(script_snd_scene_push(Args().I(3)), 0);
  Clone** saved = s->savedClones;
  EXPECT_EQ(script_snd_scene_dup_clones(Args().I(3).I(0)), 0);
  EXPECT_EQ(script_snd_scene_dup_clones(Args().I(3).I(7)), 0);
  EXPECT_EQ(s->duplicateClones, 1);
  EXPECT_EQ(s->savedClones, saved);
  // The acting scene.
  EXPECT_EQ(script_scene_set(Args().I(3)), 0);
  EXPECT_EQ(ActualScene, s->scene);
  EXPECT_EQ(script_scene_get(Args()), 3);
  EXPECT_EQ(script_snd_scene_switch_to_parent(Args()), 0);
  EXPECT_EQ(ActualScene, &Scene);
  EXPECT_EQ(BackSwitch, s->scene);
  EXPECT_EQ(script_snd_scene_free(Args().I(3)), -1);  // BackSwitch: in use
  EXPECT_EQ(script_snd_scene_switch_back(Args()), 0);
  EXPECT_EQ(ActualScene, s->scene);
  EXPECT_EQ(script_scene_set(Args().I(-666)), 0);  // no module: the main scene
  EXPECT_EQ(ActualScene, &Scene);
  EXPECT_EQ(script_scene_get(Args()), -1);
  EXPECT_EQ(script_scene_set_containers(Args().I(3)), 0);
  EXPECT_EQ(Render.textureContainer, s->textures);
  EXPECT_EQ(script_scene_set_containers(Args().I(-1)), 0);
  EXPECT_EQ(Render.textureContainer, DefaultTextureContainer());
  ClearError();
  EXPECT_EQ(script_set_afterbefore(Args().I(3).I(1)), 0);
  EXPECT_EQ(s->drawnAfter, 1);
  EXPECT_EQ(script_set_afterbefore(Args().I(3).I(2)), 0);
  EXPECT_EQ(s->drawnAfter, 0);
}

TEST_F(DataCalls, CallsWithArgumentsOfTheWrongShape) {
  SecondaryScene* s = Functions(4);
  struct Case {
    const char* what;
    ListArgs args;
    bool byIndex;
    int result;
    const char* message;
  };
  const int add = [&] {
    int k = 0;
    for (Fonction* f = s->program->functions; f; f = f->next, ++k)
      if (f == Function(s->program, "add")) return k;
    return -1;
  }();
  ASSERT_GE(add, 0);
  EXPECT_EQ(script_execute_secondary_getmethodindex(Args().I(4).S("add")), add);
  EXPECT_EQ(script_execute_secondary_getmethodindex(Args().I(4).S("nothing")), -1);
  EXPECT_EQ(script_execute_secondary_getmethodindex(Args().I(4).S("emit")), -1);  // a built-in
  Case cases[] = {
      {"add", ListArgs().N(4).S("add").N(2).N(3), false, 5, ""},
      {"add at its index", ListArgs().N(4).N(add).N(20).N(1), true, 21, ""},
      {"too few", ListArgs().N(4).S("add").N(2), false, -1, "Parameters Invalid."},
      {"an int for a vector", ListArgs().N(4).S("grow").N(2), false, -1, "Parameters Invalid."},
      {"a text for an int", ListArgs().N(4).S("add").S("x").N(1), false, -1, "Parameters Invalid."},
      {"no such function", ListArgs().N(4).S("nothing").N(1), false, 0, ""},
      {"index -1", ListArgs().N(4).N(-1), true, 0, ""},
      {"index past the list", ListArgs().N(4).N(100000), true, -1, ") 100000 of [0.."},
  };
  for (Case& c : cases) {
    ClearError();
    const int result =
        c.byIndex ? script_execute_secondary_method_ptr(c.args) : script_execute_secondary_method(c.args);
    EXPECT_EQ(result, c.result) << c.what;
    if (*c.message)
      EXPECT_NE(Error().find(c.message), std::string::npos) << c.what << ": " << Error();
    else
      EXPECT_EQ(Error(), "") << c.what;
    EXPECT_EQ(ActualScene, &Scene) << c.what;
    EXPECT_EQ(nstackSecondaries, 0) << c.what;
    EXPECT_EQ(Render.textureContainer, DefaultTextureContainer()) << c.what;
  }
  ClearError();
  EXPECT_FLOAT_EQ(script_execute_secondary_method_float(ListArgs().N(4).S("add").N(1).N(1)), 2.0f);
  // From the main script there is no main function to call back.
  EXPECT_EQ(script_execute_mainclass_function(ListArgs().S("add")), -1);
  EXPECT_EQ(Error(), "Calling main function already in main thread.");
  // A scene without script.
  ClearError();
  ASSERT_EQ(script_snd_scene_load(Args().I(5).S("empty.qel")), 0) << Error();
  delete SCENES[5]->program;
  SCENES[5]->program = nullptr;
  EXPECT_EQ(script_execute_secondary_getmethodindex(Args().I(5).S("add")), -1);
  EXPECT_EQ(script_execute_secondary_method_ptr(ListArgs().N(5).N(-1)), 0);
  EXPECT_EQ(Error(), "");
}

TEST_F(DataCalls, AReleasedProgramIsForgotten) {
  SecondaryScene* s = Functions(6);
  Fonction* add = Function(s->program, "add");
  Scene.AddedMethods[0] = add;
  Scene.Clones[0].Method = add;
  Scene.Clones[1].PreShader = add;
  executeqelfunc = add;
  SecondaryScene* other = Functions(7);
  Fonction* kept = Function(other->program, "add");
  Scene.AddedMethods[1] = kept;
  other->scene->WorldMethods[0] = add;
  freeSecondaryScene(6);
  EXPECT_EQ(Scene.AddedMethods[0], nullptr);
  EXPECT_EQ(Scene.Clones[0].Method, nullptr);
  EXPECT_EQ(Scene.Clones[1].PreShader, nullptr);
  EXPECT_EQ(executeqelfunc, nullptr);
  EXPECT_EQ(other->scene->WorldMethods[0], nullptr);
  EXPECT_EQ(Scene.AddedMethods[1], kept);
  // A recompile forgets the replaced program too, and the slot's own methods;
  // the acting scene keeps clone methods of other programs.
  Fonction* third = Function(Functions(8)->program, "add");
  other->scene->AddedMethods[0] = kept;
  other->scene->Clones[0].Method = third;
  Scene.AddedMethods[2] = kept;
  Scene.Clones[5].Method = third;
  CompileScriptScene(other, kFunctions, true);
  EXPECT_EQ(Scene.AddedMethods[2], nullptr);
  EXPECT_EQ(other->scene->AddedMethods[0], nullptr);
  EXPECT_EQ(other->scene->Clones[0].Method, nullptr);
  EXPECT_EQ(Scene.Clones[5].Method, third);
}

TEST_F(DataCalls, TheErrorMarkOutlivesTheScene) {
  ASSERT_EQ(script_snd_scene_load(Args().I(1).S("tower.qel")), 0) << Error();
  const std::string name = SCENES[1]->scene->SceneName;
  SECONDARIES_RUNTIME_FLAG = nullptr;
  MarkSecondaryError(SCENES[1]->scene);
  MarkSecondaryError(&Scene);  // the innermost scene keeps the mark
  freeSecondaryScene(1);       // as the play stop frees it before the report
  ASSERT_NE(SECONDARIES_RUNTIME_FLAG, nullptr);
  EXPECT_EQ(std::string(SECONDARIES_RUNTIME_FLAG), name);
  EXPECT_EQ(name, dir.File("tower.qel"));
  SECONDARIES_RUNTIME_FLAG = nullptr;
}

TEST_F(DataCalls, AScriptCallsIntoItsSlots) {
  SceneFile(dir.File("inner.qel"), 1,
            "void LOOP()\n{\n}\n"
            "int depth(int k)\n{\nemit(nbStackSecondaryScene());\nemit(stackSecondaryScene(0));\n"
            "emit(sceneGet());\nreturn k + 1;\n}\n"
            "float half(float x)\n{\nreturn x / 2;\n}\n"
            "void grow(vector v)\n{\nv.x = v.x + 10;\n}\n"
            "void back()\n{\nemit(executeMainClassFunction(\"twice\", 5));\n}\n");
  SceneFile(dir.File("outer.qel"), 1,
            "void LOOP()\n{\n}\n"
            "int outer(int k)\n{\nreturn secondarySceneExecuteMethod(1, \"depth\", k);\n}\n");
  std::string differences;
  const auto build = [this] {
    TakeDefaults();
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", dir.path.c_str());
  };
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/calls.qes"), build, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "Calling main function already in main thread.");
  EXPECT_EQ(run.phases[1].error, "Parameters not initialized.");
  EXPECT_EQ(run.phases[1].error_fn, "secondarySceneExecute");
  const std::vector<std::string> emitted = play::EmittedTexts(run);
  const std::vector<std::string> expected = {
      "0", "0",                        // the loads
      "2", "0", "1", "5", "0",         // a nested call: depth, outermost slot, acting slot, result; then depth 0
      "~1.5",                          // a float function
      "1", "1", "1", "8", "~2.5",      // by index
      "0", "~11",                      // a vector shared with the callee
      "10", "9", "0",                  // a call back into the main script
      "6", "9",                        // a function of the own program
      "0", "0", "0", "~1,~2,~3", "0", "~4,~5,~6",                       // the base placement
      "0", "0", "0", "~0,~0,~0", "0", "0", "0", "0", "0", "0",           // pop, push, the acting scene's
      "0", "0", "0", "0", "0", "0", "0", "0",                            // registration, the switches
      "0", "1", "0", "0", "0", "1", "-1", "-1",                          // sceneSet, sceneGet, the stack
      "0", "0", "-1",                                                    // LOOP: frees, an empty slot
  };
  EXPECT_EQ(emitted, expected);
}

}  // namespace calls_test
