// The text built-ins and the dictionaries: the known answers from a scene
// script in each executor, number formatting against python's printf-style
// texts, the scan format check, and cells, offsets and destinations that do
// not fit refused with nothing written.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "play_harness.h"
#include "textbuffer.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "script/rsscript.h"    // Required for: RSS
#include "scriptapi/data/dictionaries.h"
#include "scriptapi/data/strings.h"

namespace data_strings {

using data_test::Buffer;

void ClearError() {
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
}

std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }

Variable Int(int value) {
  Variable v;
  v.type = VAR_INT;
  v.ival = value;
  return v;
}

Variable Float(float value) {
  Variable v;
  v.type = VAR_FLOAT;
  v.fval = value;
  return v;
}

// A literal text record, as the compiler passes a quoted argument.
Variable Literal(const char* text) {
  Variable v;
  v.type = VAR_STRING;
  v.text = const_cast<char*>(text);
  v.literal = 1;
  return v;
}

class DataStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    FreeAllDictionaries();
  }
  void TearDown() override {
    ClearError();
    FreeAllDictionaries();
  }
};

TEST_F(DataStrings, AScenePlaysTheKnownAnswers) {
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/strings.qes"), nullptr, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Overbounds (getString in CLOSE) 4 of [0..4]");
  std::string all;
  for (const std::string& t : play::EmittedTexts(run)) all += t + "|";
  // OPEN: searches, cells, copies, extracted parts
  const std::string open =
      "2|-1|-1|1|0|0|0|2|1|-666|0|-1|0|b|0|c|0|b|0|c|0||0|b c |0|a b |2|0|l2|3|2|1|3|-1|-56|97|66|0|keep|0|bc|0|"
      "abc|0|de|9|c[d]e|7|d|1|c[d]e|0|1|g(h)|0|1|hi|1||";
  // LOOP: splits, words, numbers, scans, expressions, formatting, dictionaries; CLOSE: the refused cell
  const std::string loop =
      "4|a|(b c)|\"d e\"|4|5|6|3|z|2|4|6|17|-8|~-8|~2.25|0|12|~0.5|word|14|2*(3+4)|~1|sin(90)|1|1|-1|1|1|0|-15|0|"
      "(7)|6|abc-15|3|(4)|0|0.33333|0|(-2.50000)|0|0|n=50.250|0|42|~15|0|-1|1|1|0|-1|0|0|12|-1|-1|";
  EXPECT_EQ(all, open + loop);
}

// The formatting built-ins against python's printf-style texts of the same
// single floats (formatting.txt, made by make_formatting.py).
TEST_F(DataStrings, NumbersArePrintedAsPythonPrintsThem) {
  std::ifstream table(std::string(VELMORA_FIXTURES) + "/scriptapi/data/formatting.txt");
  std::string line;
  int rows = 0;
  while (std::getline(table, line)) {
    std::vector<std::string> cells;
    std::stringstream cut(line);
    for (std::string c; std::getline(cut, c, '\t');) cells.push_back(c);
    ASSERT_EQ(cells.size(), 4u) << line;
    const float value = strtof(cells[0].c_str(), nullptr);
    int (*const fns[3])(Variable*) = {script_sprintffz, script_sprintffz2, script_sprintff};
    for (int k = 0; k < 3; ++k) {
      Buffer out(64, std::string(1, '\0'));
      Variable args[2] = {out.Record(), Float(value)};
      EXPECT_EQ(fns[k](args), 0);
      EXPECT_STREQ(out.bytes.data(), cells[size_t(k) + 1].c_str()) << cells[0] << " form " << k;
    }
    ++rows;
  }
  EXPECT_GE(rows, 18);
  const struct {
    int value;
    const char* plain;
  } ints[] = {{-15, "-15"}, {0, "0"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& c : ints) {
    Buffer a(16, std::string(1, '\0')), b(16, std::string(1, '\0'));
    Variable args[2] = {a.Record(), Int(c.value)};
    script_sprintfdz(args);
    EXPECT_STREQ(a.bytes.data(), c.plain);
    args[0] = b.Record();
    script_sprintfdz2(args);
    EXPECT_EQ(std::string(b.bytes.data()), "(" + std::string(c.plain) + ")");
  }
  EXPECT_EQ(Error(), "");
}

// A destination, cell, offset or count that does not fit: the Overbounds
// message, the failure result, and every byte as it was.
TEST_F(DataStrings, WhatDoesNotFitIsRefusedAndWritesNothing) {
  struct Case {
    const char* call;
    int (*fn)(Variable*);
    int ints[3];  // the int arguments in their order
    int result;
  };
  const Case cases[] = {
      {"getString cell -1", script_get_str_str_array_ptr, {16, -1}, -1},
      {"getString cell 4", script_get_str_str_array_ptr, {16, 4}, -1},
      {"getString cell INT_MAX", script_get_str_str_array_ptr, {16, INT_MAX}, -1},
      {"getString cell INT_MIN", script_get_str_str_array_ptr, {16, INT_MIN}, -1},
      {"getString size 0", script_get_str_str_array_ptr, {0, 0}, -1},
      {"getString size INT_MAX", script_get_str_str_array_ptr, {INT_MAX, 0}, -1},
      {"setString cell 4", script_set_str_str_array_ptr, {16, 4}, -1},
      {"setString size -1", script_set_str_str_array_ptr, {-1, 0}, -1},
      {"getNum count 5", script_get_num_str_array_ptr, {16, 5}, -1},
      {"cmpString cell 4", script_get_cmp_str_array_ptr, {16, 4}, -1},
      {"lastString nb 5", script_get_last_str_array_ptr, {16, 0, 5}, -1},
      {"lastString pos -1", script_get_last_str_array_ptr, {16, -1, 2}, -1},
      {"nextcodeline below 5", script_nextline, {0, 16, 5}, -1},
      {"strdissociate 25 words in 4 cells", script_dissociate_char_ptr, {16}, 0},
      {"strdissociatecomma ofs -1", script_dissociate_char_comma_ptr, {-1, 16}, 0},
      {"strbracketsoffset ofs 99", script_getcrcohets_char_ofs_ptr, {99}, 0},
      {"strcompareofs ofs INT_MIN", script_str_ofs_compare, {INT_MIN}, 0},
      {"addStrInt pos 62", script_addsprintfdz, {62, -15}, -1},
      {"addStrInt pos -1", script_addsprintfdz, {-1, 5}, -1},
  };
  for (const Case& c : cases) {
    // The table, then a text and a destination; ints after the texts they follow.
    Buffer table(64, "a"), text(64, "b[c] d e f g h i j k l m n o p q r s t u v w x y z"), dest(8, "keep");
    memcpy(table.bytes.data() + 16, "b", 2);
    const std::vector<char> before_table = table.bytes, before_dest = dest.bytes;
    std::vector<Variable> args;
    const std::string name = c.call;
    if (name.rfind("strdissociatecomma", 0) == 0 || name.rfind("strbracketsoffset", 0) == 0 ||
        name.rfind("strcompareofs", 0) == 0) {
      args = {text.Record(), Int(c.ints[0]), name[3] == 'd' ? table.Record() : dest.Record(), Int(c.ints[1])};
    } else if (name.rfind("strdissociate", 0) == 0) {
      args = {text.Record(), table.Record(), Int(c.ints[0])};
      table.bytes.resize(64);
    } else if (name.rfind("addStrInt", 0) == 0) {
      args = {table.Record(), Int(c.ints[0]), Int(c.ints[1])};
    } else if (name.rfind("nextcodeline", 0) == 0) {
      args = {table.Record(), Int(c.ints[0]), Int(c.ints[1]), Int(c.ints[2])};
    } else {
      args = {table.Record(), dest.Record()};
      for (int k = 0; k < 3 && (k < 2 || c.ints[k]); ++k) args.push_back(Int(c.ints[k]));
    }
    if (name.rfind("setString", 0) == 0) args[1] = Literal("zz");
    if (name.rfind("getNum", 0) == 0 || name.rfind("cmpString", 0) == 0) args[1] = Literal("b");
    EXPECT_EQ(c.fn(args.data()), c.result) << c.call;
    EXPECT_EQ(Error().rfind("Overbounds (", 0), 0u) << c.call << ": " << Error();
    EXPECT_EQ(table.bytes, before_table) << c.call;
    EXPECT_EQ(dest.bytes, before_dest) << c.call;
    ClearError();
  }
}

// Texts that do not fit their destination are refused whole; a literal is
// never written.
TEST_F(DataStrings, ADestinationTooShortKeepsItsText) {
  Buffer small(8, "keep");
  const std::vector<char> before = small.bytes;
  Variable args[3] = {small.Record(), Float(3.4e38f)};
  EXPECT_EQ(script_sprintffz(args), 0);
  EXPECT_EQ(Error(), "Overbounds (setStrFloat in ) 45 of [0..8]") << Error();
  EXPECT_EQ(small.bytes, before);
  ClearError();
  args[1] = Literal("longer than eight");
  EXPECT_EQ(script_set(args), 0);
  EXPECT_NE(Error().find("Overbounds (strset"), std::string::npos) << Error();
  EXPECT_EQ(small.bytes, before);
  ClearError();
  char text[] = "abc";
  Variable literal[2] = {Literal(text), Int('d')};
  EXPECT_EQ(script_add(literal), 0);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(Error(), "Pointer is invalid.");
  ClearError();
  // An unterminated source is read within its capacity.
  Buffer raw(4, "wxyz"), out(16, std::string(1, '\0'));
  Variable copy[2] = {out.Record(), raw.Record()};
  EXPECT_EQ(script_set(copy), 0);
  EXPECT_STREQ(out.bytes.data(), "wxyz");
}

// The scan format checked against its destinations: only the allowed
// conversions of the right types, widths within the arrays.
TEST_F(DataStrings, ScanFormatsAreCheckedBeforeScanning) {
  const struct {
    const char* text;
    const char* format;
    const char* names;
    const char* expected;  // n, x, w after the call, and its result
  } cases[] = {
      {"12 0.5 word", "%d %f %s", "\"n\", \"x\", \"w\"", "12|~0.5|wor|0"},
      {"abcdefgh", "%s", "\"w\"", "0|~0|abc|0"},
      {"abcdefgh", "%3s", "\"w\"", "0|~0|abc|0"},
      {"abcdefgh", "%4s", "\"w\"", "0|~0||0"},
      {"abcdefgh", "%0s", "\"w\"", "0|~0||0"},
      {"abcdefgh", "%00[a-h]", "\"w\"", "0|~0||0"},
      {"abcdefgh", "%[a-c]", "\"w\"", "0|~0|abc|0"},
      {"q", "%c", "\"w\"", "0|~0|q|0"},
      {"2.5", "%lf", "\"x\"", "0|~0||0"},
      {"7", "%hd", "\"n\"", "0|~0||0"},
      {"7", "%n", "\"n\"", "0|~0||0"},
      {"7", "%p", "\"n\"", "0|~0||0"},
      {"7", "%f", "\"n\"", "0|~0||0"},
      {"7", "%d", "\"x\"", "0|~0||0"},
      {"7", "%d", "\"w\"", "0|~0||0"},
      {"ab", "%d", "\"w\"", "0|~0||0"},
      {"5 6", "%*d %d", "\"n\"", "6|~0||0"},
      {"% 9", "%% %d", "\"n\"", "9|~0||0"},
      {"1e2 ff 17", "%e %x %o", "\"x\", \"n\", \"n\"", "15|~100||0"},
      {"7", "", "\"n\"", "0|~0||0"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13", "%d %d %d %d %d %d %d %d %d %d %d %d %d",
       "\"n\", \"n\", \"n\", \"n\", \"n\", \"n\", \"n\", \"n\", \"n\", \"n\", \"n\", \"n\", \"n\"",
       "0|~0||0"},
  };
  for (const auto& c : cases) {
    const std::string open = std::string("emit(strscan(\"") + c.text + "\", \"" + c.format + "\", " + c.names +
                             "));\nemit(n);\nemitf(x);\nemits(w);\n";
    std::string differences;
    const play::Run run =
        play::RunAllModes(play::Script(open, "", "", "int n;\nfloat x;\nchar w[4];\n"), nullptr, 1, &differences);
    EXPECT_EQ(differences, "") << c.format;
    ASSERT_TRUE(run.compiled) << run.messages;
    const std::vector<std::string> t = play::EmittedTexts(run);
    ASSERT_EQ(t.size(), 4u) << c.format;
    EXPECT_EQ(t[1] + "|" + t[2] + "|" + t[3] + "|" + t[0], c.expected) << c.text << " / " << c.format;
    EXPECT_EQ(run.phases[0].error, "") << c.format;
  }
  // A name that finds no variable: the phase stops at the refusal.
  const play::Run missing = play::RunAllModes(
      play::Script("emit(strscan(\"7\", \"%d\", \"missing\"));\nemit(1);", "", "", "int n;\n"), nullptr);
  ASSERT_TRUE(missing.compiled) << missing.messages;
  EXPECT_EQ(play::EmittedTexts(missing), (std::vector<std::string>{"-1"}));
  EXPECT_EQ(missing.phases[0].error, "Error in scan format variables.");
}

// evalFloatString takes degrees through an evaluator of its own: the
// thread's shared evaluator keeps its factor.
TEST_F(DataStrings, TheDegreeEvaluatorLeavesTheSharedOne) {
  RSS.angle_factor = 0.5f;
  Buffer e(16, std::string("sin (90)") + '\0');
  Variable args[1] = {e.Record()};
  EXPECT_FLOAT_EQ(script_evalue_str2(args), 1.0f);
  EXPECT_STREQ(e.bytes.data(), "sin(90)");
  EXPECT_EQ(RSS.angle_factor, 0.5f);
  RSS.angle_factor = 1.0f;
  Variable lit[1] = {Literal("cos (180)")};
  EXPECT_FLOAT_EQ(script_evalue_str2(lit), -1.0f);
}

// Dictionaries: numbers outside the table, the node budget, a refused list
// keeping the dictionary it would replace.
TEST_F(DataStrings, DictionariesKeepTheirBounds) {
  for (int n : {INT_MIN, -1, 64, INT_MAX}) {
    for (auto fn : {script_str_init_dico, script_str_get_dico, script_str_set_dico}) {
      Variable args[3] = {Int(n), Literal("go"), Int(0)};
      EXPECT_EQ(fn(args), -1) << n;
      EXPECT_NE(Error().find(") " + std::to_string(n) + " of [0..64]"), std::string::npos) << Error();
      ClearError();
    }
  }
  EXPECT_EQ(DictionaryNodes(), 0);
  Variable init[1] = {Int(0)};
  ASSERT_EQ(script_str_init_dico(init), 0);
  std::string longest(DICTIONARY_NODES_MAX - 1, 'a');
  Variable set[3] = {Int(0), Literal(longest.c_str()), Int(5)};
  EXPECT_EQ(script_str_set_dico(set), 0);
  EXPECT_EQ(DictionaryNodes(), DICTIONARY_NODES_MAX);
  EXPECT_EQ(Error(), "");
  set[1] = Literal("b");
  EXPECT_EQ(script_str_set_dico(set), -1);
  EXPECT_NE(Error().find("Overbounds (setMotDico"), std::string::npos) << Error();
  ClearError();
  Variable get[3] = {Int(0), Literal("b"), Int(0)};
  EXPECT_EQ(script_str_get_dico(get), -1);
  get[1] = Literal(longest.c_str());
  EXPECT_EQ(script_str_get_dico(get), 5);
  EXPECT_EQ(DictionaryNodes(), DICTIONARY_NODES_MAX);
  // A list that passes the budget leaves dictionary 1 as it was.
  char words[16] = "ab\0\0cd";
  Variable list[4] = {Int(1), Literal(words), Int(2), Int(4)};
  list[1].literal = 0;
  list[1].size = 16;
  EXPECT_EQ(script_str_init_dico2(list), -1);
  EXPECT_NE(Error().find("Overbounds (initArrayDico"), std::string::npos) << Error();
  ClearError();
  EXPECT_EQ(Arbre[1], nullptr);
  FreeAllDictionaries();
  EXPECT_EQ(DictionaryNodes(), 0);
  EXPECT_EQ(script_str_init_dico2(list), 0);
  Variable cd[3] = {Int(1), Literal("xcd"), Int(1)};
  EXPECT_EQ(script_str_get_dico2(cd), 1);
  EXPECT_EQ(DictionaryNodes(), 5);
  // A list longer than its variable is refused.
  list[2] = Int(5);
  EXPECT_EQ(script_str_init_dico2(list), -1);
  EXPECT_NE(Error().find("Overbounds (initArrayDico"), std::string::npos) << Error();
  EXPECT_EQ(DictionaryNodes(), 5);
}

}  // namespace data_strings
