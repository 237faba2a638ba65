// The edit log: the eight line forms, lines longer than any fixed buffer, the
// log and the pool past their first capacities, the refused "UNDO" line and the
// hand-over of a whole log to a scene tab.
#include <gtest/gtest.h>

#include <string>

#include "editor/state/editlog.h"

namespace {

class EditLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptEditLogReset();
    MemoryStrReset();
  }
  void TearDown() override {
    ScriptEditLogReset();
    MemoryStrReset();
  }
  static std::string Last() { return nScriptEdit_Log > 0 ? ScriptEdit_Log[nScriptEdit_Log - 1] : ""; }
};

TEST_F(EditLog, EachFormAppendsOneLine) {
  CVector v;
  v.Init(1.0f, 2.5f, -3.0f);
  struct Row {
    void (*append)(CVector);
    const char* line;
  } rows[] = {
      {[](CVector) { ADDSCRIPT("SELECTED", 12); }, "SELECTED 12"},
      {[](CVector p) { ADDSCRIPT("CREATETAG", p); }, "CREATETAG 1.000 2.500 -3.000"},
      {[](CVector) { ADDSCRIPT("TESSELATEROUND", 0.25f); }, "TESSELATEROUND 0.250"},
      {[](CVector) { ADDSCRIPT("DAYLIGHT", 0.5f, 1.0f, -0.125f); }, "DAYLIGHT 0.500 1.000 -0.125"},
      {[](CVector) { ADDSCRIPT("BROKE", 3, -4); }, "BROKE 3 -4"},
      {[](CVector) { ADDSCRIPT("TESSELATEBUMP", 1, 2, 3); }, "TESSELATEBUMP 1 2 3"},
      {[](CVector) { ADDSCRIPT("SETNAMES", "Wall"); }, "SETNAMES Wall"},
      {[](CVector) { ADDSCRIPT("ALLWORLD"); }, "ALLWORLD"},
  };
  int n = 0;
  for (const Row& r : rows) {
    r.append(v);
    ASSERT_EQ(nScriptEdit_Log, ++n) << r.line;
    EXPECT_EQ(Last(), r.line);
  }
}

TEST_F(EditLog, LongLinesAreKeptWhole) {
  const std::string name(20000, 'n');
  ADDSCRIPT("SETNAMES", name.c_str());
  EXPECT_EQ(Last(), "SETNAMES " + name);
  ADDSCRIPT(name.c_str(), 1e30f);
  EXPECT_EQ(Last().size(), name.size() + 1 + std::string("1000000015047466219876688855040.000").size());
}

TEST_F(EditLog, UndoIsNeverAppended) {
  ADDSCRIPT("UNDO");
  EXPECT_EQ(nScriptEdit_Log, 0);
  EXPECT_FALSE(ScriptEditLogAdd("UNDO"));
  EXPECT_FALSE(ScriptEditLogAdd(nullptr));
  ADDSCRIPT("UNDO ");
  EXPECT_EQ(nScriptEdit_Log, 1);
}

TEST_F(EditLog, TablesGrowPastTheirFirstCapacity) {
  for (int i = 0; i < 40000; ++i) ADDSCRIPT("WOS", i);
  ASSERT_EQ(nScriptEdit_Log, 40000);
  EXPECT_STREQ(ScriptEdit_Log[32768], "WOS 32768");
  EXPECT_STREQ(ScriptEdit_Log[39999], "WOS 39999");
  for (int i = 0; i < 20000; ++i) ASSERT_NE(GetMemoryStr(8), nullptr);
  EXPECT_EQ(MemoryStrPos, 20000);
}

TEST_F(EditLog, ThePoolResetLeavesTheLog) {
  char* s = GetMemoryStr(16);
  snprintf(s, 16, "ADD CUBE");
  ScriptEditLogAdd(s);
  MemoryStrReset();
  EXPECT_EQ(MemoryStrPos, 0);
  EXPECT_EQ(Last(), "ADD CUBE");
}

TEST_F(EditLog, RemovalMovesLaterLinesDown) {
  for (int i = 0; i < 5; ++i) ADDSCRIPT("WOS", i);
  ScriptEditLogRemove(1, 2);
  ASSERT_EQ(nScriptEdit_Log, 3);
  EXPECT_STREQ(ScriptEdit_Log[1], "WOS 3");
  ScriptEditLogRemove(2, 10);  // clipped to the end
  EXPECT_EQ(nScriptEdit_Log, 2);
  ScriptEditLogRemove(-5, 4);  // clipped to the start: nothing left before 0
  EXPECT_EQ(nScriptEdit_Log, 2);
  ScriptEditLogRemove(-1, 2);
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_STREQ(ScriptEdit_Log[0], "WOS 3");
}

TEST_F(EditLog, ATabOwnsTheLogItWasHanded) {
  ADDSCRIPT("ALLWORLD");
  ScriptEditLogBlock tab{};
  ScriptEditLogSave(&tab);
  EXPECT_EQ(nScriptEdit_Log, 0);
  ADDSCRIPT("ALLADDED");  // the other tab's log
  ScriptEditLogReset();
  MemoryStrReset();
  ScriptEditLogLoad(&tab);
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_EQ(Last(), "ALLWORLD");
  EXPECT_EQ(tab.count, 0);
  ScriptEditLogBlock other{};
  ScriptEditLogSave(&other);
  ScriptEditLogFree(&other);
  EXPECT_EQ(other.lines, nullptr);
}

}  // namespace
