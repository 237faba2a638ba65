// Compile-side trees: condition trees (grouping of && and ||, parentheses,
// raw API bytes), the optimiser (direct addresses, folding and what it never
// folds, the generator fields) and the float evaluator of encoded text.
#include <math.h>
#include <string.h>

#include "script/compiler.h"
#include "script/expression.h"
#include "tests/script/compiler_fixture.h"

namespace compiler_test {
namespace {

// The shape of a condition tree: logic and comparison nodes by name, other
// nodes as "x".
std::string Shape(const OpNode* n) {
  if (!n) return "null";
  static const char* const names[] = {"AND", "OR", "EQ", "GE", "LE", "GT", "LT", "NE"};
  if (n->kind >= 30 && n->kind <= 37) {
    std::string s = names[n->kind - 30];
    if (n->kind <= 31) s += "(" + Shape(n->left) + "," + Shape(n->right) + ")";
    return s;
  }
  return n->kind == NODE_MISMATCH ? "EMPTY" : "x";
}

class ScriptCompileTrees : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    if (HasFatalFailure()) return;
    // a 10, b 2, c 3, i 12, j 3, k 2; f 1.5; t = {5, 6, 7, 8}; ft = {0.5, 1.5, 2.5, 3.5}
    const int values[] = {10, 2, 3, 0, 12, 3, 2, 7};
    for (int n = 0; n < 8; n++) fn->vars[n].ival = values[n];
    fn->vars[3].fval = 1.5f;
    for (int n = 0; n < 4; n++) {
      fn->vars[9].idata[n] = 5 + n;
      fn->vars[10].fdata[n] = 0.5f + float(n);
    }
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
  }
  void TearDown() override {
    for (OpNode* t : trees) FreeOpNode(t);
    ScriptTextFloatCall = saved_call;
    SCRIPT_RUNTIME_ERROR = nullptr;
    CompilerTest::TearDown();
  }
  std::string Encode(const char* text, bool condition = false) {
    fn->ResetTabStrings();
    std::string code = condition ? fn->RecursCompileBooleanExpression(text) : fn->RecursCompileSymbolicExpression(text);
    EXPECT_EQ(AllMessages(), "") << text;
    return code;
  }
  OpNode* Keep(OpNode* t) {
    trees.push_back(t);
    return t;
  }
  OpNode* Condition(const std::string& code) {
    return Keep(fn->NodeEvalueBooleanExpressionPosLen(code.c_str(), 0, int(code.size())));
  }
  OpNode* Optimised(const std::string& code) {
    OpNode* t = Keep(fn->NodeRecursEvalueSymbolicExpression(code.c_str(), 0, int(code.size())));
    fn->OptimiseNodeRecursEvalueSymbolicExpression(t);
    return t;
  }
  float Float(const std::string& code) { return fn->FloatEvalueSymbolicExpression(code.c_str()); }
  std::vector<OpNode*> trees;
  TextFloatCallHook saved_call = ScriptTextFloatCall;
};

TEST_F(ScriptCompileTrees, AndBindsTighterThanOr) {
  struct Case {
    const char* source;
    const char* shape;
  } cases[] = {
      {"a<b", "LT"},
      {"a&&b||c", "OR(AND(NE,NE),NE)"},
      {"a||b&&c", "OR(NE,AND(NE,NE))"},
      {"a&&b&&c||i", "OR(AND(NE,AND(NE,NE)),NE)"},
      {"(a||b)&&c", "AND(OR(NE,NE),NE)"},
      {"a>=b||a<=c&&a!=i", "OR(GE,AND(LE,NE))"},
      {"a==b", "EQ"},
      {"a>b", "GT"},
  };
  for (const Case& c : cases) {
    CleanDebug();
    std::string code = Encode(c.source, true);
    EXPECT_EQ(Shape(Condition(code)), c.shape) << c.source << " as " << Show(code);
  }
  EXPECT_EQ(Shape(Condition(Enc("((V`0`eV`1`))"))), "LT");
  EXPECT_EQ(Shape(Condition(Enc("((V`0`aV`1`)&(V`0`bV`1`|V`0`c0))"))), "AND(NE,OR(EQ,LE))");
  // Operands keep their trees: a<b compares local 0 with local 1.
  OpNode* lt = Condition(Encode("a<b", true));
  ASSERT_NE(lt->left, nullptr);
  ASSERT_NE(lt->right, nullptr);
  EXPECT_EQ(lt->left->kind, NODE_INT_LOCAL);
  EXPECT_EQ(lt->right->index, 1);
}

TEST_F(ScriptCompileTrees, ConditionTextsTheBuilderReadsAsTheyAre) {
  // A raw API byte equal to a comparison letter or & is an operand.
  OpNode* raw = Condition(Enc("T{97}bT{38}"));
  EXPECT_EQ(Shape(raw), "EQ");
  ASSERT_NE(raw->left, nullptr);
  EXPECT_EQ(raw->left->index, 97);
  EXPECT_EQ(raw->right->index, 38);
  // Logical operators only inside parentheses give no tree.
  EXPECT_EQ(Condition(Enc("(V`0`aV`1`&V`2`a0)bV`1`")), nullptr);
  // No comparison letter: an empty node.
  EXPECT_EQ(Shape(Condition(Enc("V`0`"))), "EMPTY");
  // A comparison letter inside a call's parentheses is not taken.
  EXPECT_EQ(Shape(Condition(Enc("F`0``0`(V`0`)fV`1`"))), "GT");
}

TEST_F(ScriptCompileTrees, FoldsLiteralsAndLeavesZeroDivisorsToTheRun) {
  struct Case {
    const char* text;
    int kind;
    float value;  // for literals
  } cases[] = {
      {"2+3", NODE_FLOAT_LITERAL, 5.0f},
      {"7/2", NODE_FLOAT_LITERAL, 3.5f},
      {"(-7)#2", NODE_INT_LITERAL, -1.0f},
      {"7#2", NODE_INT_LITERAL, 1.0f},
      {"16777217+0", NODE_FLOAT_LITERAL, 16777216.0f},
      {"((1+2)*3)", NODE_FLOAT_LITERAL, 9.0f},
      {"2*1.5", NODE_FLOAT_LITERAL, 3.0f},
      {"2147483647+1", NODE_FLOAT_LITERAL, -2147483648.0f},
      {"1/0", NODE_DIV, 0},
      {"1.5/0.0", NODE_DIV, 0},
      {"5#0", NODE_MOD, 0},
      {"(-2147483648)#(-1)", NODE_MOD, 0},
      {"7.5#2", NODE_MOD, 0},
      {"2.5-1", NODE_SUB, 0},
  };
  for (const Case& c : cases) {
    OpNode* t = Optimised(Enc(c.text));
    ASSERT_NE(t, nullptr) << c.text;
    EXPECT_EQ(t->kind, c.kind) << c.text;
    if (c.kind == NODE_FLOAT_LITERAL) {
      EXPECT_EQ(t->floatPtr, &t->floatValue) << c.text;
      EXPECT_EQ(t->intPtr, nullptr) << c.text;
      EXPECT_EQ(t->floatValue, c.value) << c.text;
      EXPECT_EQ(t->left, nullptr);
    } else if (c.kind == NODE_INT_LITERAL) {
      EXPECT_EQ(t->intPtr, &t->index) << c.text;
      EXPECT_EQ(float(t->index), c.value) << c.text;
    } else {
      EXPECT_NE(t->left, nullptr) << c.text;
    }
  }
}

TEST_F(ScriptCompileTrees, OperandsGetTheirStorage) {
  EXPECT_EQ(ScriptTreeOptimiser, ScriptOptimiseTree);  // installed by the compile that Prepare ran
  EXPECT_EQ(Optimised(Enc("V`0`"))->intPtr, &fn->vars[0].ival);
  EXPECT_EQ(Optimised(Enc("V`3`"))->floatPtr, &fn->vars[3].fval);
  EXPECT_EQ(Optimised(Enc("G`0`"))->intPtr, &prog->globals[0].ival);
  EXPECT_EQ(Optimised(Enc("T{1}"))->intPtr, &pi_value);
  EXPECT_EQ(Optimised(Enc("T{2}"))->floatPtr, &e_value);
  // one.w, field 1 of the global structure one, in record 0.
  const Variable& one = prog->globals[5];
  const UDStructure& pair = prog->structs[one.struct_type];
  OpNode* w = Optimised(Enc("G`5`~`1`"));
  EXPECT_EQ(w->kind, NODE_FIELD_FLOAT_GLOBAL);
  EXPECT_EQ(w->floatPtr, reinterpret_cast<float*>(one.idata + pair.offsets[1]));
  // Math functions are attached; the sub-trees are bound too.
  OpNode* s = Optimised(Encode("sqrt(a)+abs(f)"));
  ASSERT_EQ(s->kind, NODE_ADD);
  EXPECT_EQ(s->left->mathFunc(16.0f), 4.0f);
  EXPECT_EQ(s->right->mathFunc(-2.5f), 2.5f);
  EXPECT_EQ(s->left->sub->intPtr, &fn->vars[0].ival);
}

TEST_F(ScriptCompileTrees, RecordsWhatGeneratedCodeCouldDo) {
  struct Case {
    const char* source;
    int gen_kind;  // starting at -1
    int reg_form_ok;
  } cases[] = {
      {"t[k]", 3, 1},
      {"ft[k]", 4, 1},
      {"s[1]", 2, 1},
      {"pairs[1].n", 66, 1},
      {"one.n", -1, 1},
      {"a+tan(f)", -1, 0},
      {"a+atan(f)", 0, 1},
      {"((((((a+1)+1)+1)+1)+1)+1)", -1, 0},
      {"(((((a+1)+1)+1)+1)+1)", -1, 1},
      {"sq(a)", 0, 1},
      {"sq(a)+t[1]", 3, 1},
  };
  for (const Case& c : cases) {
    CleanDebug();
    fn->gen_kind = -1;
    fn->reg_form_ok = 1;
    fn->call_count = 0;
    fn->call_limit = 2;
    Optimised(Encode(c.source));
    EXPECT_EQ(fn->gen_kind, c.gen_kind) << c.source;
    EXPECT_EQ(fn->reg_form_ok, c.reg_form_ok) << c.source;
  }
  // A call in a condition passes its limit of 0.
  fn->gen_kind = 1;
  fn->call_count = 0;
  fn->call_limit = 0;
  OpNode* cond = Condition(Encode("getTime()>1", true));
  fn->OptimiseNodeRecursEvalueSymbolicExpression(cond);
  EXPECT_EQ(fn->call_count, 1);
  EXPECT_EQ(fn->gen_kind, 0);
  // Char and array fields of structures are flagged.
  fn->has_struct_text_target = fn->has_tree_target = 0;
  Optimised(Encode("one.name[1]"));
  EXPECT_EQ(fn->has_struct_text_target, 1);
  Optimised(Encode("one.arr[2]"));
  EXPECT_EQ(fn->has_tree_target, 1);
}

TEST_F(ScriptCompileTrees, FloatTextKnownAnswers) {
  struct Case {
    const char* code;  // encoded, readable form
    float value;
  } cases[] = {
      {"-5", -5.0f},        {"3-2-1", 0.0f},     {"8/2/2", 2.0f},      {"2*3-4", 2.0f},
      {"2*-3", -6.0f},      {"7#3", 1.0f},       {"(0-7)#3", -1.0f},   {"((2+3))", 5.0f},
      {"1.25", 1.25f},      {".5", 0.5f},        {"12", 12.0f},        {"", 0.0f},
      {"2.", 2.0f},         {"V`3`+V`3`", 3.0f},  {"V`0`/0", 999999.0f},
      {"V`0`/V`1`", 5.0f},  {"V`4`/V`5`*V`6`", 8.0f}, {"V`7`*V`5`/V`6`", 10.5f},
      {"U(0-2.7)", 2.7f},   {"Y(16)", 4.0f},     {"Y(0)", 0.0f},       {"V`9`:(2)", 7.0f},
      {"V`10`:(V`6`)", 2.5f}, {"T{1}", 3.0f},    {"T{2}", 2.71f},      {"T{3}:(2)", 12.0f},
      {"G`0`*2", 14.0f},
  };
  for (const Case& c : cases) {
    std::string code = Enc(c.code);
    EXPECT_FLOAT_EQ(Float(code), c.value) << c.code;
  }
  EXPECT_TRUE(isinf(Float(Enc("V`3`/0"))));  // a float operand follows IEEE rules
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  // A window of a larger text.
  std::string code = Enc("V`0`+V`3`");
  EXPECT_FLOAT_EQ(fn->FloatRecursEvalueSymbolicExpression(code.c_str(), 3, 2), 1.5f);
}

TEST_F(ScriptCompileTrees, FloatTextFaultsAndCalls) {
  // An index past the end reads 0 and raises the bounds fault.
  EXPECT_EQ(Float(Enc("V`10`:(4)+1")), 1.0f);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Indices are overpassing array boundary.");
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR_BOUNDS, 1);
  SCRIPT_RUNTIME_ERROR = nullptr;
  EXPECT_EQ(Float(Enc("7#0")), 0.0f);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Division by zero.");
  SCRIPT_RUNTIME_ERROR = nullptr;
  // A call hands its argument text to the float call hook.
  static std::string seen;
  ScriptTextFloatCall = [](Fonction*, Fonction* callee, const char* args) {
    seen = std::string(callee->name) + ":" + args;
    return 2.5f;
  };
  EXPECT_FLOAT_EQ(Float(Enc("F`0``0`(V`0`,7)+1")), 3.5f);
  EXPECT_EQ(Show(seen), "sq:V`0`,7");
  // Arguments of 1024 bytes or more are refused.
  std::string big = Enc("F`0``0`(") + std::string(1100, '1') + ")";
  seen.clear();
  EXPECT_EQ(Float(big), 0.0f);
  EXPECT_EQ(seen, "");
}

}  // namespace
}  // namespace compiler_test
