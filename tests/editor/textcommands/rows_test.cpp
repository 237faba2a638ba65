// The dispatch table: the rows found through the index by word 0 are those of
// the ordered walk, for every keyword and second word the language knows, in
// each table and selection mode; and a line that no row ends reaches the tail.
#include <string.h>

#include <set>
#include <sstream>
#include <string>

#include "editor/frame/commandline.h"  // Required for: script_prototypes
#include "editor/textcommands/lines.h"
#include "textcommands_fixture.h"

namespace textcommands_test {
namespace {

// The words the language uses: row keywords, the words of the tail keywords and
// of the command line's hints, the modifiers and a few numbers.
std::set<std::string> LanguageWords() {
  std::set<std::string> words = {"", "SPACE", "CTRL", "++", "RETURN", "OBJS", "VECTOR", "POSITION", "TAG",
                                 "BANK", "0", "1", "-1", "2.5", "lower"};
  auto add_words = [&words](const char* text) {
    std::istringstream in(text);
    std::string w;
    while (in >> w) words.insert(w);
  };
  for (const CommandRow* r : AllRows()) words.insert(r->word);
  for (int i = 0; script_strings[i]; ++i) add_words(script_strings[i]);
  for (int i = 0; script_prototypes[i]; ++i) add_words(script_prototypes[i]);
  return words;
}

class Rows : public LinesTest {};

TEST_F(Rows, EveryRowHasAKeywordAndAHandler) {
  const std::vector<const CommandRow*> rows = AllRows();
  ASSERT_FALSE(rows.empty());
  for (const CommandRow* r : rows) {
    ASSERT_TRUE(r->word && r->word[0]) << "a row without a keyword";
    EXPECT_TRUE(r->run) << r->word;
    EXPECT_EQ(strchr(r->word, ' '), nullptr) << r->word;  // word 0 alone
  }
}

TEST_F(Rows, TheIndexFindsTheRowsOfTheOrderedWalk) {
  MakeScene(2, 2);
  const std::set<std::string> words = LanguageWords();
  std::set<std::string> keywords;
  for (const CommandRow* r : AllRows()) keywords.insert(r->word);
  keywords.insert("NOSUCHWORD");
  LineWords w;
  for (int mode = 0; mode < 4; ++mode) {
    TOGGLE_ADDED = mode & 1;
    TOGGLE_SELECTION = (mode >> 1) & 1;
    for (const std::string& k : keywords)
      for (const std::string& second : words) {
        const std::string line = k + " " + second + " " + second;
        w.Split(line.c_str());
        ASSERT_EQ(MatchingRows(w, &Scene, true), MatchingRows(w, &Scene, false)) << line << " mode " << mode;
      }
  }
}

TEST_F(Rows, LinesThatNoRowEndsGiveZero) {
  MakeScene(1, 0);
  Scene.Focus = 0;
  for (const char* line : {"", "NOSUCHWORD", "bevel", "UNDO", "INVNORMALSX"})
    EXPECT_EQ(Run(line), 0) << line;
}

}  // namespace
}  // namespace textcommands_test
