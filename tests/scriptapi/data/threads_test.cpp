// Script threads: a scene script's threads in each executor (names that are
// no script function, a periodic thread back to back, a thread joining
// itself, a negative period, all 128 slots, the lowest free slot given again),
// the play stop that ends a sleep of any length and a thread that never
// returns and joins them all, the refusals outside the table, and each tab's
// table of its own.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/runtime.h"  // Required for: INITTHREADSQELHook, KILLTHREADSQELHook
#include "play_harness.h"
#include "render/api.h"          // Required for: getNumCores()
#include "script/execute.h"      // Required for: function_in_execution
#include "script/expression.h"   // Required for: SCRIPT_RUNTIME_ERROR
#include "scene/qel.h"
#include "script/program.h"  // Required for: SCRIPT_COMPILE_TREE
#include "scriptapi/data/searches.h"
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

// The harness's own threads and the sanitizers' started once, then the count.
int SettledThreads() {
  play::Open();
  play::RunScript(play::Script("", ""), [] {}, 0);
  std::thread([] {}).join();
  return ProcessThreads();
}

TEST_F(ScriptThreads, AScriptRunsItsThreadsAndTheStopJoinsThemAll) {
  const int before = SettledThreads();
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
      "0", "0", "3",      // slot 0 again: a negative period runs as 0
      "0", "0", "13",     // an error ends a periodic thread's run, and the thread
      "0", "1",           // a long sleep, a thread that never returns
      "0",                // LOOP: the long sleep goes on after its stop
      cores,              // CLOSE, after the stop
  };
  EXPECT_EQ(play::EmittedTexts(run), expected);
  EXPECT_EQ(ScriptThreadsStarted(), 0);
  for (int k = 0; k < SCRIPT_THREAD_SLOTS; ++k) ASSERT_EQ(ScriptThreadState(k), 0) << k;
  EXPECT_EQ(ProcessThreads(), before);
}

// Every slot taken, each thread with a function of its own (threads that run
// one script function at once share its locals and parameters): a 129th
// refused, slot 5 given again once freed, the rest ended by the play stop.
std::string SlotsScript() {
  std::string s = "int filled;\n";
  for (int k = 0; k < SCRIPT_THREAD_SLOTS; ++k) s += "int idle" + std::to_string(k) + "()\n{\n\treturn 0;\n}\n";
  s += "int spin()\n{\n\tint n;\n\tn = 0;\n\twhile (1)\n\t{\n\t\tn = n + 1;\n\t}\n\treturn n;\n}\n";
  s += "void OPEN()\n{\n\temit(createThreadMS(\"idle0\", 2000000000));\n";
  for (int k = 1; k < SCRIPT_THREAD_SLOTS; ++k)
    s += "\tif (createThreadMS(\"idle" + std::to_string(k) + "\", 1) == " + std::to_string(k) +
         ")\n\t{\n\t\tfilled = filled + 1;\n\t}\n";
  s += "\temit(filled);\n\temit(createThread(\"idle0\"));\n\temit(createThreadMS(\"idle1\", 0));\n}\n";
  s += "void LOOP()\n{\n\temit(stopThread(5));\n\temit(threadJoin(5));\n\temit(createThread(\"spin\"));\n}\n";
  s += "void CLOSE()\n{\n}\n";
  return s;
}

TEST_F(ScriptThreads, EverySlotTakenAndTheLowestFreeOneGivenAgain) {
  const int before = SettledThreads();
  std::string differences;
  const play::Run run = play::RunAllModes(SlotsScript(), [] {}, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> expected = {"0", "127", "-1", "-1", "0", "0", "5"};
  EXPECT_EQ(play::EmittedTexts(run), expected);
  EXPECT_EQ(ScriptThreadsStarted(), 0);
  EXPECT_EQ(ProcessThreads(), before);
}

// A thread that joins its own slot gets -1 at once, while the main script's
// wait calls the same built-in.
TEST_F(ScriptThreads, JoiningItselfGivesMinusOne) {
  const std::string open = "emit(createThread(\"selfjoin\"));\n\temit(threadJoin(0));\n\temit(joined);";
  const std::string globals = "int joined;\nint selfjoin()\n{\n\tjoined = threadJoin(0);\n\treturn 0;\n}\n";
  const std::string script = play::Script(open, "", "", globals);
  std::string differences;
  const play::Run run = play::RunAllModes(script, [] {}, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), std::vector<std::string>({"0", "0", "-1"}));
}

// A thread and the main script calling one built-in at once, each with
// arguments of its own: each gets the results of its own arguments.
TEST_F(ScriptThreads, TwoThreadsCallingOneBuiltInEachGetTheirOwnArguments) {
  const std::string globals =
      "int wrong;\nint mainwrong;\nfloat r;\nfloat q;\nint k;\nint j;\n"
      "int worker()\n{\n\tfor (k = 0; k < 3000; k++)\n\t{\n\t\tr = floor(3);\n"
      "\t\tif (r != 3)\n\t\t{\n\t\t\twrong = wrong + 1;\n\t\t}\n\t}\n\treturn 0;\n}\n";
  const std::string open =
      "emit(createThread(\"worker\"));\n\tfor (j = 0; j < 3000; j++)\n\t{\n\t\tq = floor(5);\n"
      "\t\tif (q != 5)\n\t\t{\n\t\t\tmainwrong = mainwrong + 1;\n\t\t}\n\t}\n"
      "\temit(threadJoin(0));\n\temit(wrong);\n\temit(mainwrong);";
  for (int mode = 0; mode < 3; ++mode) {
    const play::Run run = play::RunScript(play::Script(open, "", "", globals), [] {}, mode);
    ASSERT_TRUE(run.compiled) << run.messages;
    EXPECT_EQ(run.mode, mode);
    EXPECT_EQ(play::EmittedTexts(run), std::vector<std::string>({"0", "0", "0", "0"})) << "mode " << mode;
    for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name << " mode " << mode;
  }
}

// CLOSE runs after the stop: what it registers or starts names a program
// that the next compile releases. The release stops and joins the thread and
// forgets the method and the search, so nothing calls into freed code.
TEST_F(ScriptThreads, ReleasingTheProgramStopsItsThreadsAndForgetsItsFunctions) {
  const int before = SettledThreads();
  const std::string close =
      "emit(createThreadMS(\"tick\", 1));\n\temit(registerMethod(0, \"tick\"));\n"
      "\temit(registerRecursive(\"tick\", \"tick\"));";
  const play::Run run = play::RunScript(play::Script("", "", close, "int tick()\n{\n\treturn 1;\n}\n"),
                                        [] {}, SCRIPT_COMPILE_TREE);
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), std::vector<std::string>({"0", "0", "0"}));
  // The harness released the program after CLOSE.
  EXPECT_EQ(ScriptThreadsStarted(), 0);
  EXPECT_EQ(ProcessThreads(), before);
  EXPECT_EQ(Scene.AddedMethods[0], nullptr);
  EXPECT_EQ(script_rec_call(nullptr), 0);  // nothing registered runs
  EXPECT_EQ(Error(), "");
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
