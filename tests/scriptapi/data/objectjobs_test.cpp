// Object jobs and methods as scripts call them: the job built-ins on the
// acting scene and on every object of a secondary scene in each executor, the
// objects whole again after their wake; the method tables and switches a
// script sets, keeps, clears and resets; and the refusals of indices and slots
// outside their tables.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "mesh/object/object3d.h"
#include "play_harness.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"  // Required for: SCENES
#include "scene_tables.h"          // Required for: AddWorld(), AddAdded()
#include "script/execute.h"        // Required for: function_in_execution
#include "script/expression.h"     // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/data/objectjobs.h"
#include "scriptapi/script_jobs.h"
#include "threadcount.h"

namespace data_objectjobs {

std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }

CObject3D* Cube() {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  return o;
}

void FreeSlot(int slot) {
  SecondaryScene* s = SCENES[slot];
  if (!s) return;
  WaitWorkTerminated();
  for (int i = 0; i < s->scene->nbWorld; ++i) DeleteObject(s->scene->World[i]);
  for (int i = 0; i < s->scene->nbAdded; ++i) DeleteObject(s->scene->Added[i]);
  s->scene->nbWorld = s->scene->nbAdded = 0;
  delete s->scene;
  delete s;
  SCENES[slot] = nullptr;
}

class ObjectJobsPlay : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override {
    WaitWorkTerminated();
    FreeSlot(3);
    Clear();
  }
  static void Clear() {
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    function_in_execution = nullptr;
    ActualScene = &Scene;
    tag_clone_or_added = 0;
    script_reset_added_methods(nullptr);  // no function of a finished run stays registered
    Scene.nbClones = 0;
  }
};

TEST_F(ObjectJobsPlay, AScriptSleepsPacksAndWakesObjects) {
  const int vertices = [] {
    std::unique_ptr<CObject3D> o(Cube());
    const int n = o->nVertices;
    o->Free();
    return n;
  }();
  // Slot 3: two world and two added objects; they end the run asleep or packed.
  std::vector<int> asleep;
  const auto build = [&] {
    AddWorld(Cube());
    AddAdded(Cube());
    FreeSlot(3);
    SCENES[3] = new SecondaryScene;
    SCENES[3]->index = 3;
    SCENES[3]->scene = new QEL;
    for (int i = 0; i < 2; ++i) {
      SCENES[3]->scene->World[i] = Cube();
      SCENES[3]->scene->Added[i] = Cube();
    }
    SCENES[3]->scene->nbWorld = SCENES[3]->scene->nbAdded = 2;
  };
  const auto frame = [&](Program*) {
    WaitWorkTerminated();
    QEL* s = SCENES[3]->scene;
    asleep = {Scene.World[0]->Asleep, Scene.Added[0]->Asleep, Scene.World[0]->nVertices, Scene.Added[0]->nVertices,
              s->World[0]->Asleep, s->World[1]->Asleep, s->Added[0]->Asleep, s->Added[1]->Asleep,
              s->World[1]->Packed != nullptr, s->Added[1]->Packed != nullptr};
  };
  play::Open();
  play::RunScript(play::Script("", ""), [] {}, 0);  // the harness's own threads start once
  std::thread([] {}).join();                         // and the sanitizers'
  const int threads = data_test::ProcessThreads();
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/jobs.qes"), build, 1, &differences,
                                          frame);
  EXPECT_EQ(data_test::ProcessThreads(), threads);  // every worker joined
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> expected = {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                             "0", "0", "0", "0", "0", "0", "0", "0"};
  EXPECT_EQ(play::EmittedTexts(run), expected);
  ASSERT_EQ(run.phases.size(), 4u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[3].error, "Number of -World Objects- is overpassed.");
  EXPECT_EQ(asleep, std::vector<int>({0, 0, vertices, vertices, 1, 1, 1, 1, 1, 1}));
}

TEST_F(ObjectJobsPlay, IndicesAndSlotsOutsideTheTablesAreRefused) {
  using Fn = int (*)(Variable*);
  struct Case {
    Fn fn;
    int arg, result;
    const char* message;
  };
  const char* const added = "Number of -Additionnals- is overpassed.";
  const char* const world = "Number of -World Objects- is overpassed.";
  const Case cases[] = {
      {script_actual_scene_sleep_world, -1, 0, world},
      {script_actual_scene_pack_world, 0, 0, world},  // no world object
      {script_actual_scene_awake_world, 8192, 0, world},
      {script_actual_scene_sleep, -1, 0, added},
      {script_actual_scene_pack, 0, 0, added},
      {script_actual_scene_awake, 2147483647, 0, added},
      {script_snd_scene_sleep, -1, 0, "Overbounds (secondarySceneAddedSleep in ) -1 of [0..8192]"},
      {script_snd_scene_awake_world, 8192, 0, "Overbounds (secondarySceneWorldAwake in ) 8192 of [0..8192]"},
      {script_snd_scene_pack, 7, 0, ""},  // an empty slot
      {script_set_added_method, 8192, -1, "Overbounds (registerMethod in ) 8192 of [0..8192]"},
      {script_set_added_method2, -1, -1, "Overbounds (registerAddedMethod in ) -1 of [0..8192]"},
      {script_set_world_method, 8192, -1, "Overbounds (registerWorldMethod in ) 8192 of [0..8192]"},
      {script_set_clone_method, 0, -1, "Overbounds (registerCloneMethod in ) 0 of [0..0]"},
  };
  EmptyScene();
  for (const Case& c : cases) {
    Clear();
    Variable args[2];
    args[0].ival = c.arg;
    args[1].text = const_cast<char*>("null");
    EXPECT_EQ(c.fn(args), c.result) << c.message;
    EXPECT_EQ(Error(), c.message);
  }
  for (int k = 0; k < SPA_SLOTS; ++k) EXPECT_EQ(SPAFlags[k].load(), 0) << k;
  const int tags[] = {1, -1, 666, 2, -2};
  for (int tag : tags) {
    tag_clone_or_added = tag;
    EXPECT_EQ(script_clone_or_added_methods(nullptr), tag);
  }
}

// The tables and switches after OPEN (frame 1) and after the reset of the
// second LOOP (frame 2), by the names of the registered functions.
struct Tables {
  std::vector<std::string> names;
  std::vector<int> switches;
};

std::string NameOf(const Fonction* f) { return f ? (f->name ? f->name : "?") : "-"; }

TEST_F(ObjectJobsPlay, AScriptSetsKeepsClearsAndResetsMethods) {
  std::vector<Tables> frames;
  const auto build = [] { Scene.nbClones = 2; };
  const auto frame = [&](Program*) {
    Tables t;
    t.names = {NameOf(Scene.AddedMethods[3]), NameOf(Scene.AddedMethods[4]), NameOf(Scene.WorldMethods[2]),
               NameOf(Scene.WorldMethods[5]), NameOf(Scene.Clones[1].Method)};
    t.switches = {Scene.MethodsOn[0], Scene.MethodsOn[1], Scene.MethodsOn[2], Scene.MethodsOn[3], Scene.CloneMethodsOn};
    frames.push_back(t);
  };
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/data/methods.qes"), build, 2, &differences, frame);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> expected = {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                             "0", "0", "-1"};
  EXPECT_EQ(play::EmittedTexts(run), expected);
  ASSERT_EQ(frames.size(), 6u);  // two frames in each executor
  for (size_t k = 0; k < frames.size(); k += 2) {
    EXPECT_EQ(frames[k].names, std::vector<std::string>({"m1", "-", "m2", "-", "m1"}));
    EXPECT_EQ(frames[k].switches, std::vector<int>({1, 258, 2, 3, 5}));
    // Reset, then one method registered again: no switch is on.
    EXPECT_EQ(frames[k + 1].names, std::vector<std::string>({"m2", "-", "-", "-", "-"}));
    EXPECT_EQ(frames[k + 1].switches, std::vector<int>({0, 0, 0, 0, 0}));
  }
  bool refused = false;
  for (const play::Phase& p : run.phases)
    refused = refused || p.error == "Overbounds (registerCloneMethod in LOOP) 2 of [0..2]";
  EXPECT_TRUE(refused);
}

}  // namespace data_objectjobs
