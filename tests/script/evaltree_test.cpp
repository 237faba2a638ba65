// Tree evaluation in int and float arithmetic, checked element, text and
// structure accesses, and the stores into target trees, on trees as built and
// as optimised.
#include <limits.h>
#include <math.h>
#include <stdlib.h>

#include "script/compiler.h"
#include "script/execute.h"
#include "script/expression.h"
#include "tests/script/compiler_fixture.h"

namespace compiler_test {
namespace {

const char kBounds[] = "Indices are overpassing array boundary.";

class ScriptEval : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    if (HasFatalFailure()) return;
    // a 10, b 2, c 3, i 12, j 3, k 2, mm 7; f 1.5
    const int values[] = {10, 2, 3, 0, 12, 3, 2, 7};
    for (int n = 0; n < 8; n++) fn->vars[n].ival = values[n];
    fn->vars[3].fval = 1.5f;
    // s: an 8-byte text holding "hi" then the byte 200.
    Variable& s = fn->vars[8];
    s.text = static_cast<char*>(calloc(8, 1));
    s.size = 8;
    s.text[0] = 'h';
    s.text[1] = 'i';
    s.text[2] = char(200);
    for (int n = 0; n < 4; n++) {
      fn->vars[9].idata[n] = 100 + n;
      fn->vars[10].fdata[n] = 0.5f + n;
    }
    for (int n = 0; n < 12; n++) prog->globals[2].idata[n] = n;
    SCRIPT_RUNTIME_ERROR = nullptr;
  }
  void TearDown() override {
    for (OpNode* t : trees) FreeOpNode(t);
    SCRIPT_RUNTIME_ERROR = nullptr;
    CompilerTest::TearDown();
  }
  // The tree of a source expression, optimised or as built.
  OpNode* Tree(const char* text, bool optimised) {
    fn->ResetTabStrings();
    std::string code = fn->RecursCompileSymbolicExpression(text);
    OpNode* t = fn->NodeRecursEvalueSymbolicExpression(code.c_str(), 0, int(code.size()));
    if (t && optimised) ScriptOptimiseTree(fn, t);
    trees.push_back(t);
    return t;
  }
  std::vector<OpNode*> trees;
};

TEST_F(ScriptEval, IntAndFloatArithmetic) {
  struct Case {
    const char* text;
    float f;  // value of f
    int as_int;
    float as_float;
  } cases[] = {
      {"f+f", 1.5f, 2, 3.0f},         {"7*f", 1.5f, 7, 10.5f},
      {"a-b-c+k", 0, 7, 7.0f},        {"i/j*k", 0, 8, 8.0f},
      {"a+b*c", 0, 16, 16.0f},        {"a/(k-2)", 0, 999999, 999999.0f},
      {"mm%(0-3)", 0, 1, 1.0f},       {"(0-mm)%c", 0, -1, -1.0f},
      {"abs(f)", -2.7f, 2, 2.7f},     {"2*-3", 0, -6, -6.0f},
      {"a/b/c", 0, 1, 10.0f / 2 / 3}, {"mm/k", 0, 3, 3.5f},
      {"f*2+a", 0.25f, 10, 10.5f},    {"sqrt(i*j)", 0, 6, 6.0f},
      {"f", 1e10f, INT_MIN, 1e10f},   {"2147483647+a", 0, INT_MIN + 9, 2147483647.0f + 10},
  };
  for (bool optimised : {false, true}) {
    for (const Case& c : cases) {
      fn->vars[3].fval = c.f;
      OpNode* t = Tree(c.text, optimised);
      ASSERT_NE(t, nullptr) << c.text;
      EXPECT_EQ(fn->IntNodeRecursEvalueSymbolicExpression(t), c.as_int) << c.text << " optimised " << optimised;
      EXPECT_FLOAT_EQ(fn->FloatNodeRecursEvalueSymbolicExpression(t), c.as_float)
          << c.text << " optimised " << optimised;
      EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr) << c.text;
    }
  }
  // A float operand divides by zero as IEEE says; a remainder by zero raises.
  fn->vars[3].fval = 1.5f;
  EXPECT_TRUE(isinf(fn->FloatNodeRecursEvalueSymbolicExpression(Tree("f/(k-2)", false))));
  EXPECT_EQ(fn->IntNodeRecursEvalueSymbolicExpression(Tree("a%(k-2)", false)), 0);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Division by zero.");
}

TEST_F(ScriptEval, ElementsAreCheckedAgainstTheirBounds) {
  struct Case {
    const char* text;
    int value;  // -1: a fault
    const char* error;
  } cases[] = {
      {"s[2]", 200, nullptr},
      {"s[7]", 0, nullptr},
      {"s[8]", -1, kBounds},
      {"s[a-11]", -1, kBounds},
      {"t[3]", 103, nullptr},
      {"t[4]", -1, kBounds},
      {"ft[3]+0.25", 3, nullptr},
      {"ft[b*2]", -1, kBounds},
      {"m[2][3]", 11, nullptr},
      {"m[3][0]", -1, kBounds},
      {"m[0][4]", 4, nullptr},
      {"pairs[1].n", 0, nullptr},
      {"pairs[2].n", -1, kBounds},
      {"pairs[0].arr[3]", 0, nullptr},
      {"pairs[0].arr[4]", -1, kBounds},
      {"one.name[7]", 0, nullptr},
      {"one.name[8]", -1, kBounds},
      {"TAB[3]", 13, nullptr},
      {"TAB[0-1]", -1, kBounds},
      {"t[t[0]]", -1, kBounds},
  };
  for (bool optimised : {false, true}) {
    for (const Case& c : cases) {
      SCRIPT_RUNTIME_ERROR = nullptr;
      OpNode* t = Tree(c.text, optimised);
      ASSERT_NE(t, nullptr) << c.text;
      int v = fn->IntNodeRecursEvalueSymbolicExpression(t);
      EXPECT_EQ(v, c.value < 0 ? 0 : c.value) << c.text;
      if (c.error)
        EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.error) << c.text;
      else
        EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr) << c.text;
    }
  }
  // A text without storage is a pointer fault.
  SCRIPT_RUNTIME_ERROR = nullptr;
  free(fn->vars[8].text);
  fn->vars[8].text = nullptr;
  fn->vars[8].size = -1;
  EXPECT_EQ(fn->IntNodeRecursEvalueSymbolicExpression(Tree("s[0]", false)), 0);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Pointer is invalid.");
}

TEST_F(ScriptEval, StoresConvertAndStayInBounds) {
  Variable& s = fn->vars[8];
  Variable& t = fn->vars[9];
  fn->AffectationIntN2(300, Tree("s[1]", false));
  EXPECT_EQ((unsigned char)s.text[1], 44);
  fn->AffectationFloatN2(-1.7f, Tree("s[1]", true));
  EXPECT_EQ((unsigned char)s.text[1], 255);
  t.idata[1] = 3;
  fn->AffectationAddFloatN2(-1.5f, Tree("t[1]", true));
  EXPECT_EQ(t.idata[1], 1);
  fn->AffectationFloatN2(2.9f, Tree("t[b]", false));
  EXPECT_EQ(t.idata[2], 2);
  fn->AffectationAddFloatN2(0.75f, Tree("ft[0]", false));
  EXPECT_FLOAT_EQ(fn->vars[10].fdata[0], 1.25f);
  // An int target sums in single precision.
  fn->vars[0].ival = 16777216;
  fn->AffectationAddIntN2(1.0f, Tree("a", true));
  EXPECT_EQ(fn->vars[0].ival, 16777216);
  fn->vars[0].ival = 16777215;
  fn->AffectationAddIntN2(1.0f, Tree("a", false));
  EXPECT_EQ(fn->vars[0].ival, 16777216);
  // Structure fields: element, field and the char operators.
  fn->AffectationFloatN2(7.5f, Tree("pairs[1].w", false));
  fn->AffectationIntN2(9, Tree("pairs[1].arr[3]", true));
  EXPECT_FLOAT_EQ(fn->FloatNodeRecursEvalueSymbolicExpression(Tree("pairs[1].w", true)), 7.5f);
  EXPECT_EQ(fn->IntNodeRecursEvalueSymbolicExpression(Tree("pairs[1].arr[3]", false)), 9);
  OpNode* ch = Tree("one.name[2]", false);
  struct CharCase {
    int start;
    const char* op;
    float value;
    int expected;
  } chars[] = {{250, "+=", 10, 4}, {250, "-=", 10, 240}, {250, "=", 300.7f, 44}, {5, "-=", 10, 251}, {7, "*=", 3, 7}};
  for (const CharCase& c : chars) {
    fn->AffectationIntN2(c.start, ch);
    fn->AffectationFloatStructureChar(c.value, c.op, ch);
    EXPECT_EQ(fn->IntNodeRecursEvalueSymbolicExpression(ch), c.expected) << c.start << c.op << c.value;
  }
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  // Out of range: nothing written, the fault raised.
  int before[4];
  memcpy(before, t.idata, sizeof before);
  fn->AffectationIntN2(5, Tree("t[4]", false));
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, kBounds);
  SCRIPT_RUNTIME_ERROR = nullptr;
  fn->AffectationAddFloatN2(5, Tree("t[0-1]", true));
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, kBounds);
  SCRIPT_RUNTIME_ERROR = nullptr;
  fn->AffectationFloatStructureChar(1, "=", Tree("one.name[8]", false));
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, kBounds);
  EXPECT_EQ(memcmp(before, t.idata, sizeof before), 0);
}

}  // namespace
}  // namespace compiler_test
