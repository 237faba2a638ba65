// Command lines collected by scene scripts: a play script in each executor
// against the known lines, the buffer's capacity of lines and characters, the
// runs of the lines through the editor's hook, the scene clean, and both
// refused on a script thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "play_harness.h"
#include "editor/text/editinput.h"  // Required for: LEVELEDIT_TIME_DT
#include "editor/toolkit/panel.h"  // Required for: script_panel_command, nscript_panel_commands
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: SetNameFileHook, tag_preserve1 to tag_preserve5
#include "script/refuse.h"    // Required for: ScriptMarkScriptThread()
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/data/datahooks.h"
#include "script/program.h"
#include "scriptapi/data/genscript.h"
#include "textbuffer.h"

namespace data_genscript {

std::vector<std::string> Collected() {
  std::vector<std::string> lines;
  for (int i = 0; i < nscript_panel_commands; ++i) lines.push_back(script_panel_command[i]);
  return lines;
}

// What the hooks saw: the lines run with their scene, and the editor steps.
struct Seen {
  std::vector<std::pair<std::string, QEL*>> lines;
  int resets = 0, emptied = 0, picks = 0, replicate = 0, names = 0;
  bool nameNull = false;
};
Seen seen;

class DataGenScript : public ::testing::Test {
 protected:
  ScriptDataHooks saved = SCRIPT_DATA_HOOKS;
  EditorNameFunction savedName = SetNameFileHook;
  QEL* savedActual = ActualScene;
  void SetUp() override {
    nscript_panel_commands = 0;
    seen = Seen{};
    SCRIPT_DATA_HOOKS.RunCommandLine = [](const char* line, QEL* scene) { seen.lines.emplace_back(line, scene); };
    SCRIPT_DATA_HOOKS.ResetGenerationParameters = [] { ++seen.resets; };
    SCRIPT_DATA_HOOKS.EmptyUndoAndEditLog = [] { ++seen.emptied; };
    SCRIPT_DATA_HOOKS.ResetEditorPicks = [] { ++seen.picks; };
    SCRIPT_DATA_HOOKS.FreeReplicateObject = [] { ++seen.replicate; };
    SetNameFileHook = [](const char* name) {
      ++seen.names;
      seen.nameNull = name == nullptr || !name[0];
    };
    ActualScene = &Scene;
    SCRIPT_RUNTIME_ERROR = nullptr;
  }
  void TearDown() override {
    nscript_panel_commands = 0;
    EmptyScene();
    SCRIPT_DATA_HOOKS = saved;
    SetNameFileHook = savedName;
    ActualScene = savedActual;
    SCRIPT_RUNTIME_ERROR = nullptr;
  }
  static void EmptyScene() {
    for (int i = 0; i < Scene.nbWorld; ++i) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
    for (int i = 0; i < Scene.nbAdded; ++i) DeleteObject(Scene.Added[i]), Scene.Added[i] = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
  }
  static CObject3D* Cube() {
    CObject3D* o = new CObject3D;
    o->Cube2i(1, 1, 1);
    return o;
  }
  static void Fill(int world, int added) {
    EmptyScene();
    for (int i = 0; i < world; ++i) Scene.World[Scene.nbWorld++] = Cube();
    for (int i = 0; i < added; ++i) Scene.Added[Scene.nbAdded++] = Cube();
  }
  static void Add(const char* text) {
    Variable one[1] = {data_test::LiteralText(text)};
    script_panel_genscriptaddop(one);
  }
};

TEST_F(DataGenScript, AScriptCollectsItsLines) {
  std::string differences;
  std::vector<std::string> afterOpen, afterLoop;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/genscript.qes"), [] {
    nscript_panel_commands = 0;
    seen = Seen{};
  }, 1, &differences, [&](Program*) { afterLoop = Collected(); });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0", "0"}));
  // CLOSE ran the four lines twice, in order, on the acting scene.
  std::vector<std::string> ran;
  for (const auto& l : seen.lines) ran.push_back(l.first);
  EXPECT_EQ(ran, (std::vector<std::string>{"ADD CUBE", "SELECTED DEL", "  kept whole  ", "", "ADD CUBE",
                                           "SELECTED DEL", "  kept whole  ", ""}));
  EXPECT_EQ(seen.emptied, 1) << "the clean empties the undo ring and the edit log";
  // The empty middle line is skipped, a text without line feed is kept whole, even empty.
  EXPECT_EQ(afterLoop, (std::vector<std::string>{"ADD CUBE", "SELECTED DEL", "  kept whole  ", ""}));
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
}

// 512 lines of 127 characters at most: longer lines are cut, the lines past
// the 512th dropped, and a clean makes room again.
TEST_F(DataGenScript, TheBufferKeeps512LinesOf127Characters) {
  const std::string longLine(200, 'x');
  Variable one[1] = {data_test::LiteralText(longLine.c_str())};
  EXPECT_EQ(script_panel_genscriptaddop(one), 0);
  ASSERT_EQ(nscript_panel_commands, 1);
  EXPECT_EQ(std::string(script_panel_command[0]), std::string(127, 'x'));
  std::string many;
  for (int i = 0; i < 600; ++i) many += "L" + std::to_string(i) + "\n";
  Variable lines[1] = {data_test::LiteralText(many.c_str())};
  EXPECT_EQ(script_panel_genscriptaddop(lines), 0);
  ASSERT_EQ(nscript_panel_commands, 512);
  EXPECT_STREQ(script_panel_command[511], "L510");
  Variable more[1] = {data_test::LiteralText("past")};
  EXPECT_EQ(script_panel_genscriptaddop(more), 0);
  EXPECT_EQ(nscript_panel_commands, 512);
  EXPECT_STREQ(script_panel_command[511], "L510");
  Variable none[1] = {};
  EXPECT_EQ(script_panel_genscriptclean(none), 0);
  EXPECT_EQ(nscript_panel_commands, 0);
  EXPECT_EQ(script_panel_genscriptaddop(more), 0);
  EXPECT_EQ(Collected(), (std::vector<std::string>{"past"}));
}

// Each run goes through the lines in order on the acting scene and keeps them;
// the generator's ints reset and the frame time step is 1 after each run.
TEST_F(DataGenScript, ARunGoesThroughTheLinesAndKeepsThem) {
  std::unique_ptr<QEL> other(new QEL);
  ActualScene = other.get();
  Add("ADD CUBE\nDUPLICATE");
  Variable none[1] = {};
  for (int run = 1; run <= 2; ++run) {
    LEVELEDIT_TIME_DT = 7.0f;
    EXPECT_EQ(script_panel_genscriptdo2(none), 0);
    ASSERT_EQ(seen.lines.size(), size_t(2 * run));
    EXPECT_EQ(seen.lines[2 * run - 2].first, "ADD CUBE");
    EXPECT_EQ(seen.lines[2 * run - 1].first, "DUPLICATE");
    EXPECT_EQ(seen.lines[2 * run - 1].second, other.get());
    EXPECT_EQ(seen.resets, run);
    EXPECT_EQ(LEVELEDIT_TIME_DT, 1.0f);
    EXPECT_EQ(nscript_panel_commands, 2);
  }
  ActualScene = &Scene;
}

// The clean keeps the parts whose argument is 1 and frees the others (any
// other value as 0, with the extremes); every
// clean empties the undo ring and the edit log, clears the file name, frees
// the replication object and resets the editor's picks.
TEST_F(DataGenScript, TheCleanKeepsWhatItIsAskedToKeep) {
  struct Row {
    int wo, woadd;
    int world, added;  // left of 2 and 3
  } rows[] = {{1, 1, 2, 3}, {0, 1, 0, 3}, {1, 0, 2, 0}, {0, 0, 0, 0},
              // Only 1 keeps: other values free their part as 0 does (freed, not only dropped from the count).
              {2, -1, 0, 0}, {INT_MIN, INT_MAX, 0, 0}, {1, INT_MIN, 2, 0}};
  for (const Row& r : rows) {
    Fill(2, 3);
    Scene.Focus = 1;
    seen = Seen{};
    Variable args[5] = {data_test::Int(r.wo), data_test::Int(r.woadd), data_test::Int(1), data_test::Int(1),
                        data_test::Int(r.wo == 1 ? 1 : r.wo)};
    EXPECT_EQ(script_sceneclean(args), 0);
    EXPECT_EQ(Scene.nbWorld, r.world) << r.wo << r.woadd;
    EXPECT_EQ(Scene.nbAdded, r.added) << r.wo << r.woadd;
    EXPECT_EQ(tag_preserve1, r.wo);
    EXPECT_EQ(tag_preserve2, r.woadd);
    EXPECT_EQ(seen.emptied, 1);
    EXPECT_EQ(seen.names, 1);
    EXPECT_TRUE(seen.nameNull);
    EXPECT_EQ(seen.replicate, 1);
    EXPECT_EQ(seen.picks, 1);
    EXPECT_EQ(Scene.Focus, -1);
    EXPECT_EQ(Scene.CleanWorld, 1);
    EXPECT_EQ(Scene.QELFields::CleanAdded, 1);
    EXPECT_EQ(Scene.CleanLights, 1);
  }
  tag_preserve1 = tag_preserve2 = tag_preserve3 = tag_preserve4 = tag_preserve5 = 0;
}

// On a script thread neither runs a line nor cleans anything.
TEST_F(DataGenScript, RunAndCleanAreRefusedOnAScriptThread) {
  Fill(1, 1);
  Add("ADD CUBE");
  int results[2] = {-5, -5};
  std::string errors[2];
  std::thread t([&] {
    ScriptMarkScriptThread(true);
    Variable none[1] = {};
    results[0] = script_panel_genscriptdo2(none);
    errors[0] = SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : "";
    SCRIPT_RUNTIME_ERROR = nullptr;
    Variable args[5] = {data_test::Int(0), data_test::Int(0), data_test::Int(0), data_test::Int(0),
                        data_test::Int(0)};
    results[1] = script_sceneclean(args);
    errors[1] = SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : "";
    SCRIPT_RUNTIME_ERROR = nullptr;
    ScriptMarkScriptThread(false);
  });
  t.join();
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(results[k], 0) << k;
    EXPECT_EQ(errors[k], "Not allowed on a script thread.") << k;
  }
  EXPECT_TRUE(seen.lines.empty());
  EXPECT_EQ(seen.emptied, 0);
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.nbAdded, 1);
}

}  // namespace data_genscript
