// Scene switching and stop requests: the pending name against the texts
// compared, the names written within their buffers, the base flag per acting
// scene, the stop codes with and without a module, the debug stop keeping its
// own copy of the message, and the same calls from a scene script in each
// executor.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/globals.h"  // Required for: SCENEMODULE
#include "foundation/runtime.h"  // Required for: loadanotherqel, NameOfQEL, load_another_qel
#include "play_harness.h"
#include "textbuffer.h"
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/data/switching.h"
#include "scriptapi/view.h"  // Required for: executeqelfunc

namespace data_switching {

std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }

using data_test::Buffer;

// A literal text argument.
Variable Text(const char* text) {
  Variable v;
  v.type = VAR_STRING;
  v.text = const_cast<char*>(text);
  v.literal = 1;
  v.owns = 0;
  return v;
}

void Set(char (&target)[1024], const char* text) { snprintf(target, sizeof target, "%s", text); }

class DataSwitching : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    SCRIPT_RUNTIME_ERROR_DEBUG[0] = 0;
    loadanotherqel[0] = NameOfQEL[0] = PreviousNameOfQEL[0] = 0;
    load_another_qel = 0;
    base_qel_variable = 1;
    SCENEMODULE = nullptr;
    ActualScene = &Scene;
    executeqelfunc = nullptr;
  }
};

TEST_F(DataSwitching, ThePendingNameMatchesOnlyItself) {
  Set(loadanotherqel, "level2.qel");
  struct Case {
    const char* text;
    int result;
  };
  const Case cases[] = {{"level2.qel", 1}, {"level2", 0}, {"LEVEL2.qel", 0}, {"", 0}, {"level2.qel ", 0}};
  for (const Case& c : cases) {
    Variable arg = Text(c.text);
    EXPECT_EQ(script_cmp_loadqel(&arg), c.result) << c.text;
  }
  loadanotherqel[0] = 0;
  Variable none;
  none.type = VAR_STRING;
  EXPECT_EQ(script_cmp_loadqel(&none), 1);  // no text reads as ""
}

TEST_F(DataSwitching, WithoutAHandlerASwitchChangesNothing) {
  Set(loadanotherqel, "main.qel");
  Set(PreviousNameOfQEL, "before.qel");
  Variable arg = Text("next.qel");
  EXPECT_EQ(script_execute_qel(&arg), 0);
  EXPECT_STREQ(loadanotherqel, "main.qel");
  EXPECT_STREQ(PreviousNameOfQEL, "before.qel");
}

TEST_F(DataSwitching, NamesAreWrittenWithinTheirBuffers) {
  Set(NameOfQEL, "a-rather-long-scene-name.qel");
  Set(PreviousNameOfQEL, "old.qel");
  struct Case {
    int (*fn)(Variable*);
    int capacity;
    const char* written;
  };
  const Case cases[] = {
      {script_getname_qel, 64, "a-rather-long-scene-name.qel"},
      {script_getname_qel, 8, "a-rathe"},
      {script_getname_qel, 1, ""},
      {script_getname_prevqel, 64, "old.qel"},
      {script_getname_prevqel, 4, "old"},
  };
  for (const Case& c : cases) {
    Buffer b(c.capacity + 1);  // one byte past the variable, which stays as it was
    Variable arg = b.Record();
    arg.size = c.capacity;
    EXPECT_EQ(c.fn(&arg), 0);
    EXPECT_STREQ(b.bytes.data(), c.written) << c.capacity;
    EXPECT_EQ(b.bytes[size_t(c.capacity)], '\x5a') << c.written;
  }
  Variable none;
  none.type = VAR_STRING;
  EXPECT_EQ(script_getname_qel(&none), 0);  // no variable: nothing written
  EXPECT_EQ(Error(), "");
}

TEST_F(DataSwitching, TheBaseFlagOnlyInTheMainScene) {
  std::unique_ptr<QEL> other(new QEL);
  struct Case {
    QEL* acting;
    int flag, result;
  };
  const Case cases[] = {{&Scene, 1, 1}, {&Scene, 0, 0}, {other.get(), 1, 0}, {other.get(), 0, 0}};
  for (const Case& c : cases) {
    ActualScene = c.acting;
    base_qel_variable = c.flag;
    EXPECT_EQ(script_base_qel(nullptr), c.result) << c.flag;
  }
  ActualScene = &Scene;
}

TEST_F(DataSwitching, StopsRequestTheirCodes) {
  int module = 0;
  struct Case {
    int (*fn)(Variable*);
    void* module;
    int code;
  };
  const Case cases[] = {{script_stop_qel, nullptr, 666},
                        {script_stop_qel, &module, 666},
                        {script_stop_module, nullptr, 666},
                        {script_stop_module, &module, 777}};
  for (const Case& c : cases) {
    load_another_qel = 0;
    SCENEMODULE = c.module;
    EXPECT_EQ(c.fn(nullptr), 0);
    EXPECT_EQ(load_another_qel, c.code);
  }
  SCENEMODULE = nullptr;
}

// The pending error is a copy of its own: the script's text may be freed or
// changed by the next call, the report clears the debug text, and a long
// message is cut at 1023 characters. A pending error is kept.
TEST_F(DataSwitching, ADebugStopKeepsItsOwnCopyOfTheMessage) {
  Buffer message(16, std::string("x") + '\0');
  Variable arg = message.Record();
  EXPECT_EQ(script_debug_qel(&arg), -1);
  EXPECT_EQ(load_another_qel, 666);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR_FN, nullptr);
  message.bytes[0] = 'y';
  EXPECT_EQ(Error(), "x");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_DEBUG, "x");
  SCRIPT_RUNTIME_ERROR_DEBUG[0] = 0;  // as the report clears it
  EXPECT_EQ(Error(), "x");
  Clear();
  const std::string long_message(2000, 'm');
  Buffer big(2001, long_message + '\0');
  Variable long_arg = big.Record();
  EXPECT_EQ(script_debug_qel(&long_arg), -1);
  EXPECT_EQ(Error(), std::string(1023, 'm'));
  EXPECT_EQ(strlen(SCRIPT_RUNTIME_ERROR_DEBUG), 1023u);
  Clear();
  SCRIPT_RUNTIME_ERROR = "earlier";
  EXPECT_EQ(script_debug_qel(&arg), -1);
  EXPECT_EQ(Error(), "earlier");
  EXPECT_EQ(load_another_qel, 666);
}

TEST_F(DataSwitching, AScenePlaysTheSwitchesNamesAndStops) {
  std::string differences;
  const play::Run run = play::RunAllModes(
      play::FixtureScript("scriptapi/data/switching.qes"),
      [] {
        Set(NameOfQEL, "main.qel");
        Set(PreviousNameOfQEL, "");
        base_qel_variable = 1;
        SCENEMODULE = nullptr;
      },
      1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "Stopped by the level script");
  EXPECT_EQ(run.phases[1].error_fn, "LOOP");  // the executors name the function they stopped in
  const std::vector<std::string> expected = {
      "1", "0", "1",  // the own name pending; no handler, no switch
      "1", "0",       // the handler sees the first name pending, then the switch returns 0
      "10", "0",      // and the second
      "2", "0", "first.qel", "0", "main.qel", "0", "mai", "1", "0", "0",
      "-1",  // LOOP: the debug stop, and the frame ends there
  };
  EXPECT_EQ(play::EmittedTexts(run), expected);
  EXPECT_EQ(load_another_qel, 666);
  EXPECT_STREQ(PreviousNameOfQEL, "first.qel");
  EXPECT_STREQ(loadanotherqel, "second.qel");
}

}  // namespace data_switching
