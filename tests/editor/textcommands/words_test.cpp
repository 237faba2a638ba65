// The split of a line into words, the results of the interpreter's frame, and the
// objects it marks changed before any command runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textcommands_fixture.h"

namespace {

using namespace textcommands_test;

// The words of a line through the caller-buffer form: 4096 buffers of 128 bytes.
std::vector<std::string> Split(const std::string& line, int* count = nullptr) {
  static std::vector<std::vector<char>> storage(4096, std::vector<char>(128));
  static std::vector<char*> words;
  if (words.empty())
    for (auto& s : storage) words.push_back(s.data());
  for (auto& s : storage) s[0] = 0;
  const int n = str_parse_space2(line.c_str(), words.data());
  if (count) *count = n;
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(words[i]);
  return out;
}

TEST(Words, SplittingRule) {
  const std::string x256(256, 'x'), x257(257, 'x');
  const struct {
    const char* name;
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"one space", "ADD CUBE", {"ADD", "CUBE"}},
      {"two spaces give an empty word", "ADD  CUBE", {"ADD", "", "CUBE"}},
      {"a trailing space gives nothing", "ADD CUBE ", {"ADD", "CUBE"}},
      {"a leading space gives an empty word 0", " ADD", {"", "ADD"}},
      {"a parenthesised group is one word", "SET (a b) c", {"SET", "(a b)", "c"}},
      {"nested groups", "IMPORT3D GET (x (y z) w) k", {"IMPORT3D", "GET", "(x (y z) w)", "k"}},
      {"a closing parenthesis first: level below 0 still splits", ") a", {")", "a"}},
      {"an unclosed group runs to the end", "A (b c d", {"A", "(b c d"}},
      {"no space: one word", "NURBS", {"NURBS"}},
      {"the empty line: one empty word", "", {""}},
      {"a word keeps 127 characters", "A " + x256, {"A", std::string(127, 'x')}},
      {"a token over 256 characters ends the split", "A " + x257 + " B", {"A"}},
      {"a long line without space is one cut word", x257, {std::string(127, 'x')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Split(c.line), c.words);
  }
}

TEST(Words, AtMost4096Words) {
  std::string line = "a";
  for (int i = 1; i < 5000; ++i) line += " a";
  int n = 0;
  const std::vector<std::string> words = Split(line, &n);
  EXPECT_EQ(n, 4096);
  EXPECT_EQ(words.back(), "a");
}

class Frame : public LinesTest {};

TEST_F(Frame, Results) {
  const struct {
    const char* line;
    int result;
  } cases[] = {
      {"bevel", 0},           // keywords are compared case-sensitively
      {"UNDO", 0},            // nothing to do on a replay
      {"", 0},                // the empty line
      {"CENTERED 1", 1},      // a tail keyword with a row of its own ends the command
      {"MERGEADDED", 0},      // a tail command that finds nothing to merge
      {"FITS", 0},            // an unknown keyword
      {"TPOSX", 1},           // the step lines end the command, even with nothing selected
      {"SPOSX SPACE", 1},
      {"ADD VEGETAL", 0},     // refused: a tree takes the dialog's numbers
      {"ROT W 90", 1},
      {"TOGGLE NOTHING", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.result) << c.line;
  EXPECT_EQ(Scene.nbWorld, 0);
}

TEST_F(Frame, TabsCarriageReturnsAndLineFeedsAreDropped) {
  EXPECT_EQ(Run("ADD CU\tBE 1 1 1\r\n"), 1);
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Run("ADD\tCUBE 1 1 1"), 0);  // "ADDCUBE" is no keyword
  EXPECT_EQ(Scene.nbWorld, 1);
}

TEST_F(Frame, TwoSpacesAfterAddMakeNothing) {
  EXPECT_EQ(Run("ADD  CUBE 2 2 2"), 1);
  EXPECT_EQ(Scene.nbWorld, 0);
}

TEST_F(Frame, NullLineOrScene) {
  EXPECT_EQ(script_command(nullptr, &Scene), 0);
  EXPECT_EQ(script_command("ADD CUBE 1 1 1", nullptr), 0);
  EXPECT_EQ(Scene.nbWorld, 0);
}

// Every line, known or not, marks the objects a command could edit.
TEST_F(Frame, TargetsMarkedChangedForEveryLine) {
  MakeScene(4, 2);
  const struct {
    const char* name;
    int added, selection, focus;
    std::vector<int> flags;
    std::vector<int> world, addedMarked;  // objects marked changed
  } cases[] = {
      {"the current world object", 0, 0, 2, {}, {2}, {}},
      {"no current object", 0, 0, -1, {}, {}, {}},
      {"an index past the table", 0, 0, 4, {}, {}, {}},
      {"the current added object", 1, 0, 1, {}, {}, {1}},
      {"the selected world objects", 0, 1, 0, {1, 3}, {1, 3}, {}},
      {"multiple selection with none selected", 0, 1, 0, {}, {}, {}},
      {"flags past the active table", 1, 1, 0, {0, 3}, {}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearChanged();
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    for (int f : c.flags) WorldObjectSelected[f] = 1;
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.selection;
    Scene.Focus = c.focus;
    EXPECT_EQ(Run("NOTHING HERE"), 0);
    std::vector<int> world, added;
    for (int i = 0; i < Scene.nbWorld; ++i)
      if (Scene.World[i]->Modified) world.push_back(i);
    for (int i = 0; i < Scene.nbAdded; ++i)
      if (Scene.Added[i]->Modified) added.push_back(i);
    EXPECT_EQ(world, c.world);
    EXPECT_EQ(added, c.addedMarked);
  }
}

}  // namespace
