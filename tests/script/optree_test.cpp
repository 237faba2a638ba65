// Expression trees and direct evaluation of encoded text: grouping of sums,
// subtraction chains and products, literals, node kinds of every operand,
// wrapping int arithmetic, element reads with their bounds, and the call hooks.
#include <limits.h>
#include <string.h>

#include "script/expression.h"
#include "tests/script/compiler_fixture.h"

namespace compiler_test {
namespace {

// Int reading of the arithmetic kinds, as the node table defines them: kept
// apart from the library so a grouping fault cannot hide behind it.
int Walk(const OpNode* n, const Fonction* f) {
  if (!n) return -12345;
  switch (n->kind) {
    case NODE_ADD: return Walk(n->left, f) + Walk(n->right, f);
    case NODE_SUB: {
      int v = Walk(n->left, f);
      const OpNode* last = n;
      for (const OpNode* p = n->sub; p; p = p->sub) {
        v -= Walk(p->left, f);
        last = p;
      }
      return last->kind == NODE_SUB ? v - Walk(last->right, f) : v + Walk(last->right, f);
    }
    case NODE_MUL: return Walk(n->left, f) * Walk(n->right, f);
    case NODE_DIV: return Walk(n->left, f) / Walk(n->right, f);
    case NODE_MOD: return Walk(n->left, f) % Walk(n->right, f);
    case NODE_INT_LOCAL: return f->vars[n->index].ival;
    case NODE_INT_LITERAL: return n->index;
    case NODE_FLOAT_LITERAL: return int(n->floatValue);
    default: return -54321;
  }
}

class ScriptTrees : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    if (HasFatalFailure()) return;
    // a 10, b 2, c 3, i 12, j 3, k 2, mm 7; f 1.5
    const int values[] = {10, 2, 3, 0, 12, 3, 2, 7};
    for (int n = 0; n < 8; n++) fn->vars[n].ival = values[n];
    fn->vars[3].fval = 1.5f;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
  }
  void TearDown() override {
    for (OpNode* t : trees) FreeOpNode(t);
    ScriptTextCall = saved_call;
    ScriptTextIntrinsic = saved_intrinsic;
    ScriptTextHash = saved_hash;
    SCRIPT_RUNTIME_ERROR = nullptr;
    CompilerTest::TearDown();
  }
  std::string Encode(const char* text) {
    fn->ResetTabStrings();
    std::string code = fn->RecursCompileSymbolicExpression(text);
    EXPECT_EQ(AllMessages(), "") << text;
    return code;
  }
  OpNode* Tree(const std::string& code) {
    OpNode* t = fn->NodeRecursEvalueSymbolicExpression(code.c_str(), 0, int(code.size()));
    trees.push_back(t);
    return t;
  }
  int Text(const std::string& code) { return fn->IntEvalueSymbolicExpression(code.c_str()); }
  std::vector<OpNode*> trees;
  TextCallHook saved_call = ScriptTextCall;
  TextIntrinsicHook saved_intrinsic = ScriptTextIntrinsic;
  TextHashHook saved_hash = ScriptTextHash;
};

TEST_F(ScriptTrees, GroupingGivesTheKnownAnswers) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"a-b-c", 5},        {"a-b+c", 11},        {"b*c+a", 16},      {"a+b*c", 16},
      {"i/j*k", 8},        {"mm*j/k", 10},       {"i/j/k", 2},       {"a/b*c", 15},
      {"100/a/b", 5},      {"i%5*2", 4},         {"a*b*c", 60},      {"2*-3", -6},
      {"b*-c", -6},        {"-7%3", -1},         {"-7/2", -3},       {"-a+b", -8},
      {"-(a+b)", -12},     {"a-b-c+i-j", 14},    {"(a-b)*(c+1)", 32}, {"a-(b-c)", 11},
      {"a-b*c-i/j", 0},    {"-5", -5},           {"((a))+0", 10},    {"1.9+1", 2},
  };
  for (const Case& c : cases) {
    CleanDebug();
    std::string code = c.text[0] == '(' && c.text[1] == '(' ? Enc("((V`0`))+0") : Encode(c.text);
    EXPECT_EQ(Walk(Tree(code), fn), c.value) << c.text << " tree of " << Show(code);
    EXPECT_EQ(Text(code), c.value) << c.text << " text " << Show(code);
  }
}

TEST_F(ScriptTrees, SubtractionChainsLinkThroughSub) {
  // a-b-c+d-e is a - b - c + (d - e)
  OpNode* t = Tree(Enc("V`0`-V`1`-V`2`+V`4`-V`5`"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->kind, NODE_SUB);
  EXPECT_EQ(t->left->kind, NODE_INT_LOCAL);
  ASSERT_NE(t->sub, nullptr);
  EXPECT_EQ(t->sub->kind, NODE_SUB);
  EXPECT_EQ(t->sub->left->index, 1);
  ASSERT_NE(t->sub->sub, nullptr);
  EXPECT_EQ(t->sub->sub->kind, NODE_ADD);
  EXPECT_EQ(t->sub->sub->left->index, 2);
  EXPECT_EQ(t->sub->sub->right->kind, NODE_SUB);
  EXPECT_EQ(t->sub->sub->sub, nullptr);
  // -x is 0 - x
  OpNode* neg = Tree(Enc("-V`0`"));
  EXPECT_EQ(neg->kind, NODE_SUB);
  EXPECT_EQ(neg->left->kind, NODE_INT_LITERAL);
  EXPECT_EQ(neg->left->index, 0);
  EXPECT_EQ(neg->right->kind, NODE_INT_LOCAL);
  // A chain of * alone splits at its first *: a*(b*c).
  OpNode* m = Tree(Enc("V`0`*V`1`*V`2`"));
  EXPECT_EQ(m->kind, NODE_MUL);
  EXPECT_EQ(m->left->kind, NODE_INT_LOCAL);
  EXPECT_EQ(m->right->kind, NODE_MUL);
  // With a / it groups left to right: (a/b)*c.
  OpNode* d = Tree(Enc("V`0`/V`1`*V`2`"));
  EXPECT_EQ(d->kind, NODE_MUL);
  EXPECT_EQ(d->left->kind, NODE_DIV);
}

TEST_F(ScriptTrees, Literals) {
  struct Case {
    const char* code;
    int kind;
    int int_value;
    float float_value;
  } cases[] = {
      {"", NODE_INT_LITERAL, 0, 0},
      {"()", NODE_INT_LITERAL, 0, 0},
      {"-5", NODE_INT_LITERAL, -5, 0},
      {"(((7)))", NODE_INT_LITERAL, 7, 0},
      {"2147483647", NODE_INT_LITERAL, INT_MAX, 0},
      {"4294967297", NODE_INT_LITERAL, 1, 0},  // wraps
      {"1.5", NODE_FLOAT_LITERAL, 0, 1.5f},
      {"3.25", NODE_FLOAT_LITERAL, 0, 3.25f},
      {".5", NODE_FLOAT_LITERAL, 0, 0.5f},
      {"-2.5", NODE_FLOAT_LITERAL, 0, -2.5f},
      {"1.2.3", NODE_FLOAT_LITERAL, 0, 12.3f},
      {"5.", NODE_FLOAT_LITERAL, 0, 5.0f},
  };
  for (const Case& c : cases) {
    OpNode* t = Tree(c.code);
    ASSERT_NE(t, nullptr) << c.code;
    EXPECT_EQ(t->kind, c.kind) << c.code;
    if (c.kind == NODE_INT_LITERAL) EXPECT_EQ(t->index, c.int_value) << c.code;
    else EXPECT_EQ(t->floatValue, c.float_value) << c.code;
    EXPECT_EQ(t->slot, 100000);
  }
  // More than nine digits no longer overflow the mantissa.
  EXPECT_NEAR(Tree("1234567890.5")->floatValue, 1234567890.5f, 128.0f);
  EXPECT_NEAR(Tree("0.000000000001")->floatValue, 1e-12f, 1e-18f);
  EXPECT_NEAR(Tree("123456789012345678901234.0")->floatValue, 1.2345679e23f, 1e17f);
  EXPECT_EQ(Text("1234567890.5"), int(1234567890.5f));
}

TEST_F(ScriptTrees, OperandKinds) {
  Fonction* sq = Function("sq");
  struct Case {
    const char* name;
    std::string code;
    int kind;
  } cases[] = {
      {"int local", Enc("V`0`"), NODE_INT_LOCAL},
      {"float local", Enc("V`3`"), NODE_FLOAT_LOCAL},
      {"int array local", Enc("V`9`:(1)"), NODE_INT_ARRAY_LOCAL},
      {"float array local", Enc("V`10`:(1)"), NODE_FLOAT_ARRAY_LOCAL},
      {"string local", Enc("V`8`:(0)"), NODE_CHAR_LOCAL},
      {"int array without index", Enc("V`9`"), NODE_MISMATCH},
      {"vector field", Enc("V`11`~`1`"), NODE_FIELD_FLOAT_LOCAL},
      {"vector alone reads field 0", Enc("V`11`"), NODE_FIELD_FLOAT_LOCAL},
      {"int global", Enc("G`0`"), NODE_INT_GLOBAL},
      {"float global", Enc("G`1`"), NODE_FLOAT_GLOBAL},
      {"int array global", Enc("G`2`:(1)"), NODE_INT_ARRAY_GLOBAL},
      {"global int field", Enc("G`4`:(1)~`0`"), NODE_FIELD_INT_GLOBAL},
      {"global float field", Enc("G`5`~`1`"), NODE_FIELD_FLOAT_GLOBAL},
      {"global int array field", Enc("G`4`:(1)~`2`:(3)"), NODE_FIELD_INT_ARRAY_GLOBAL},
      {"global string field", Enc("G`5`~`3`:(0)"), NODE_FIELD_STRING_GLOBAL},
      {"int constant", Enc("T{1}"), NODE_INT_CONST},
      {"float constant", Enc("T{2}"), NODE_FLOAT_CONST},
      {"int array constant", Enc("T{3}:(1)"), NODE_INT_ARRAY_CONST},
      {"float constant indexed", Enc("T{2}:(1)"), NODE_FLOAT_ARRAY_CONST},
      {"call", Enc("F`0``0`(V`0`)"), NODE_CALL},
      {"intrinsic", Enc("X`8`(V`8`)"), NODE_INTRINSIC},
      {"math", Enc("Y(V`0`)"), NODE_MATH},
      {"hash read", Enc("H`1`:V`12`(1,2)"), NODE_MATH},
      {"only ^ between: plain first operand", Enc("V`11`^V`11`"), NODE_UNKNOWN},
      {"only ^ between: indexed first operand", Enc("V`9`:(0)^V`11`"), NODE_INT_ARRAY_LOCAL},
      {"only ^ between: other letter with ':'", Enc("H`1`:V`12`(1)^V`11`"), NODE_MISMATCH},
  };
  for (const Case& c : cases) {
    CleanDebug();
    OpNode* t = Tree(c.code);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->kind, c.kind) << c.name;
    EXPECT_EQ(AllMessages(), "") << c.name;
  }
  OpNode* field = Tree(Enc("G`4`:(1)~`2`:(3)"));
  EXPECT_EQ(field->index, 4);
  EXPECT_EQ(field->field, 2);
  ASSERT_NE(field->sub, nullptr);
  EXPECT_EQ(field->sub->index, 1);
  ASSERT_NE(field->fieldIndex, nullptr);
  EXPECT_EQ(field->fieldIndex->index, 3);
  OpNode* call = Tree(Enc("F`0``1`(1,V`3`,2)"));
  EXPECT_EQ(call->index, 1);
  EXPECT_STREQ(call->text, Enc("1,V`3`,2").c_str());
  OpNode* x = Tree(Enc("X`8`(V`8`)"));
  EXPECT_EQ(x->index, 8);
  EXPECT_STREQ(x->text, Enc("(V`8`)").c_str());
  OpNode* math = Tree(Enc("Y(V`0`+1)"));
  EXPECT_STREQ(math->text, "Y");
  ASSERT_NE(math->sub, nullptr);
  EXPECT_EQ(math->sub->kind, NODE_ADD);
  // A parameter, and a call of the compiling function: 56 only when recursive.
  OpNode* p = sq->NodeRecursEvalueSymbolicExpression(Enc("P`0`").c_str(), 0, 2);
  EXPECT_EQ(p->kind, NODE_INT_PARAM);
  FreeOpNode(p);
  std::string self = Enc("F`0``0`(1)");
  OpNode* plain = sq->NodeRecursEvalueSymbolicExpression(self.c_str(), 0, int(self.size()));
  EXPECT_EQ(plain->kind, NODE_CALL);
  FreeOpNode(plain);
  sq->recursive = 1;
  OpNode* rec = sq->NodeRecursEvalueSymbolicExpression(self.c_str(), 0, int(self.size()));
  EXPECT_EQ(rec->kind, NODE_CALL_SELF);
  FreeOpNode(rec);
  EXPECT_EQ(Tree(self)->kind, NODE_CALL);  // from another function
}

TEST_F(ScriptTrees, UnknownOperandGivesNullAndOneMessage) {
  CleanDebug();
  EXPECT_EQ(Tree("k"), nullptr);
  EXPECT_NE(AllMessages().find("unknown operand or variable not defined..."), std::string::npos);
  size_t lines = Messages().size();
  CleanDebug();
  OpNode* sum = Tree(Enc("V`0`+k"));
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->right, nullptr);
  EXPECT_EQ(Messages().size(), lines);
  CleanDebug();
  EXPECT_EQ(Tree(Enc("V`0`:(1")), nullptr);  // index never closed
}

TEST_F(ScriptTrees, TextArithmeticWrapsAndDividesSafely) {
  fn->vars[0].ival = INT_MAX;
  fn->vars[4].ival = INT_MIN;
  struct Case {
    const char* code;
    int value;
    const char* error;
  } cases[] = {
      {"V`0`+1", INT_MIN, nullptr},
      {"V`0`*2", -2, nullptr},
      {"-V`0`-2", INT_MAX, nullptr},
      {"V`4`/-1", INT_MIN, nullptr},
      {"V`4`#-1", 0, nullptr},
      {"V`4`-1", INT_MAX, nullptr},
      {"V`1`/0", 999999, nullptr},
      {"7/0", 999999, nullptr},
      {"7#0", 0, "Division by zero."},
      {"V`3`+V`3`", 2, nullptr},  // f + f in int arithmetic
      {"U(-7)", 7, nullptr},
      {"U(V`4`)", INT_MIN, nullptr},
      {"Y(16)", 4, nullptr},
      {"W(0)", 0, nullptr},
      {"z(1)", 0, nullptr},
      {"q(0)*3", 3, nullptr},
      {"T{1}*2", 6, nullptr},
      {"T{2}", 2, nullptr},
      {"T{3}:(1+1)", 12, nullptr},
  };
  for (const Case& c : cases) {
    SCRIPT_RUNTIME_ERROR = nullptr;
    EXPECT_EQ(Text(Enc(c.code)), c.value) << c.code;
    if (c.error) EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.error) << c.code;
    else EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr) << c.code;
  }
}

TEST_F(ScriptTrees, TextReadsElementsWithinTheirBounds) {
  fn->vars[4].ival = 10;
  fn->vars[3].fval = -2.7f;
  fn->vars[8].text = strdup("AB\xc8");
  fn->vars[9].idata[3] = 44;
  fn->vars[10].fdata[2] = 9.9f;
  fn->vars[11].fdata[1] = 5.5f;
  Variable& pairs = fn->globals[4];
  pairs.idata[8 + 2 + 1] = 77;  // pairs[1].arr[1]
  pairs.fdata[8 + 1] = -3.5f;   // pairs[1].w
  reinterpret_cast<char*>(pairs.idata)[32 + 24 + 2] = 'Q';  // pairs[1].name[2]
  struct Case {
    const char* name;
    const char* code;
    int value;
    bool fault;
  } cases[] = {
      {"index of i%4", "V`9`:(V`4`#4-1)", 0, false},
      {"i%4", "V`4`#4", 2, false},
      {"float truncates", "V`3`", -2, false},
      {"string byte", "V`8`:(1)", 66, false},
      {"string byte above 127", "V`8`:(2)", 200, false},
      {"string end", "V`8`:(3)", 0, false},
      {"int array", "V`9`:(3)", 44, false},
      {"float array", "V`10`:(2)", 9, false},
      {"vector field", "V`11`~`1`", 5, false},
      {"int array field of an element", "G`4`:(1)~`2`:(1)", 77, false},
      {"float field of an element", "G`4`:(1)~`1`", -3, false},
      {"string field byte", "G`4`:(1)~`3`:(2)", 'Q', false},
      {"string past its end", "V`8`:(4)", 0, true},
      {"int array past its end", "V`9`:(4)", 0, true},
      {"negative index", "V`10`:(-1)", 0, true},
      {"element past the array", "G`4`:(2)~`0`", 0, true},
      {"field index past the structure", "G`4`:(1)~`2`:(4)", 0, true},
      {"negative constant index", "T{3}:(-1)", 0, true},
  };
  for (const Case& c : cases) {
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
    EXPECT_EQ(Text(Enc(c.code)), c.value) << c.name;
    if (c.fault) {
      EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Indices are overpassing array boundary.") << c.name;
      EXPECT_EQ(SCRIPT_RUNTIME_ERROR_BOUNDS, 1) << c.name;
    } else {
      EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr) << c.name;
    }
  }
  // The first error stays.
  SCRIPT_RUNTIME_ERROR = nullptr;
  Text(Enc("7#0"));
  Text(Enc("V`9`:(9)"));
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Division by zero.");
  free(fn->vars[8].text);
  fn->vars[8].text = nullptr;
  // A range inside a longer text.
  std::string code = Enc("V`0`+V`1`*9");
  EXPECT_EQ(fn->IntRecursEvalueSymbolicExpression(code.c_str(), 2, 1), 0);
  EXPECT_EQ(fn->IntRecursEvalueSymbolicExpression(code.c_str(), 3, 5), 18);
  EXPECT_EQ(fn->IntRecursEvalueSymbolicExpression(code.c_str(), 0, 0), 0);
  EXPECT_EQ(fn->IntRecursEvalueSymbolicExpression(code.c_str(), 3, 500), 18);
}

Fonction* seen_callee = nullptr;
std::string seen_args;
int seen_values[7];

int RecordCall(Fonction*, Fonction* callee, const char* args) {
  seen_callee = callee;
  seen_args = args;
  return 42;
}
int RecordIntrinsic(Fonction*, int code, const char* args) {
  seen_args = args;
  return code;
}
int RecordHash(Fonction*, Variable*, const int* values) {
  memcpy(seen_values, values, sizeof seen_values);
  return 5;
}

TEST_F(ScriptTrees, TextCallsGoThroughTheHooks) {
  // Until the executors install them, calls raise an error and give 0.
  EXPECT_EQ(Text(Enc("F`0``0`(V`0`)+1")), 1);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Function not compiled.");
  SCRIPT_RUNTIME_ERROR = nullptr;
  ScriptTextCall = RecordCall;
  ScriptTextIntrinsic = RecordIntrinsic;
  ScriptTextHash = RecordHash;
  EXPECT_EQ(Text(Enc("F`0``1`(1,V`3`,(2))*2")), 84);
  EXPECT_EQ(seen_callee, Function("three"));
  EXPECT_EQ(Show(seen_args), "1,V`3`,(2)");
  EXPECT_EQ(Text(Enc("X`8`(V`8`)")), 8);
  EXPECT_EQ(Show(seen_args), "(V`8`)");
  EXPECT_EQ(Text(Enc("H`1`:V`12`(V`0`+1,2,3)")), 5);
  const int expected[7] = {11, 2, 3, 0, 0, 0, 0};
  for (int n = 0; n < 7; n++) EXPECT_EQ(seen_values[n], expected[n]) << n;
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

}  // namespace
}  // namespace compiler_test

namespace compiler_test {
namespace {

// Cut and hostile texts: every reader stays inside the text and gives a value.
TEST_F(ScriptTrees, HostileTextsAreReadSafely) {
  const std::string codes[] = {
      "V", "G", "P", "T", "C", "F", "X", "H", Enc("V`0`:"), Enc("V`0`:("), Enc("V`0`:(1"), Enc("V`11`~"),
      Enc("V`11`~`1`:("), Enc("V`127`"), Enc("G`120`:(1)"), Enc("P`5`"), Enc("F`0`"), Enc("F`0``0`"),
      Enc("F`127``126`(1)"), Enc("X`8`"), Enc("X`8`(1"), Enc("H`1`:"), Enc("H`1`:V`12`"), Enc("H`2`:V`12`(1)"),
      Enc("T{200}"), Enc("T{3}:("), Enc("C`5`"), "(((", ")))", "+", "-", "*", "/", "#", "^", "|", "1+", "-*-",
      Enc("Y("), Enc("U"), Enc("V`0`^"), Enc("V`0`:(1)~"), Enc("G`4`@{255}"), Enc("G`4`:(999999999)~`0`"),
  };
  for (const std::string& code : codes) {
    CleanDebug();
    SCRIPT_RUNTIME_ERROR = nullptr;
    OpNode* t = fn->NodeRecursEvalueSymbolicExpression(code.c_str(), 0, int(code.size()));
    FreeOpNode(t);
    fn->IntEvalueSymbolicExpression(code.c_str());
    fn->PointerToFIeldStructure(code.c_str(), fn);
    char buffer[RS_SCRATCH_TEXT];
    snprintf(buffer, sizeof buffer, "%s", code.c_str());
    OpNode* chain = RSScript::CompileNodeParamsFonctions(fn, Function("named"), buffer);
    FreeOpNode(chain);
    chain = RSScript::CompileNodeParamsFonctionsArgs(fn, Function("vsum"), buffer);
    FreeOpNode(chain);
  }
  const char* sources[] = {"[", "]", ".", "a..b", "a[", "a]", "((((", "f(", ".Peek", "x.Peek(", "t[[1]]", "t[1][",
                           "m[1][2][3]", "pairs[1].", "pairs[1].n[", "\"", "'", "a+'", "sq(", "sq(,,)", "three(1,2,3,4)",
                           "v.y.z", "1.2.3[4]", "-", "--a", "a**b", "a%%b", "a<", "<", "&&", "a&&", "||b", "(a<b",
                           "abs(", "sqrt()", "strlen()", "h.Peek()"};
  for (const char* s : sources) {
    fn->ResetTabStrings();
    CleanDebug();
    fn->RecursCompileSymbolicExpression(s);
    fn->RecursCompileBooleanExpression(s);
    char text[RS_POOL_TEXT];
    snprintf(text, sizeof text, "%s", s);
    RSScript::ConvertApostrophesToNumber(text);
    EXPECT_EQ(fn->scratch_depth, 0) << s;
    EXPECT_EQ(fn->struct_mode, 0) << s;
  }
  // Nesting far past any real expression is refused, not followed down the stack.
  std::string deep = "1";
  for (int i = 0; i < 5000; i++) deep = "1+" + deep;
  CleanDebug();
  OpNode* t = fn->NodeRecursEvalueSymbolicExpression(deep.c_str(), 0, int(deep.size()));
  EXPECT_NE(AllMessages().find("expression too long..."), std::string::npos);
  FreeOpNode(t);
  EXPECT_LT(fn->IntEvalueSymbolicExpression(deep.c_str()), 5001);  // cut, not followed
  SCRIPT_RUNTIME_ERROR = nullptr;
}

}  // namespace
}  // namespace compiler_test
