// Name resolution: lookups over locals, parameters, globals, the API table and
// the function list; intrinsic names; the numeric-literal test; two-index
// array rewriting; structure field addresses of encoded operands.
#include <string.h>

#include "tests/script/compiler_fixture.h"

namespace compiler_test {
namespace {

using ScriptNames = CompilerTest;

TEST_F(ScriptNames, LocalsComeBeforeGlobalsAndParameters) {
  EXPECT_EQ(fn->QuelleVar("a"), &fn->vars[0]);
  EXPECT_EQ(fn->QuelleVarIndex("a"), 0);
  EXPECT_EQ(fn->QuelleVar("gf"), &fn->globals[1]);
  EXPECT_EQ(fn->QuelleVarIndex("gf"), 1);
  EXPECT_EQ(fn->QuelleVar("nothing"), nullptr);
  EXPECT_EQ(fn->QuelleVarIndex("nothing"), -1);
  EXPECT_EQ(fn->QuelleVariableGlobale("a"), 3);
  EXPECT_EQ(fn->QuelleVariable("A"), -1);  // case-sensitive
  Fonction* three = Function("three");
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->QuelParametre("r"), 2);
  EXPECT_EQ(three->QuelleVar("q"), &three->params[1]);
  // A global named like a parameter wins over it.
  EXPECT_EQ(Function("sq")->QuelleVar("g"), &fn->globals[0]);
}

TEST_F(ScriptNames, TablesAndFunctionPositions) {
  EXPECT_EQ(fn->QuelleTranslation("PI"), 1);
  EXPECT_EQ(fn->QuelleTranslation("TAB"), 3);
  // Built-ins stand after the first end mark: not constants.
  EXPECT_EQ(fn->QuelleTranslation("float getTime()"), -1);
  EXPECT_EQ(fn->QuelleTranslationClass("PI"), -1);
  const char* names[] = {"sq", "three", "named", "getTime", "vsum"};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(fn->QuelleFonction(names[i]), i) << names[i];
    EXPECT_EQ(fn->QuelleFonctionUtilisateur(names[i]), i);
    EXPECT_EQ(fn->QuelleFonctionFromPtr(prog->table[i]), i);
  }
  EXPECT_EQ(fn->QuelleFonction("s"), -1);
  EXPECT_EQ(fn->QuelleFonction("sqr"), -1);
  EXPECT_EQ(fn->QuelleFonction("LOOP"), -1);  // the entry functions are not listed
  EXPECT_EQ(fn->QuelleFonctionFromPtr(fn), -1);
}

TEST(ScriptIntrinsicNames, CodesOfTheScriptNames) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"memset", 0},     {"memcpy", 1},     {"free", 2},        {"alloc", 3},       {"malloc", 3},
               {"newstring", 3},  {"stralloc", 3},   {"strcmp", 4},      {"strcpy", 5},      {"strmatch", 6},
               {"sprintf", 7},    {"sprint", 7},     {"strlen", 8},      {"strncpy", 9},     {"strconcat", 10},
               {"strchar", 11},   {"strparentheses", 12}, {"strguillemets", 13}, {"strapostrophes", 14},
               {"strcrochets", 15}, {"sscanf", 16}, {"sscan", 16},
               {"strcpyofs", 17}, {" str\tlen ", 8}, {"strprths", -1},   {"strguils", -1},   {"Strlen", -1},
               {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(Fonction::QuelleCharPtrFonction(c.name), c.code) << c.name;
}

TEST(ScriptNumericLiteral, WhatCountsAsANumber) {
  struct Case {
    const char* text;
    bool number;
  } cases[] = {{"", true},    {"-", true},    {".", true},     {"7", true},   {"1.2.3", true}, {"-12.5", true},
               {"+1", false}, {"1e5", false}, {"-x", false},   {"1-2", false}, {"a", false},   {"--1", false}};
  for (const Case& c : cases) EXPECT_EQ(RSScript::str_is_value(c.text), c.number) << c.text;
}

TEST_F(ScriptNames, TwoIndexAccessesBecomeOneIndex) {
  // m is a global int m[3][4]: element (i, j) is j + 4 i of its storage.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"m[2][3]", "m[11]"},
      {"m[0][0]", "m[0]"},
      {"m[k][3]", "m[(3)+4*(k)]"},
      {"m[1][2]+1", "m[6]+1"},
      {"m[(1)][t[2]]", "m[(t[2])+4*((1))]"},
      {"m[1].x", "m[1].x"},
      {"m[1][2", "m[1][2"},
      {"m[1]+[2]", "m[1]+[2]"},
      {"m[1]", "m[1]"},
      {"nothing[1][2]", "nothing[1][2]"},
  };
  for (const Case& c : cases) {
    char text[RS_TOKEN];
    snprintf(text, sizeof text, "%s", c.in);
    EXPECT_TRUE(fn->IndexageTableauDim2(text));
    EXPECT_STREQ(text, c.out) << c.in;
  }
  // A rewrite that does not fit leaves the text as it was.
  char small[28] = "m[k][3]+gggggggggggggggggg";
  EXPECT_FALSE(fn->IndexageTableauDim2(small, int(sizeof small)));
  EXPECT_STREQ(small, "m[k][3]+gggggggggggggggggg");
}

TEST_F(ScriptNames, FieldAddressOfAnEncodedOperand) {
  Variable& pairs = fn->globals[4];
  Variable& v = fn->vars[11];
  const UDStructure& pair = prog->structs[pairs.struct_type];
  ASSERT_EQ(pair.size, 32);
  char* base = reinterpret_cast<char*>(pairs.fdata);
  struct Case {
    std::string code;
    void* address;
  } cases[] = {
      {Enc("G`4`~`1`"), base + 4},                 // pairs[0].w
      {Enc("G`4`:(1)~`2`"), base + 32 + 8},        // pairs[1].arr
      {Enc("G`4`:(V`4`)@") + char(0), nullptr},    // a field byte 0 after @ ends the text
      {Enc("V`11`~`2`"), reinterpret_cast<char*>(v.fdata) + 8},  // v.z
      {Enc("G`4`:(2)~`0`"), nullptr},              // past the two elements
      {Enc("G`4`"), nullptr},                      // no field code
      {Enc("V`0`~`0`"), nullptr},                  // not a structure
      {Enc("T{1}~`0`"), nullptr},
      {Enc("G`4`~`9`"), nullptr},                  // no such field
  };
  for (const Case& c : cases) EXPECT_EQ(fn->PointerToFIeldStructure(c.code.c_str(), fn), c.address) << Show(c.code);
}

}  // namespace
}  // namespace compiler_test
