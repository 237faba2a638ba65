// Parallel script functions: slots taken from the highest down in one step, a
// fifth start waiting for a free slot, the barrier, and the run-time error of
// a parallel function kept on its own thread.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

std::mutex gate_mutex;
std::condition_variable gate_open;
int gate_tokens = 0;
std::atomic<int> gate_entered{0};

// Blocks until the test hands out a token.
int Gate(Variable*) {
  gate_entered++;
  std::unique_lock<std::mutex> lock(gate_mutex);
  gate_open.wait(lock, [] { return gate_tokens > 0; });
  gate_tokens--;
  return 0;
}
int Fail(Variable*) {
  ScriptRuntimeError("Faces index error.");
  return -1;
}

const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int gate()", nullptr, nullptr, Gate, nullptr, nullptr},
    {TR_FUNCTION, "int fail()", nullptr, nullptr, Fail, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const TranslationClass kClasses[] = {{-1, 0, nullptr}};

const char kProgram[] =
    "{\nint done;\nchar text[16];\n"
    "parallel P0()\n{\ngate();\n}\nparallel P1()\n{\ngate();\n}\nparallel P2()\n{\ngate();\n}\n"
    "parallel P3()\n{\ngate();\n}\nparallel P4()\n{\ngate();\n}\n"
    "parallel Q()\n{\nfail();\ndone = 1;\n}\nparallel R()\n{\ndone = done + 7;\nsprintf(text, \"%d!\", done);\n"
    "strcpy(text, \"far too long for it\");\ndone = 0;\n}\n"
    "void LOOP()\n{\nQ();\nR();\n}\nvoid OPEN()\n{\n}\nvoid CLOSE()\n{\n}\n}\n";

class Parallel : public ::testing::Test {
 protected:
  void SetUp() override {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    CleanDebug();
    gate_tokens = 0;
    gate_entered = 0;
    SCRIPT_RUNTIME_ERROR = nullptr;
    prog = std::make_unique<Program>();
    VirtualTextFile file;
    file.Mem(kProgram);
    bool ok = prog->ReadProgramFromFile(&file);
    file.Free();
    ASSERT_TRUE(ok && prog->Prepare(kApi, kClasses));
    ASSERT_EQ(list_debug_strings.First, nullptr);
  }
  void TearDown() override {
    Release(100);
    prog.reset();
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    SetFnDebug(nullptr);
  }
  void Release(int tokens) {
    {
      std::lock_guard<std::mutex> lock(gate_mutex);
      gate_tokens += tokens;
    }
    gate_open.notify_all();
  }
  Fonction* Function(const char* name) {
    for (Fonction* f = prog->functions; f; f = f->next)
      if (f->name && std::string(f->name) == name) return f;
    return nullptr;
  }
  std::string Busy() const {
    std::string s;
    for (int k = 0; k < PARALLEL_SLOTS; k++) s += char('0' + prog->parallel_running[k].load());
    return s;
  }
  std::unique_ptr<Program> prog;
};

TEST_F(Parallel, FiveStartsTakeTheSlotsFromTheTopAndTheFifthWaits) {
  const char* const expected[] = {"0001", "0011", "0111", "1111"};
  for (int k = 0; k < 4; k++) {
    Fonction* f = Function(("P" + std::to_string(k)).c_str());
    ASSERT_NE(f, nullptr);
    f->Run();
    EXPECT_EQ(Busy(), expected[k]) << "start " << k;
  }
  while (gate_entered < 4) sched_yield();
  std::atomic<bool> started{false};
  std::thread fifth([&] {
    Function("P4")->Run();
    started = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(started);
  EXPECT_EQ(Busy(), "1111");
  Release(1);
  fifth.join();
  EXPECT_TRUE(started);
  Release(4);
  prog->WaitParallels();
  EXPECT_EQ(Busy(), "0000");
  EXPECT_EQ(gate_entered, 5);
}

TEST_F(Parallel, WaitingWithoutStartsReturnsAtOnce) {
  prog->WaitParallels();
  EXPECT_EQ(Busy(), "0000");
}

// Started from a script: the error of the parallel function stops it on its
// thread and leaves the starting thread's channel clear.
TEST_F(Parallel, StartsFromAScriptKeepTheirErrorsToThemselves) {
  testing::internal::CaptureStdout();
  prog->loop->intExecute(nullptr, nullptr);
  prog->WaitParallels();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  EXPECT_NE(printed.find("Faces index error."), std::string::npos) << printed;
  // Q stopped before its store; R ran, and its refused copy stopped it on
  // its own thread too.
  EXPECT_EQ(prog->globals[0].ival, 7);
  EXPECT_STREQ(prog->globals[1].text, "7!");
  EXPECT_NE(printed.find("Overbounds (strcpy in R) 19 of [0..15]"), std::string::npos) << printed;
}

}  // namespace
