// The graphics processor's score on the OpenGL device: both effects compile and
// every draw of the four passes is made; the score is the best pass's
// 8091 / milliseconds, a pass of 0 ms counting as 1 ms; without video, or on a
// script thread, 0 and nothing drawn.
#include <string>
#include <thread>

#include "../../platform/duzod_gl_fixture.h"
#include "../../render/interface_fixture.h"  // FreeBuiltins
#include "render/api.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"     // Required for: Variable
#include "script/refuse.h"      // Required for: ScriptMarkScriptThread()
#include "scriptapi/data/platform.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;

class GflopsGL : public DuzodGL {
 protected:
  C3DAPI* previous = nullptr;
  float (*savedClock)() = GflopsPassClock;
  void SetUp() override {
    OpenDevice(kWidth, kHeight);
    if (HasFatalFailure()) return;
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    ASSERT_EQ(Render.InitVideoWindowed(kWidth, kHeight, 0), 1);
  }
  void TearDown() override {
    GflopsPassClock = savedClock;
    if (Render.videoReady) Render.FreeVideo();
    Render.videoReady = 0;
    FreeBuiltins();
    TheClass3DAPI = previous;
    CloseDevice();
  }
};

int passes = 0;
float ClockOf(float ms) {
  ++passes;
  return ms;
}

TEST_F(GflopsGL, TheScoreIsTheBestPassOfItsDraws) {
  Variable none[1] = {};
  const int measured = script_get_gflops(none);
  EXPECT_GE(measured, 0);
  EXPECT_EQ(Render.statDraws, 4 * (1024 + 480)) << "both effects compiled and every draw made";

  struct Row {
    float (*clock)();
    int score;
  } rows[] = {
      {[] { return ClockOf(0.0f); }, 8091},  // too fast for the clock: 1 ms
      {[] { return ClockOf(2.0f); }, 4045},
      {[] { return ClockOf(passes == 3 ? 3.0f : 9000.0f); }, 2697},  // the best of four: the second
  };
  for (const Row& r : rows) {
    passes = 0;
    GflopsPassClock = r.clock;
    EXPECT_EQ(script_get_gflops(none), r.score);
    EXPECT_EQ(passes, 8) << "two clock reads a pass";
  }
}

TEST_F(GflopsGL, WithoutVideoTheScoreIs0) {
  Variable none[1] = {};
  Render.FreeVideo();
  Render.videoReady = 0;
  passes = 0;
  GflopsPassClock = [] { return ClockOf(1.0f); };
  EXPECT_EQ(script_get_gflops(none), 0);
  EXPECT_EQ(passes, 0);
}

TEST_F(GflopsGL, OnAScriptThreadNothingIsDrawn) {
  passes = 0;
  GflopsPassClock = [] { return ClockOf(1.0f); };
  int score = -1;
  std::string error;
  std::thread t([&] {
    ScriptMarkScriptThread(true);
    Variable none[1] = {};
    score = script_get_gflops(none);
    error = SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : "";
    SCRIPT_RUNTIME_ERROR = nullptr;
    ScriptMarkScriptThread(false);
  });
  t.join();
  EXPECT_EQ(score, 0);
  EXPECT_EQ(error, "Not allowed on a script thread.");
  EXPECT_EQ(passes, 0);
}

}  // namespace
