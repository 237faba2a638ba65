// Command lines collected by scene scripts: a play script in each executor
// against the known lines, and the buffer's capacity of lines and characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play_harness.h"
#include "editor/toolkit/panel.h"  // Required for: script_panel_command, nscript_panel_commands
#include "script/program.h"
#include "scriptapi/data/genscript.h"
#include "textbuffer.h"

namespace data_genscript {

std::vector<std::string> Collected() {
  std::vector<std::string> lines;
  for (int i = 0; i < nscript_panel_commands; ++i) lines.push_back(script_panel_command[i]);
  return lines;
}

class DataGenScript : public ::testing::Test {
 protected:
  void SetUp() override { nscript_panel_commands = 0; }
  void TearDown() override { nscript_panel_commands = 0; }
};

TEST_F(DataGenScript, AScriptCollectsItsLines) {
  std::string differences;
  std::vector<std::string> afterOpen, afterLoop;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/genscript.qes"), [] {
    nscript_panel_commands = 0;
  }, 1, &differences, [&](Program*) { afterLoop = Collected(); });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"0", "0", "0", "0", "0"}));
  // The empty middle line is skipped, a text without line feed is kept whole, even empty.
  EXPECT_EQ(afterLoop, (std::vector<std::string>{"ADD CUBE", "SELECTED DEL", "  kept whole  ", ""}));
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
}

// 512 lines of 127 characters at most: longer lines are cut, the lines past
// the 512th dropped, and a clean makes room again.
TEST_F(DataGenScript, TheBufferKeeps512LinesOf127Characters) {
  const std::string longLine(200, 'x');
  Variable one[1] = {data_test::LiteralText(longLine.c_str())};
  EXPECT_EQ(script_panel_genscriptaddop(one), 0);
  ASSERT_EQ(nscript_panel_commands, 1);
  EXPECT_EQ(std::string(script_panel_command[0]), std::string(127, 'x'));
  std::string many;
  for (int i = 0; i < 600; ++i) many += "L" + std::to_string(i) + "\n";
  Variable lines[1] = {data_test::LiteralText(many.c_str())};
  EXPECT_EQ(script_panel_genscriptaddop(lines), 0);
  ASSERT_EQ(nscript_panel_commands, 512);
  EXPECT_STREQ(script_panel_command[511], "L510");
  Variable more[1] = {data_test::LiteralText("past")};
  EXPECT_EQ(script_panel_genscriptaddop(more), 0);
  EXPECT_EQ(nscript_panel_commands, 512);
  EXPECT_STREQ(script_panel_command[511], "L510");
  Variable none[1] = {};
  EXPECT_EQ(script_panel_genscriptclean(none), 0);
  EXPECT_EQ(nscript_panel_commands, 0);
  EXPECT_EQ(script_panel_genscriptaddop(more), 0);
  EXPECT_EQ(Collected(), (std::vector<std::string>{"past"}));
}

}  // namespace data_genscript
