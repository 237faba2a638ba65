// Call arguments: chains checked against the callee's parameters, the
// messages of mismatched arguments, variable-list chains with their records,
// the string and structure tests and the target storage lookups.
#include <string.h>

#include "script/expression.h"
#include "tests/script/compiler_fixture.h"

namespace compiler_test {
namespace {

class ScriptCallArgs : public CompilerTest {
 protected:
  void TearDown() override {
    for (OpNode* t : chains) FreeOpNode(t);
    CompilerTest::TearDown();
  }
  // Chain of a call of named(string s, vector w, float x).
  OpNode* Chain(const std::string& args) {
    OpNode* c = RSScript::CompileNodeParamsFonctions(fn, Function("named"), args.c_str());
    chains.push_back(c);
    return c;
  }
  static OpNode* Nth(OpNode* head, int n) {
    for (int i = 0; head && i < n; i++) head = head->sub;
    return head;
  }
  std::vector<OpNode*> chains;
};

TEST_F(ScriptCallArgs, ArgumentsMatchingTheirParameters) {
  Fonction* named = Function("named");
  named->has_string_param = 0;
  OpNode* c = Chain(Enc("\"a\\\"b\",V`11`,V`11`~`0`+1"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(AllMessages(), "");
  EXPECT_EQ(named->has_string_param, 1);
  // A string literal keeps its text decoded, index -666.
  EXPECT_STREQ(c->text, "a\"b");
  EXPECT_EQ(c->index, -666);
  EXPECT_EQ(c->right, nullptr);
  EXPECT_EQ(c->kind, NODE_MISMATCH);
  EXPECT_EQ(c->slot, 100000);
  // A structure keeps its encoded text.
  EXPECT_EQ(Show(Nth(c, 1)->text), "V`11`");
  // A value gets its tree; a vector field is a value.
  OpNode* x = Nth(c, 2);
  ASSERT_NE(x->right, nullptr);
  EXPECT_EQ(x->right->kind, NODE_ADD);
  EXPECT_EQ(x->right->left->kind, NODE_FIELD_FLOAT_LOCAL);
  EXPECT_EQ(x->text, nullptr);
  EXPECT_EQ(Nth(c, 3), nullptr);
  // A string variable: its index and code.
  OpNode* s = Chain(Enc("V`8`,V`11`,1"));
  EXPECT_EQ(s->index, 8);
  EXPECT_EQ(Show(s->text), "V`8`");
  EXPECT_EQ(Chain(""), nullptr);
  // Through the tree builder: the call node carries the chain.
  std::string call = Enc("F`0``2`(\"x\",V`11`,2.5)");
  OpNode* t = fn->NodeRecursEvalueSymbolicExpression(call.c_str(), 0, int(call.size()));
  chains.push_back(t);
  ASSERT_NE(t->sub, nullptr);
  EXPECT_STREQ(t->sub->text, "x");
  ASSERT_NE(Nth(t->sub, 2), nullptr);
  EXPECT_EQ(Nth(t->sub, 2)->right->kind, NODE_FLOAT_LITERAL);
}

TEST_F(ScriptCallArgs, MismatchedArgumentsAreReported) {
  struct Case {
    const char* name;
    const char* args;
    int node;  // the argument left empty
    const char* title;
    const char* detail;
  } cases[] = {
      {"vector for a float", "\"a\",V`11`,V`11`", 2, "Parameter does not match", "v must be a value not a vector"},
      {"sum for a vector", "\"a\",V`0`+V`1`,1", 1, "Parameter invalid", "a vector can not be volatile"},
      {"matrix for a vector", "\"a\",V`13`,1", 1, "Parameter do not match", "mx must be a -vector- not a matrix"},
      {"int for a vector", "\"a\",V`0`,1", 1, "Parameter do not match", "a must be a -vector- not an int"},
      {"float for a vector", "\"a\",G`1`,1", 1, "Parameter do not match", "gf must be a -vector- not a float"},
      {"constant for a vector", "\"a\",T{1},1", 1, "Parameter do not match", "PI is a constant, you must set a -vector-"},
      {"int for a string", "V`0`,V`11`,1", 0, "Parameter error", "Needs a string or $name$ pointer."},
      {"number for a string", "5,V`11`,1", 0, "Parameter error", "Needs a string or $name$ pointer."},
      {"float field for a string", "V`11`~`0`,V`11`,1", 0, "Parameter error", "Needs a string field."},
  };
  for (const Case& c : cases) {
    CleanDebug();
    OpNode* chain = Chain(Enc(c.args));
    OpNode* node = Nth(chain, c.node);
    ASSERT_NE(node, nullptr) << c.name;
    EXPECT_EQ(node->text, nullptr) << c.name;
    EXPECT_EQ(node->right, nullptr) << c.name;
    EXPECT_NE(Nth(chain, 2), nullptr) << c.name;  // the chain is built to its end
    std::string all = AllMessages();
    EXPECT_NE(all.find(c.title), std::string::npos) << c.name << "\n" << all;
    EXPECT_NE(all.find(c.detail), std::string::npos) << c.name << "\n" << all;
  }
  // A string field is a string.
  CleanDebug();
  OpNode* field = Chain(Enc("G`5`~`3`,V`11`,1"));
  EXPECT_EQ(Show(field->text), "G`5`~`3`");
  EXPECT_EQ(AllMessages(), "");
}

TEST_F(ScriptCallArgs, VariableListsGetArgumentRecords) {
  Fonction* vsum = Function("vsum");
  std::string args = Enc("1+V`0`,\"x\",V`11`,V`8`,G`4`:(1),V`11`~`1`");
  OpNode* c = RSScript::CompileNodeParamsFonctionsArgs(fn, vsum, args.c_str());
  chains.push_back(c);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->argVars, nullptr);
  const int types[] = {VAR_FLOAT, VAR_STRING, VAR_STRUCT, VAR_STRING, VAR_STRUCT, VAR_FLOAT, 0};
  for (int i = 0; i < 7; i++) EXPECT_EQ(c->argVars[i].type, types[i]) << i;
  EXPECT_EQ(c->argVars[0].struct_type, -1);
  EXPECT_EQ(c->argVars[0].size, -1);
  EXPECT_EQ(c->argVars[15].owns, 1);
  EXPECT_NE(c->right, nullptr);
  EXPECT_STREQ(Nth(c, 1)->text, "x");
  EXPECT_EQ(Nth(c, 3)->index, 8);
  EXPECT_EQ(Show(Nth(c, 4)->text), "G`4`:(1)");
  EXPECT_NE(Nth(c, 5)->right, nullptr);
  EXPECT_EQ(vsum->has_string_param, 1);
  // Sixteen records: a seventeenth argument refuses the call.
  std::string many = "1";
  for (int i = 1; i < 17; i++) many += ",1";
  CleanDebug();
  EXPECT_EQ(RSScript::CompileNodeParamsFonctionsArgs(fn, vsum, many.c_str()), nullptr);
  EXPECT_NE(AllMessages().find("vsum"), std::string::npos);
  many.resize(many.size() - 2);
  OpNode* sixteen = RSScript::CompileNodeParamsFonctionsArgs(fn, vsum, many.c_str());
  chains.push_back(sixteen);
  EXPECT_NE(Nth(sixteen, 15), nullptr);
  // A comma inside a T code's index byte does not cut an argument.
  TranslationVars table[48] = {};
  static int value = 4;
  for (int i = 0; i < 47; i++) table[i] = {TR_INT_CONSTANT, "", &value, nullptr, nullptr, nullptr, nullptr};
  table[47].kind = TR_END;
  const TranslationVars* saved = fn->api;
  fn->api = table;
  OpNode* comma = RSScript::CompileNodeParamsFonctionsArgs(fn, vsum, Enc("T{44},2").c_str());
  chains.push_back(comma);
  fn->api = saved;
  ASSERT_NE(Nth(comma, 1), nullptr);
  EXPECT_EQ(Nth(comma, 2), nullptr);
  EXPECT_EQ(comma->right->kind, NODE_INT_CONST);
}

TEST_F(ScriptCallArgs, StringAndStructureTests) {
  struct Case {
    const char* code;
    bool chars;
    bool structure;
  } cases[] = {
      {"\"x\"", true, false},        {"V`8`", true, false},          {"V`0`", false, false},
      {"G`5`~`3`", true, false},     {"G`5`~`0`", false, false},     {"V`11`", false, true},
      {"G`4`:(1)", false, true},     {"G`4`:(1)+1", false, false},   {"V`11`~`0`", false, false},
      {"5", false, false},           {"T{1}", false, false},
  };
  for (const Case& c : cases) {
    std::string code = Enc(c.code);
    EXPECT_EQ(RSScript::TypeCharParam(fn, code.c_str()), c.chars) << c.code;
    EXPECT_EQ(RSScript::TypeStructureParam(fn, code.c_str()), c.structure) << c.code;
  }
}

TEST_F(ScriptCallArgs, TargetStorageOfOperations) {
  OperationScaned ops[1];
  OpNode target;
  ops[0].tree_target = &target;
  OperationScaned* saved_ops = fn->ops;
  int saved_nops = fn->nops;
  fn->ops = ops;
  fn->nops = 1;
  struct Case {
    int kind;
    int index;
    int mode;
    void* address;
    bool integer;
  } cases[] = {
      {25, 8, 2, &fn->vars[8].text, true},
      {26, 0, 2, &fn->globals[0].text, true},
      {20, 9, 3, &fn->vars[9].idata, true},
      {21, 2, 3, &fn->globals[2].idata, true},
      {22, 3, 3, const_cast<int**>(&kApi[3].int_ptr), true},
      {38, 10, 4, &fn->vars[10].fdata, false},
      {40, 2, 4, const_cast<float**>(&kApi[2].float_ptr), false},
      {20, 9, 4, nullptr, true},   // kind and mode disagree
      {6, 0, 3, nullptr, false},
  };
  for (const Case& c : cases) {
    target.kind = uint8_t(c.kind);
    target.index = c.index;
    ops[0].target_address = nullptr;
    VarOperationsPtr(fn, 0, c.mode);
    EXPECT_EQ(ops[0].target_address, c.address) << c.kind;
    EXPECT_EQ(TypeIntegerOperationsPtr(c.kind), c.integer) << c.kind;
  }
  // A field: its place in element 0 and the element size in words.
  target.kind = 45;
  target.index = 4;
  target.field = 1;
  VarOperationsPtr(fn, 0, 66);
  EXPECT_EQ(ops[0].target_address, reinterpret_cast<char*>(fn->globals[4].idata) + 4);
  EXPECT_EQ(ops[0].text_len, 8);
  EXPECT_EQ(VariableVarOperationsPtr(fn, 0), &fn->globals[4]);
  target.kind = 38;
  target.index = 10;
  EXPECT_EQ(VariableVarOperationsPtr(fn, 0), &fn->vars[10]);
  target.kind = 41;
  EXPECT_EQ(VariableVarOperationsPtr(fn, 0), nullptr);
  EXPECT_EQ(VariableVarOperationsPtr(fn, 1), nullptr);
  ops[0].tree_target = nullptr;
  fn->ops = saved_ops;
  fn->nops = saved_nops;
}

}  // namespace
}  // namespace compiler_test
