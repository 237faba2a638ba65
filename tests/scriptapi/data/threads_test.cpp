// Script threads: a scene script's threads in each executor (names that are
// no script function, a periodic thread back to back, a thread joining
// itself, a negative period, all 128 slots, the lowest free slot given again),
// the play stop that ends a sleep of any length and a thread that never
// returns and joins them all, the refusals outside the table, and each tab's
// table of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/runtime.h"  // Required for: INITTHREADSQELHook, KILLTHREADSQELHook
#include "play_harness.h"
#include "render/api.h"          // Required for: getNumCores()
#include "script/execute.h"      // Required for: function_in_execution
#include "script/expression.h"   // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/data/threads.h"
#include "threadcount.h"

namespace data_threads {

using data_test::ProcessThreads;

std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }

class ScriptThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallScriptThreadHooks();
    SCRIPT_RUNTIME_ERROR = nullptr;
    function_in_execution = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  void TearDown() override {
    ScriptKillThreads();
    INITTHREADSQELHook = KILLTHREADSQELHook = nullptr;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
};

TEST_F(ScriptThreads, AScriptRunsItsThreadsAndTheStopJoinsThemAll) {
  play::Open();
  play::RunScript(play::Script("", ""), [] {}, 0);  // the harness's own threads start once
  const int before = ProcessThreads();
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/data/threads.qes"), [] {}, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
  const std::string cores = std::to_string(getNumCores());
  const std::vector<std::string> expected = {
      cores, "-1", "-1",  // the processor count; no such function; a built-in's name
      "0", "0", "100",    // back to back until the thread stops itself
      "0", "0", "-1",     // slot 0 again; the thread could not join itself
      "0", "0", "3",      // a negative period runs as 0
      "0", "127",         // one long sleep, then every other slot
      "-1", "-1",         // no slot left
      "0", "0", "5",      // LOOP: slot 5 freed and given again
      cores,              // CLOSE runs after the stop
  };
  EXPECT_EQ(play::EmittedTexts(run), expected);
  EXPECT_EQ(ScriptThreadsStarted(), 0);
  for (int k = 0; k < SCRIPT_THREAD_SLOTS; ++k) ASSERT_EQ(ScriptThreadState(k), 0) << k;
  EXPECT_EQ(ProcessThreads(), before);
}

TEST_F(ScriptThreads, SlotsOutsideTheTableAreRefused) {
  struct Case {
    int (*fn)(Variable*);
    int slot;
    const char* message;
  };
  const Case cases[] = {{script_stop_thread, -1, "Overbounds (stopThread in ) -1 of [0..128]"},
                        {script_stop_thread, 128, "Overbounds (stopThread in ) 128 of [0..128]"},
                        {script_thread_join, 128, "Overbounds (threadJoin in ) 128 of [0..128]"},
                        {script_thread_join, -5, "Overbounds (threadJoin in ) -5 of [0..128]"}};
  for (const Case& c : cases) {
    SCRIPT_RUNTIME_ERROR = nullptr;
    Variable arg;
    arg.ival = c.slot;
    EXPECT_EQ(c.fn(&arg), -1) << c.message;
    EXPECT_EQ(Error(), c.message);
  }
  // A free slot in the table: nothing to stop or wait for.
  SCRIPT_RUNTIME_ERROR = nullptr;
  Variable free_slot;
  free_slot.ival = 127;
  EXPECT_EQ(script_stop_thread(&free_slot), 0);
  EXPECT_EQ(script_thread_join(&free_slot), 0);
  EXPECT_EQ(Error(), "");
}

TEST_F(ScriptThreads, EachTabHasATableOfItsOwn) {
  // A tab never started counts -1 threads; the play start sets its count, and
  // another tab's stays as it was.
  long long first = 0, second = 0;
  LoadScriptThreadsTab(&first, 0);
  SaveScriptThreadsTab(&first);
  EXPECT_EQ(script_nb_thread(nullptr), -1);
  ScriptInitThreads();
  EXPECT_EQ(script_nb_thread(nullptr), getNumCores());
  LoadScriptThreadsTab(&second, 0);
  SaveScriptThreadsTab(&second);
  EXPECT_EQ(script_nb_thread(nullptr), -1);
  LoadScriptThreadsTab(&first, 1);
  EXPECT_EQ(script_nb_thread(nullptr), getNumCores());
  ReleaseScriptThreadsTab(&second);
  ReleaseScriptThreadsTab(&first);
  EXPECT_EQ(script_nb_thread(nullptr), -1);
}

}  // namespace data_threads
