// Searches over script callbacks: the step loop to its termination test and
// past a test that is not found, the alpha-beta search at depth 0 for each
// side and at a root without moves, tic-tac-toe from the empty board with the
// callback counts of a python transcription of the search
// (tests/fixtures/scriptapi/data/alphabeta.py), the loop ended by an error
// and at its step counter's limit, and the depths outside 0 to 512.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play_harness.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/execute.h"  // Required for: function_in_execution
#include "script/registryvars.h"  // Required for: RECURSIVE_DEPTH
#include "scriptapi/data/searches.h"
#include "scriptapi/data/threads.h"  // Required for: InstallScriptThreadHooks()
#include "foundation/runtime.h"  // Required for: INITTHREADSQELHook

namespace data_searches {

int gRestarts = 0;

class ScriptSearches : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = ScriptSearchRestartTimerHook;
    ScriptSearchRestartTimerHook = [] { ++gRestarts; };
    InstallScriptThreadHooks();  // the play start forgets a finished run's registrations
    gRestarts = 0;
    SCRIPT_RUNTIME_ERROR = nullptr;
    function_in_execution = nullptr;
  }
  void TearDown() override {
    ScriptSearchRestartTimerHook = saved;
    ScriptResetSearches();
    INITTHREADSQELHook = KILLTHREADSQELHook = nullptr;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  void (*saved)() = nullptr;
};

TEST_F(ScriptSearches, AScriptSearchesWithItsCallbacks) {
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/data/searches.qes"), [] {}, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  // The step's error ends the loop at its first run, and CLOSE with it.
  EXPECT_EQ(run.phases[2].error, "Overbounds (stopThread in bad) -1 of [0..128]");
  const std::vector<std::string> expected = {
      "0", "0",                      // fn_void; a loop with nothing registered
      "0", "0", "1", "2", "3", "4",  // the steps' depths
      "0", "5",
      "0", "0", "3", "0",  // three steps until the step registers a test that ends
      "0", "1", "-1",      // depth 0: eval, negated for the second side
      "2", "0",            // two evals, no moves asked
      "-1", "1", "1", "0",  // a won board has no moves: nomove, and no domove
      // Tic-tac-toe: the root value, the best first cell, then the eval, moves,
      // domove, bestmove and nomove calls, as the python transcription counts them.
      "0", "0", "3276", "15021", "18296", "8554", "4054",
      "0",  // CLOSE: the loop ended at its first step
  };
  EXPECT_EQ(play::EmittedTexts(run), expected);
  EXPECT_EQ(gRestarts, 3 * 4);  // each search restarts the frame timer
}

// A loop without an end stops at the step counter's limit (lowered here from
// 2^31 - 1) with the Overbounds message, its last step at the limit less one.
TEST_F(ScriptSearches, AnEndlessLoopStopsAtTheCounterLimit) {
  const int saved = ScriptRecursiveStepLimit;
  ScriptRecursiveStepLimit = 1000;
  Variable names[2];  // no program runs: both callbacks are fn_void
  EXPECT_EQ(script_register_rec_function(names), 0);
  EXPECT_EQ(script_rec_call(nullptr), 0);
  EXPECT_EQ(std::string(SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""),
            "Overbounds (callRecursiveFunction in ) 1000 of [0..1000]");
  EXPECT_EQ(RECURSIVE_DEPTH, 999);
  ScriptRecursiveStepLimit = saved;
  EXPECT_EQ(ScriptRecursiveStepLimit, 2147483647);
}

TEST_F(ScriptSearches, DepthsOutsideTheBoundAreRefused) {
  struct Case {
    int max;
    const char* message;
  };
  const Case cases[] = {{-1, "Overbounds (callAlphaBeta in ) -1 of [0..512]"},
                        {513, "Overbounds (callAlphaBeta in ) 513 of [0..512]"},
                        {-2147483647 - 1, "Overbounds (callAlphaBeta in ) -2147483648 of [0..512]"}};
  for (const Case& c : cases) {
    SCRIPT_RUNTIME_ERROR = nullptr;
    Variable args[2];
    args[1].ival = c.max;
    EXPECT_EQ(script_alphabeta_call(args), 0);
    EXPECT_EQ(std::string(SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""), c.message);
  }
  EXPECT_EQ(gRestarts, 0);
}

}  // namespace data_searches
