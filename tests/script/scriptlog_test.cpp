// Script debug log: the list lines byte for byte, file mode and off mode.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "script/scriptlog.h"
#include "temp_dir.h"

namespace {

std::vector<std::string> Lines() {
  std::vector<std::string> out;
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) out.push_back(e->data);
  return out;
}

class ScriptLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    SetFnDebug(nullptr);
  }
  void TearDown() override {
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    SetFnDebug(nullptr);
  }
};

TEST_F(ScriptLog, ListLinesByteForByte) {
  AddDebug("missing semicolon...", "a=1");  // before any line: line -1
  SetLineDebug(5);
  SetFnDebug("main code");
  AddDebug("unknown name...", "b=2;");
  AddDebug2("error definition function...", "Point f()");
  AddDebug00("Missing OPEN() definition.", "");
  AddDebug("x...", "a\tb\r\nc");
  const std::vector<std::string> want = {
      "In line -1, \"a=1\" -> [missing semicolon...]",
      "In line 4, In function main code, \"b=2;\" -> [unknown name...]",
      "In line 4, \"Point f()\" -> [error definition function...]",
      "In line 0,  -> [Missing OPEN() definition.]",
      "In line 4, In function main code, \"a bc\" -> [x...]",
  };
  EXPECT_EQ(Lines(), want);
  EXPECT_EQ(list_debug_strings.Count(), 5);
}

TEST_F(ScriptLog, LongLineIsCut) {
  AddDebug2("m", std::string(2000, 'x').c_str());
  ASSERT_EQ(list_debug_strings.Count(), 1);
  EXPECT_EQ(Lines()[0].size(), size_t(DEBUG_LINE_SIZE - 1));
}

TEST_F(ScriptLog, OffDropsAndSwitchingKeepsList) {
  AddDebug("kept", "");
  ActiveDebug(DEBUG_OFF);
  AddDebug("dropped", "");
  SetDebugFileName("ignored");
  EXPECT_EQ(list_debug_strings.Count(), 1);
  EXPECT_EQ(position_in_script_debug, 0);
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  EXPECT_EQ(list_debug_strings.Count(), 0);
}

TEST_F(ScriptLog, FileMode) {
  TempDir dir;
  std::string path = dir.File("debug.txt");
  {
    std::ofstream old(path);
    old << "old contents\n";
  }
  ActiveDebug(DEBUG_FILE);
  SetDebugFileName(path.c_str());
  SetLineDebug(3);
  AddDebug("bad...", "x=;");
  AddDebug00("Missing LOOP() definition.", "p");
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_EQ(s.str(),
            "Starting debug result....\n"
            "In line 2, \"x=;\"\nbad...\n"
            "In line 0, \"p\"\nMissing LOOP() definition.\n");
  EXPECT_EQ(list_debug_strings.Count(), 0);
}

TEST_F(ScriptLog, EachThreadHasItsOwnLog) {
  AddDebug("main", "");
  int other_count = -1;
  std::thread t([&] {
    ActiveDebug(DEBUG_LIST);
    AddDebug("worker", "");
    AddDebug("worker", "");
    other_count = list_debug_strings.Count();
    CleanDebug();
  });
  t.join();
  EXPECT_EQ(other_count, 2);
  EXPECT_EQ(list_debug_strings.Count(), 1);
}

TEST(ScriptPrint, ReturnsFullLength) {
  testing::internal::CaptureStdout();
  int n = printfX("%s=%d\n", "a", 12);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a=12\n");
  EXPECT_EQ(n, 5);
  testing::internal::CaptureStdout();
  n = printfX("%s", std::string(2000, 'y').c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 1023u);
  EXPECT_EQ(n, 2000);
}

}  // namespace
