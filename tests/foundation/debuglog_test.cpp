// Developer log files under ExecutablePath, and the line store of aaa.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/debuglog.h"
#include "foundation/globals.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class DebugLog : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velmora_logXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir_.c_str());
    firstg = firsty = 1;
  }
  void TearDown() override {
    for (const char* f : {"log.txt", "debug_log.txt", "velmora.fcclog"}) remove((dir_ + "/" + f).c_str());
    rmdir(dir_.c_str());
    ExecutablePath[0] = 0;
    ANIM = 0;
  }
  std::string dir_;
};

TEST_F(DebugLog, FirstWriteOfARunEmptiesTheFile) {
  Logg("a", "one");
  Logg("b", "two");
  EXPECT_EQ(ReadAll(dir_ + "/log.txt"), "[a] one\n[b] two\n");
  firstg = 1;  // a new run
  Logg("c", "three");
  EXPECT_EQ(ReadAll(dir_ + "/log.txt"), "[c] three\n");
}

TEST_F(DebugLog, PlayFlagGatesLLAndZOBAppends) {
  LL("skipped");
  ANIM = 1;
  LL("kept");
  ZOB("z");
  EXPECT_EQ(ReadAll(dir_ + "/debug_log.txt"), "...kept\nz\n");
  FCCLog("f");
  EXPECT_EQ(ReadAll(dir_ + "/velmora.fcclog"), "f\n");
}

TEST_F(DebugLog, NoFolderWritesNothing) {
  ExecutablePath[0] = 0;
  Logg("a", "b");
  ZOB("z");
  EXPECT_EQ(ReadAll(dir_ + "/log.txt"), "");
}

TEST(DebugLogLines, AaaSplitsLinesAndReleasesThem) {
  aaa("x=%d\ny=%f\\nname %s %c%q", 4, 1.5, "abc", 'Z');
  EXPECT_EQ(n_array_str, 3);
  for (int i = 0; i < n_array_str; ++i) EXPECT_EQ(array_str[i], nullptr);
  // A line longer than the line buffer is cut, not overrun.
  std::string longLine(5000, 'x');
  aaa("%s", longLine.c_str());
  EXPECT_EQ(n_array_str, 1);
}

}  // namespace
