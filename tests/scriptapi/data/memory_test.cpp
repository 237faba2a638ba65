// Variables by number: a scene script in each executor against the known
// answers, and indices, pointers, offsets and counts outside their tables or
// variables refused with nothing changed.
#include <gtest/gtest.h>
#include <limits.h>

#include <string>
#include <vector>

#include "play_harness.h"
#include "script/program.h"

namespace data_memory {

TEST(DataMemory, AScenePlaysTheKnownAnswers) {
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/memory.qes"), nullptr, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "Error access unknown variable.");
  std::string all;
  for (const std::string& t : play::EmittedTexts(run)) all += t + "|";
  // OPEN: handles, a global through its pointer, conversions between ints, floats and texts, the global blocks
  const std::string open =
      "32768|2|-1|0|42|0|AB|0|-56|0|2|0|-2|0|~3|0|~1.5|0|~-2|0|5|0|~0.5|0|5|0|~0.5|0|65536|-1|";
  // LOOP: a function's local blocks (copy one by one from the first), then an index outside the table
  const std::string loop = "0|-1|0|1|1|0|~2.5|0|1|0|~2.5|-1|";
  EXPECT_EQ(all, open + loop);
}

// Refusals: the message, -1, and every array and text as it was.
TEST(DataMemory, WhatIsOutsideItsTableOrVariableChangesNothing) {
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"setMemi(128, 0, 9, 1)", "Error access unknown variable."},
      {"setMemi(-1, 0, 9, 1)", "Error access unknown variable."},
      {"setMemi(0, 0, 9, 1)", "Error access unknown variable."},  // OPEN has no locals
      {"setgMemi(0, 0, 9, 1)", "Error definition variable."},     // an int, not an array
      {"setgMemf(1, 0, 9, 1)", "Error definition variable."},     // an int array for floats
      {"setgMemi(1, 2, 9, 3)", "Overbounds (setgMemi in OPEN) 4 of [0..4]"},
      {"setgMemi(1, -1, 9, 1)", "Overbounds (setgMemi in OPEN) -1 of [0..4]"},
      {"setgMemi(1, 1000000000, 9, 1000000000)", "Overbounds (setgMemi in OPEN) 1999999999 of [0..4]"},
      {"copygMemi(1, 0, 1, 3, 2)", "Overbounds (copygMemi in OPEN) 4 of [0..4]"},
      {"copygMemi(1, 0, 128, 0, 1)", "Error access unknown variable."},
      {"copygMemf(2, 0, 1, 0, 1)", "Error definition variable."},
      {"setMemoryi(99999, 0, 9, 1)", "Error access unknown variable."},
      {"setMemoryi(-5, 0, 9, 1)", "Error access unknown variable."},
      {"setMemoryi(32768 + 3, 6, 65, 3)", "Overbounds (setMemoryi in OPEN) 8 of [0..8]"},
      {"setMemoryf(32768 + 1, -2147483648, 1.5, 1)", "Overbounds (setMemoryf in OPEN) -2147483648 of [0..4]"},
      {"copyMemory(32768 + 1, 3, 32768 + 2, 0, 2)", "Overbounds (copyMemory in OPEN) 4 of [0..4]"},
      {"copyMemory(32768 + 0, 0, 32768 + 1, 0, 2)", "Overbounds (copyMemory in OPEN) 1 of [0..1]"},
      {"copyMemory(32768 + 1, 0, 32768 + 77, 0, 1)", "Error access unknown variable."},
      {"copyMemory(32768 + 3, 0, 32768 + 1, 0, 9)", "Overbounds (copyMemory in OPEN) 8 of [0..8]"},
      {"copyMemory(32768 + 3, 0, 32768 + 1, 0, 5)", "Overbounds (copyMemory in OPEN) 4 of [0..4]"},
  };
  const std::string globals = "int first = 3;\nint ints[4];\nfloat floats[4];\nchar text[8];\n";
  const std::string setup = "ints[0] = 1;\nints[1] = 2;\nints[2] = 3;\nints[3] = 4;\nfloats[0] = 0.5;\n"
                            "strset(text, \"abc\");\n";
  const std::string after = "emit(first);\nemit(ints[0] + 10 * ints[1] + 100 * ints[2] + 1000 * ints[3]);\n"
                            "emitf(floats[0]);\nemits(text);\n";
  for (const auto& c : cases) {
    std::string differences;
    const play::Run run = play::RunAllModes(
        play::Script(setup + "emit(" + c.call + ");\n", after, "", globals), nullptr, 1, &differences);
    EXPECT_EQ(differences, "") << c.call;
    ASSERT_TRUE(run.compiled) << run.messages;
    EXPECT_EQ(run.phases[0].error, c.error) << c.call;
    EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"-1", "3", "4321", "~0.5", "abc"})) << c.call;
  }
}

}  // namespace data_memory
