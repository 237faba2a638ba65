// The tail keyword table with its lookup, the undoable indexes, and the
// compaction of the edit log.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/state/editlog.h"
#include "editor/textcommands/textcommands.h"

namespace {

TEST(TailKeywords, TableAsData) {
  int n = 0;
  while (script_strings[n]) ++n;
  EXPECT_EQ(n, 90);
  const struct {
    int index;
    const char* text;
  } rows[] = {{0, "UNDO"},       {1, "ADD CUBE"},        {18, "ADD OBJ4"},  {19, "ADD VEGETAL"}, {20, "BOOLEAN ADD"},
              {24, "MERGEADDED"}, {38, "FACES SET TEXTURE GROUND"}, {40, "ROT X"}, {43, "SCALE MUL"},
              {44, "DELETE"},     {53, "APPLY"},           {58, "TPOSX"},     {75, "SNEGZ"},       {85, "NURBSLOW"},
              {89, "ATTR"}};
  for (const auto& r : rows) {
    EXPECT_STREQ(script_strings[r.index], r.text);
    EXPECT_EQ(script_getIdstr(r.text), r.index) << r.text;
  }
  // Every text is found at its own index: no text appears twice.
  for (int i = 0; i < n; ++i) EXPECT_EQ(script_getIdstr(script_strings[i]), i) << script_strings[i];
}

TEST(TailKeywords, LookupIsExact) {
  for (const char* text : {"rot x", "ROT", "ROT X ", "ADD", "", "DELETES", "SELECTED"})
    EXPECT_EQ(script_getIdstr(text), -666) << "'" << text << "'";
  EXPECT_EQ(script_getIdstr(nullptr), -666);
}

TEST(TailKeywords, UndoableIndexes) {
  const std::vector<std::pair<int, int>> ranges = {{20, 28}, {32, 35}, {40, 44}, {53, 53}, {58, 75}, {89, 89}};
  for (int i = -667; i < 100; ++i) {
    bool expected = false;
    for (const auto& r : ranges) expected = expected || (i >= r.first && i <= r.second);
    EXPECT_EQ(test_undo_ok(i), expected) << i;
  }
}

class Compaction : public ::testing::Test {
 protected:
  void SetUp() override { ScriptEditLogReset(); }
  void TearDown() override { ScriptEditLogReset(); }
  // The log holds the lines as an older scene file's log brings them, "UNDO" lines
  // included (the editor itself never appends one).
  static void Load(const std::vector<std::string>& lines) {
    ScriptEditLogReset();
    for (const std::string& l : lines) {
      if (l == "UNDO") {
        ASSERT_TRUE(ScriptEditLogAdd("UNDO!"));
        ScriptEdit_Log[nScriptEdit_Log - 1][4] = 0;
      } else {
        ASSERT_TRUE(ScriptEditLogAdd(l.c_str()));
      }
    }
  }
  static std::vector<std::string> Log() {
    std::vector<std::string> out;
    for (int i = 0; i < nScriptEdit_Log; ++i) out.push_back(ScriptEdit_Log[i]);
    return out;
  }
};

TEST_F(Compaction, UndoneLinesGoWithTheirUndo) {
  const std::string cube = "ADD CUBE 1.000 1.000 1.000";
  const struct {
    const char* name;
    std::vector<std::string> log, kept;
  } cases[] = {
      {"an undone turn goes", {"ROT X 90", "UNDO", cube}, {cube}},
      {"an undone creation stays", {cube, "UNDO"}, {cube, "UNDO"}},
      {"the scan never steps back", {"ROT X 90", "DELETE", "UNDO", "UNDO"}, {"ROT X 90", "UNDO"}},
      {"a last undoable line without a next line", {"SELECTED 1", "ROT Y 90"}, {"SELECTED 1", "ROT Y 90"}},
      {"two pairs in a row", {"DELETE", "UNDO", "SCALE MUL 0.5", "UNDO", "FLIP X"}, {"FLIP X"}},
      {"selection, mapping and face lines keep their undo",
       {"SELECTED 3", "UNDO", "MAPPER PLANAR", "UNDO", "FACES DEL", "UNDO"},
       {"SELECTED 3", "UNDO", "MAPPER PLANAR", "UNDO", "FACES DEL", "UNDO"}},
      {"the step lines with their key words", {"TPOSX SPACE CTRL", "UNDO", "SPOSY SPACE RETURN", "UNDO"}, {}},
      {"booleans are keyed by two words", {"BOOLEAN ADD", "UNDO", "BOOLEAN XOR", "UNDO"}, {"BOOLEAN XOR", "UNDO"}},
      {"a line end does not hide the keyword", {"ROT Z -45\r\n", "UNDO"}, {}},
      {"an undo must be exactly UNDO", {"DELETE", "UNDO 1", "DELETE", "undo"}, {"DELETE", "UNDO 1", "DELETE", "undo"}},
      {"the empty log", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.log);
    script_clean();
    EXPECT_EQ(Log(), c.kept);
  }
}

}  // namespace
