// The virtual pads: a scene script in each executor, the switches read
// straight after it, and put back after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play_harness.h"
#include "scriptapi/data/pads.h"

namespace data_pads {

TEST(DataPads, TheSwitchesKeepWhatScriptsGive) {
  const int saved[3] = {DRAWVIRTUALPAD, SPLITVIEWPAD, SPECIALPAD};
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/pads.qes"), [] {
    DRAWVIRTUALPAD = SPLITVIEWPAD = SPECIALPAD = 0;
  }, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"1", "0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(DRAWVIRTUALPAD, 7);
  EXPECT_EQ(SPLITVIEWPAD, -3);
  EXPECT_EQ(SPECIALPAD, 1);
  DRAWVIRTUALPAD = saved[0];
  SPLITVIEWPAD = saved[1];
  SPECIALPAD = saved[2];
}

}  // namespace data_pads
