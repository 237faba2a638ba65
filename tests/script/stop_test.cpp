// Stopping runs from outside: a request that a second thread sets ends loops
// of every form, and calls, in each executor; a request pending before a run
// stops it before its first operation; cleared, the program runs again; and
// the host's poll is called on its own thread from inside a long run.
#include <unistd.h>

#include <atomic>
#include <thread>

#include "script/native.h"
#include "script/stop.h"
#include "tests/script/run_fixture.h"

namespace run_test {
namespace {

class ScriptStop : public ScriptRun {
 protected:
  void TearDown() override {
    ScriptSetStopPoll(nullptr);
    ScriptClearStop();
    ScriptRun::TearDown();
  }
  static std::vector<int> Modes() {
    std::vector<int> modes = {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE};
    if (NativeSupported()) modes.push_back(SCRIPT_COMPILE_NATIVE);
    return modes;
  }
  // Runs OPEN while a second thread requests the stop 30 ms after the start;
  // what the run printed.
  std::string RunOpenStoppedLater() {
    std::thread stopper([] {
      usleep(30000);
      ScriptRequestStop();
    });
    testing::internal::CaptureStdout();
    prog->open->intExecute(nullptr, nullptr);
    std::string printed = testing::internal::GetCapturedStdout();
    stopper.join();
    return printed;
  }
};

// The last line of what a stopped run printed: the outermost function's.
std::string LastLine(const std::string& printed) {
  if (printed.size() < 2) return printed;
  const size_t start = printed.rfind('\n', printed.size() - 2);
  return printed.substr(start == std::string::npos ? 0 : start + 1);
}

TEST_F(ScriptStop, RequestFromAnotherThreadEndsEveryLoopForm) {
  struct Case {
    const char* name;
    const char* open;
  };
  const Case cases[] = {
      {"while on a general condition", "while (1)\n{\nk = k + 1;\n}\n"},
      {"while on two ints", "k = 0;\nwhile (k < 1)\n{\nk = 0;\n}\n"},
      {"while on two floats", "x = 0;\nwhile (x < 1)\n{\nx = 0;\n}\n"},
      // The executors' own loops of one statement: a float kept in a register,
      // an int sum, and a statement that keeps the count from ending.
      {"for of one float statement", "n = 2000000000;\nfor (i=0;i<n;i++)\n{\nx = x * 0.5 + 1;\n}\n"},
      {"for of one int sum", "n = 2000000000;\nfor (i=0;i<n;i++)\n{\nk += 3;\n}\n"},
      {"for reset by its statement", "n = 9;\nfor (i=0;i<n;i++)\n{\ni = 0;\n}\n"},
      {"for of a group of statements", "n = 9;\nfor (i=0;i<n;i++)\n{\ni = 0;\nk = k + 2;\n}\n"},
      {"for of the general form", "n = 9;\nfor (i=0;i<=n;i++)\n{\ni = 0;\n}\n"},
      {"loop calling a function", "while (1)\n{\nk = step(k);\n}\n"},
      {"loop of a called function", "spin();\n"},
      {"loop calling itself recursively", "while (1)\n{\nk = down(20);\n}\n"},
  };
  for (int mode : Modes()) {
    for (const Case& c : cases) {
      const std::string text =
          "int step(int v)\n{\nreturn v + 1;\n}\n"
          "void spin()\n{\nint j;\nwhile (j < 1)\n{\nj = 0;\n}\n}\n"
          "int down(int n)\n{\nif (n > 0)\n{\nreturn down(n - 1) + 1;\n}\nreturn 0;\n}\n"
          "void OPEN()\n{\nint i;\nint k;\nint n;\nfloat x;\n" +
          std::string(c.open) + "emit(99);\n}\nvoid LOOP()\n{\nemit(1);\n}\n";
      SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode));
      ASSERT_TRUE(Load(text, kClasses, mode));
      const std::string printed = RunOpenStoppedLater();
      ASSERT_NE(SCRIPT_RUNTIME_ERROR, nullptr);
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Script stopped.");
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "OPEN");
      EXPECT_EQ(LastLine(printed).substr(0, 5), "OPEN[") << printed;
      EXPECT_NE(LastLine(printed).find("]: Script stopped.\n"), std::string::npos) << printed;
      EXPECT_EQ(Emitted(), "");
      // Cleared, the program runs again.
      ScriptClearStop();
      RunLoop();
      EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
      EXPECT_EQ(Emitted(), "1\n");
      emitted.clear();
    }
  }
}

TEST_F(ScriptStop, PendingRequestStopsRunsBeforeTheirFirstOperation) {
  for (int mode : Modes()) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(Load("void f()\n{\nemit(2);\n}\nvoid LOOP()\n{\nemit(1);\nf();\n}\n", kClasses, mode));
    ScriptRequestStop();
    EXPECT_TRUE(ScriptStopRequested());
    std::string printed;
    RunLoop(&printed);
    EXPECT_EQ(printed, "LOOP[0]: Script stopped.\n");
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "LOOP");
    EXPECT_EQ(Emitted(), "");
    // A function called by the host stops the same way.
    SCRIPT_RUNTIME_ERROR = nullptr;
    testing::internal::CaptureStdout();
    Function("f")->intExecute(nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "f[0]: Script stopped.\n");
    ScriptClearStop();
    EXPECT_FALSE(ScriptStopRequested());
    RunLoop(&printed);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(Emitted(), "1\n2\n");
    emitted.clear();
  }
}

// A raised word stops the runs of the thread that watches it and no other;
// lowered again, or never watched, runs go on.
TEST_F(ScriptStop, AWatchedWordStopsOnlyItsThread) {
  for (int mode : Modes()) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(Load("void LOOP()\n{\nemit(1);\n}\n", kClasses, mode));
    int32_t word = 1;
    std::string printed;
    ScriptRaiseWordStops();
    RunLoop(&printed);  // this thread watches nothing
    EXPECT_EQ(printed, "");
    EXPECT_EQ(Emitted(), "1\n");
    emitted.clear();
    ScriptWatchStopWord(&word);
    RunLoop(&printed);
    EXPECT_EQ(printed, "LOOP[0]: Script stopped.\n");
    EXPECT_EQ(Emitted(), "");
    SCRIPT_RUNTIME_ERROR = nullptr;
    ScriptLowerWordStops();
    RunLoop(&printed);  // the stops lowered: the word is not looked at
    EXPECT_EQ(Emitted(), "1\n");
    emitted.clear();
    ScriptRaiseWordStops();
    word = 0;
    RunLoop(&printed);
    EXPECT_EQ(Emitted(), "1\n");
    emitted.clear();
    ScriptLowerWordStops();
    ScriptWatchStopWord(nullptr);
    EXPECT_FALSE(ScriptStopRequested());
  }
}

std::atomic<int> polls{0};
std::thread::id poll_thread;
std::atomic<bool> polled_elsewhere{false};

// The host's poll: the user closes the window at the third look.
void ClosingPoll() {
  if (std::this_thread::get_id() != poll_thread) polled_elsewhere = true;
  if (++polls == 3) ScriptRequestStop();
}

TEST_F(ScriptStop, HostsPollRunsOnItsThreadInsideTheRun) {
  for (int mode : Modes()) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(Load("void OPEN()\n{\nint k;\nwhile (1)\n{\nk = k + 1;\n}\n}\nvoid LOOP()\n{\n}\n", kClasses, mode));
    polls = 0;
    poll_thread = std::this_thread::get_id();
    ScriptSetStopPoll(ClosingPoll);
    testing::internal::CaptureStdout();
    prog->open->intExecute(nullptr, nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Script stopped.");
    EXPECT_EQ(polls, 3);
    ScriptClearStop();
    // Outside a run the host is not polled.
    usleep(100000);
    EXPECT_EQ(polls, 3);
    ScriptSetStopPoll(nullptr);
  }
  EXPECT_FALSE(polled_elsewhere);
}

}  // namespace
}  // namespace run_test
