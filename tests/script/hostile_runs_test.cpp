// The hostile-run table: small scripts whose runs would cost gigabytes or never
// end. Each row reads its script, prepares it for one executor (tree walk,
// byte code, native code) and runs OPEN, in a child process under a memory and
// a time limit: the recursion rows must stop on the cap of a function's saved
// levels (or give their answer) within their budget; the loop rows must end,
// stopped by a request that a second thread sets, with the error naming OPEN.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "fixture.h"
#include "limited_child.h"
#include "script/native.h"
#include "script/stop.h"
#include "tests/script/run_fixture.h"

namespace {

constexpr long long kMiB = 1 << 20;
// What a refused run may cost above the process's own size.
constexpr long long kSmall = 64 * kMiB;
// A recursion that fills the saved levels of one function: the cap, and the
// sanitizer's shadow of it.
constexpr long long kFrames = MAX_FRAME_BYTES + MAX_FRAME_BYTES / 8 + 32 * kMiB;

struct Outcome {
  std::string error, function, printed;
  std::vector<std::string> emitted;
};

// Reads and prepares the fixture in a mode, then runs OPEN; with stopAfterMs
// above 0 a second thread requests the stop that long after the start.
bool RunOpen(const char* fixture, int mode, int stopAfterMs, Outcome* out) {
  const std::vector<unsigned char> bytes = ReadFixture(std::string("scripts/runs/") + fixture);
  if (bytes.empty()) {
    fprintf(stderr, "  missing fixture %s\n", fixture);
    return false;
  }
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  run_test::emitted.clear();
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  Program* prog = new Program();
  prog->compile_mode = uint8_t(mode);
  VirtualTextFile file;
  file.Mem(("{\n" + std::string(bytes.begin(), bytes.end()) + "\n}\n").c_str());
  bool ok = prog->ReadProgramFromFile(&file);
  file.Free();
  if (ok) ok = prog->Prepare(run_test::kApi, run_test::kClasses) && !list_debug_strings.First;
  if (!ok) {
    fprintf(stderr, "  %s refused in mode %d:\n%s", fixture, mode, run_test::AllMessages().c_str());
  } else {
    std::thread stopper;
    if (stopAfterMs > 0)
      stopper = std::thread([stopAfterMs] {
        usleep(useconds_t(stopAfterMs) * 1000);
        ScriptRequestStop();
      });
    testing::internal::CaptureStdout();
    prog->open->intExecute(nullptr, nullptr);
    out->printed = testing::internal::GetCapturedStdout();
    if (stopper.joinable()) stopper.join();
    ScriptClearStop();
    out->error = SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : "";
    out->function = SCRIPT_RUNTIME_ERROR_FN ? SCRIPT_RUNTIME_ERROR_FN : "";
    out->emitted = run_test::emitted;
  }
  prog->Release();
  delete prog;
  SCRIPT_RUNTIME_ERROR = nullptr;
  CleanDebug();
  ActiveDebug(DEBUG_OFF);
  return ok;
}

bool Fail(int mode, const std::string& what, const Outcome& o) {
  fprintf(stderr, "  row failed in mode %d: %s (error \"%s\" in \"%s\"; printed %.200s)\n", mode, what.c_str(),
          o.error.c_str(), o.function.c_str(), o.printed.c_str());
  return false;
}

// Whether a printed line of the error chain reads "function[k]: message".
bool Names(const std::string& line, const std::string& function, const std::string& message) {
  return line.compare(0, function.size() + 1, function + "[") == 0 && line.find("]: " + message) != std::string::npos;
}

// The first line of the chain names the function that stopped, the last one
// the outermost.
bool FirstLineNames(const Outcome& o, const std::string& function, const std::string& message) {
  return Names(o.printed.substr(0, o.printed.find('\n')), function, message);
}

bool LastLineNames(const Outcome& o, const std::string& function, const std::string& message) {
  if (o.printed.size() < 2) return false;
  const size_t end = o.printed.size() - 1, start = o.printed.rfind('\n', end - 1);
  return Names(o.printed.substr(start == std::string::npos ? 0 : start + 1), function, message);
}

// ---- The rows

struct Row {
  const char* name;
  const char* fixture;
  bool (*run)(const Row&, int mode);
  long long budget;  // resident peak allowed above the process's own size
};

// A recursion refused by the cap of its saved levels, before the frame that
// would pass it is made. OPEN ends with the call: the error stays with down.
bool StopsOnTheFrameCap(const Row& row, int mode) {
  const std::string message = "Recursion too deep: the locals of down pass 64 MiB.";
  Outcome o;
  if (!RunOpen(row.fixture, mode, 0, &o)) return false;
  if (o.error != message || o.function != "down" || !FirstLineNames(o, "down", message) ||
      !LastLineNames(o, "down", message))
    return Fail(mode, "not stopped on the cap of the saved levels", o);
  return true;
}

bool SmallLocalsRecurse(const Row& row, int mode) {
  Outcome o;
  if (!RunOpen(row.fixture, mode, 0, &o)) return false;
  if (!o.error.empty() || o.emitted != std::vector<std::string>{"31375"}) return Fail(mode, "wrong answer", o);
  return true;
}

// A run that never ends by itself, stopped 100 ms after its start.
bool StoppedFromAnotherThread(const Row& row, int mode) {
  Outcome o;
  if (!RunOpen(row.fixture, mode, 100, &o)) return false;
  if (o.error != SCRIPT_STOPPED || o.function != "OPEN" || !LastLineNames(o, "OPEN", SCRIPT_STOPPED) ||
      !o.emitted.empty())
    return Fail(mode, "not stopped", o);
  return true;
}

const Row kRows[] = {
    // 1000 levels of a 64 MiB local: the running level alone fills the cap,
    // so the first call of itself is refused.
    {"RecursionOf64MiBLocalsStopsAtItsFirstCall", "deep_local.script", StopsOnTheFrameCap, kSmall},
    // 4 MiB a level: 15 saved levels and the running one fill the cap.
    {"RecursionOf4MiBLocalsStopsAtTheCap", "capped_local.script", StopsOnTheFrameCap, kFrames},
    {"RecursionOf4KiBLocalsGivesItsAnswer", "small_local.script", SmallLocalsRecurse, kSmall},
    {"WhileLoopInOpenIsStopped", "loop_open.script", StoppedFromAnotherThread, kSmall},
    {"LoopOfACalledFunctionIsStopped", "loop_call.script", StoppedFromAnotherThread, kSmall},
    {"ForLoopOfOneStatementIsStopped", "loop_for.script", StoppedFromAnotherThread, kSmall},
};

// Names the row in test reports.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const char* ModeName(int mode) {
  return mode == SCRIPT_COMPILE_TREE ? "TreeWalk" : mode == SCRIPT_COMPILE_BYTECODE ? "ByteCode" : "NativeCode";
}

// Each executor in a child of its own: freed frames of one run would count
// in the next one's peak under AddressSanitizer, which holds them back.
class HostileRuns : public ::testing::TestWithParam<std::tuple<Row, int>> {};

TEST_P(HostileRuns, StoppedOrCorrectWithinLimits) {
  const Row& row = std::get<0>(GetParam());
  const int mode = std::get<1>(GetParam());
  if (mode == SCRIPT_COMPILE_NATIVE && !NativeSupported()) GTEST_SKIP() << "no native code on this processor";
  const ChildOutcome out = RunLimited([&row, mode] { return row.run(row, mode); });
  printf("%s in %s (%s): %s\n", row.name, ModeName(mode), row.fixture, out.Describe().c_str());
  EXPECT_TRUE(out.Good()) << row.name;
  EXPECT_LE(out.PeakAboveBase(), row.budget) << row.name << ": over its budget of " << row.budget / kMiB << " MiB";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileRuns,
    ::testing::Combine(::testing::ValuesIn(kRows),
                       ::testing::Values(int(SCRIPT_COMPILE_TREE), int(SCRIPT_COMPILE_BYTECODE),
                                         int(SCRIPT_COMPILE_NATIVE))),
    [](const ::testing::TestParamInfo<std::tuple<Row, int>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + ModeName(std::get<1>(info.param));
    });

}  // namespace
