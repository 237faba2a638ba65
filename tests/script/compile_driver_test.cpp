// The compile driver over whole read programs: operator rewrites, the for
// forms and steps, break targets, the nesting limit, quick conditions and
// loops, if/else jumps, refusals, call encodings and call nodes, executor
// selection and the assignment executors run on the compiled operations.
#include <string.h>

#include "script/compiler.h"
#include "script/expression.h"
#include "tests/script/compiler_fixture.h"

namespace compiler_test {
namespace {

// Locals: a 0, b 1, i 2, j 3, f 4, g 5, t 6, ft 7, s 8, v 9, w 10. Global: n 0.
const char kLocals[] =
    "int a;\nint b;\nint i;\nint j;\nfloat f;\nfloat g;\nint t[4];\nfloat ft[4];\nstring s;\nvector v;\nvector w;\n";

class ScriptCompileDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    SCRIPT_RUNTIME_ERROR = nullptr;
  }
  void TearDown() override {
    prog.reset();
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    SetFnDebug(nullptr);
    SCRIPT_RUNTIME_ERROR = nullptr;
  }
  // A program whose LOOP holds the usual locals and body; functions before it.
  Fonction* Loop(const std::string& body, const std::string& before = "") {
    CleanDebug();
    std::string text = "{\nint n;\n" + before + "void LOOP()\n{\n" + kLocals + body + "}\nvoid OPEN()\n{\n}\nvoid CLOSE()\n{\n}\n}\n";
    prog = std::make_unique<Program>();
    VirtualTextFile file;
    file.Mem(text.c_str());
    bool read = prog->ReadProgramFromFile(&file);
    file.Free();
    EXPECT_TRUE(read) << AllMessages();
    if (!read) return nullptr;
    prog->Prepare(kApi, kClasses);
    return prog->loop;
  }
  static std::string Kinds(const Fonction* f) {
    std::string s;
    for (int k = 0; k < f->nops; k++) s += (k ? " " : "") + std::to_string(f->ops[k].kind);
    return s;
  }
  std::unique_ptr<Program> prog;
};

TEST_F(ScriptCompileDriver, OperatorsAreRewritten) {
  Fonction* f = Loop("a++;\nb--;\na*=3;\na/=b;\na+=2;\nf-=g;\nt[i]+=1;\nft[1]=a;\n");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(AllMessages(), "");
  ASSERT_EQ(f->nops, 8);
  struct Case {
    const char* target;
    const char* op;
    const char* value;
    int executor;
  } cases[] = {
      {"V`0`", "+=", "1", 3},
      {"V`1`", "-=", "1", 6},
      {"V`0`", "=", "V`0`*(3)", 0},
      {"V`0`", "=", "V`0`/V`1`", 0},
      {"V`0`", "+=", "2", 3},
      {"V`4`", "-=", "V`5`", 7},
      {"V`6`:(V`2`)", "+=", "1", 5},
      {"V`7`:(1)", "=", "V`0`", 2},
  };
  for (int k = 0; k < 8; k++) {
    const OperationScaned& op = f->ops[k];
    const Case& c = cases[k];
    EXPECT_EQ(op.kind, TYPE_OPERATION);
    EXPECT_EQ(Show(op.op1), c.target) << k;
    EXPECT_STREQ(op.op2, c.op) << k;
    EXPECT_EQ(Show(op.op3), c.value) << k;
    EXPECT_EQ(op.exec_index, c.executor) << k;
    EXPECT_EQ(op.exec, array_fnops_tree[c.executor]) << k;
    EXPECT_EQ(op.owner, f);
    EXPECT_EQ(op.jump, k + 1);
  }
  EXPECT_EQ(prog->compile_mode, SCRIPT_COMPILE_TREE);
  EXPECT_EQ(f->compile_stopped, 0);
  EXPECT_NE(f->bool_temps, nullptr);
}

TEST_F(ScriptCompileDriver, ForFormsAndSteps) {
  struct Case {
    const char* header;
    int kind, end_kind, step;
  } cases[] = {
      {"i=0;i<n;i++", TYPE_FORFASTFIXED, TYPE_NEXTFASTFIXED, 1},
      {"i=0;i<10;i++", TYPE_FORFASTFIXED, TYPE_NEXTFASTFIXED, 1},
      {"i=a;i<n;i++", TYPE_FORFAST, TYPE_NEXTFAST, 1},
      {"i=0;i<=n;i++", TYPE_FOR, TYPE_NEXT, 1},
      {"i=0;i<f;i++", TYPE_FOR, TYPE_NEXT, 1},
      {"f=0;f<g;f++", TYPE_FOR, TYPE_NEXT, 1},
      {"j=0;i<n;j++", TYPE_FOR, TYPE_NEXT, 1},  // the bound is not on the counter
      {"i=0;i<n;i+=12", TYPE_FORFASTFIXED, TYPE_NEXTFASTFIXED, 12},
      {"i=n;i>0;i-=3", TYPE_FOR, TYPE_NEXT, -3},
      {"i=0;i<n;i+=100000", TYPE_FORFASTFIXED, TYPE_NEXTFASTFIXED, 100000},
      {"i=9;i>0;i--", TYPE_FOR, TYPE_NEXT, -1},
  };
  for (const Case& c : cases) {
    Fonction* f = Loop(std::string("for (") + c.header + ")\n{\na=1;\n}\n");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->nops, 3) << c.header << " " << Kinds(f);
    EXPECT_EQ(f->ops[0].kind, c.kind) << c.header;
    EXPECT_EQ(f->ops[2].kind, c.end_kind) << c.header;
    EXPECT_EQ(f->ops[0].step, c.step) << c.header;
    EXPECT_EQ(f->ops[0].jump, 3) << c.header;
    ASSERT_NE(f->ops[0].tree, nullptr);
    ASSERT_NE(f->ops[0].tree2, nullptr);
    ASSERT_NE(f->ops[0].tree_target, nullptr);
    EXPECT_EQ(AllMessages(), "") << c.header;
  }
}

TEST_F(ScriptCompileDriver, BreakLeavesTheInnermostLoopOrSwitch) {
  Fonction* f = Loop(
      "for (i=0;i<n;i++)\n{\nwhile (a<b)\n{\nbreak;\n}\nbreak;\n}\nbreak;\n"
      "switch (a)\n{\ncase 1:\nb=1;\nbreak;\ncase 2:\nb=2;\n}\n"
      "while (1)\n{\nfor (i=0;i<n;i++)\n{\nbreak;\n}\nbreak;\n}\n");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(AllMessages(), "");
  ASSERT_EQ(Kinds(f), "31 21 9 19 9 32 9 8 10 1 9 10 1 11 21 31 9 32 9 19");
  struct Case {
    int at, jump, work;
  } cases[] = {{2, 4, 1}, {4, 6, 0}, {6, 7, -1}, {10, 14, 7}, {16, 18, 15}, {18, 20, 14}};
  for (const Case& c : cases) {
    EXPECT_EQ(f->ops[c.at].kind, TYPE_BREAK);
    EXPECT_EQ(f->ops[c.at].jump, c.jump) << c.at;
    EXPECT_EQ(f->ops[c.at].work, c.work) << c.at;
  }
}

TEST_F(ScriptCompileDriver, SixteenOpenLoopsAtMost) {
  for (const char* head : {"for (i=0;i<n;i++)", "while (a<b)"}) {
    for (int depth : {16, 17}) {
      std::string body;
      for (int d = 0; d < depth; d++) body += std::string(head) + "\n{\n";
      body += "a=1;\n";
      for (int d = 0; d < depth; d++) body += "}\n";
      Fonction* f = Loop(body);
      ASSERT_NE(f, nullptr);
      if (depth == 16) {
        EXPECT_EQ(AllMessages(), "") << head;
        EXPECT_EQ(f->compile_stopped, 0) << head;
        EXPECT_EQ(f->ops[2 * 0 + depth].exec, array_fnops_tree[0]);
      } else {
        EXPECT_NE(AllMessages().find("too many nested loops..."), std::string::npos) << head;
        EXPECT_EQ(f->compile_stopped, 1) << head;
        EXPECT_EQ(f->ops[depth].exec, nullptr) << "nothing of a stopped compile runs";
      }
    }
  }
}

TEST_F(ScriptCompileDriver, QuickConditionsAndIfElseJumps) {
  Fonction* f = Loop(
      "if (a<b)\n{\na=1;\n}\nelse\n{\na=2;\n}\n"
      "if (f<g)\n{\n}\n"
      "if (a<f)\n{\n}\n"
      "while (a<b)\n{\nwhile (f<g)\n{\n}\n}\n"
      "while (a<b&&a<n)\n{\n}\n"
      "if (a<b||a>n)\n{\n}\n");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(AllMessages(), "");
  ASSERT_EQ(Kinds(f), "17 1 12 1 5 18 5 2 5 21 22 20 19 13 14 2 5");
  EXPECT_EQ(f->ops[0].jump, 3);  // into the else branch
  EXPECT_EQ(f->ops[0].else_jump, 3);
  EXPECT_EQ(f->ops[2].jump, 5);  // past the end of the if
  EXPECT_EQ(f->ops[5].jump, 7);
  EXPECT_EQ(f->ops[5].else_jump, -1);
  EXPECT_EQ(f->ops[9].jump, 13);
  EXPECT_EQ(f->ops[10].jump, 12);
  EXPECT_EQ(f->ops[13].jump, 15);
  ASSERT_NE(f->ops[15].tree, nullptr);
  EXPECT_EQ(f->ops[15].tree->kind, 31);  // OR
}

TEST_F(ScriptCompileDriver, RefusesWhatRunsCannotDoYet) {
  struct Case {
    const char* body;
    bool stops;
  } cases[] = {
      {"v.Rotation(1,2,3);\n", true},
      {"nothing(1);\n", false},
  };
  for (const Case& c : cases) {
    Fonction* f = Loop(c.body);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(AllMessages().find("unknown use of function..."), std::string::npos) << c.body << AllMessages();
    EXPECT_EQ(f->compile_stopped, c.stops ? 1 : 0) << c.body;
    const OperationScaned& op = f->ops[0];
    EXPECT_EQ(op.tree, nullptr) << c.body;
    if (op.kind == TYPE_OPERATION) {
      EXPECT_EQ(op.exec, noneOp) << c.body;
    } else if (op.kind == TYPE_ACTION) {
      EXPECT_STREQ(op.op2, "") << c.body;
    }
  }
  // Fields of structures are plain values.
  Fonction* f = Loop("v.x=w.y+1;\n");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(AllMessages(), "");
  EXPECT_EQ(f->ops[0].exec_index, 1);
}

TEST_F(ScriptCompileDriver, CallsAreEncodedWithTheirNodes) {
  Fonction* f = Loop("sq(a+1);\ngetTime();\nr(2);\n",
                     "int sq(int x)\n{\nreturn x;\n}\nint r(int x)\n{\nif (x>0)\n{\nr(x-1);\n}\nreturn 0;\n}\n");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(AllMessages(), "");
  ASSERT_EQ(Kinds(f), "4 4 4");
  EXPECT_EQ(Show(f->ops[0].op2), "F`0``0`(V`0`+1)");
  OpNode* call = f->ops[0].tree;
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->kind, NODE_CALL);
  EXPECT_EQ(call->index, 0);
  ASSERT_NE(call->sub, nullptr);
  ASSERT_NE(call->sub->right, nullptr);
  EXPECT_EQ(call->sub->right->kind, NODE_ADD);
  EXPECT_EQ(call->sub->right->left->intPtr, &f->vars[0].ival);
  // A built-in after the script functions; no arguments, no list.
  int get_time = f->QuelleFonction("getTime");
  EXPECT_EQ(Show(f->ops[1].op2), "F`0``" + std::to_string(get_time) + "`()");
  EXPECT_EQ(f->ops[1].tree->sub, nullptr);
  // The function calling itself.
  Fonction* r = prog->functions->next;
  ASSERT_STREQ(r->name, "r");
  ASSERT_EQ(r->ops[1].kind, TYPE_ACTIONREC);
  EXPECT_EQ(r->ops[1].tree->kind, NODE_CALL_SELF);
  EXPECT_EQ(f->ops[2].tree->kind, NODE_CALL);
}

TEST_F(ScriptCompileDriver, The128thFunctionTakesBytes129And128) {
  std::string before;
  for (int n = 0; n < 128; n++) before += "int f" + std::to_string(n) + "()\n{\nreturn " + std::to_string(n) + ";\n}\n";
  Fonction* f = Loop("f127();\nf126();\n", before);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(AllMessages(), "");
  ASSERT_EQ(f->QuelleFonction("f127"), 127);
  EXPECT_EQ(Show(f->ops[0].op2), "F`1``0`()");
  EXPECT_EQ(Show(f->ops[1].op2), "F`0``126`()");
  EXPECT_EQ(f->ops[0].tree->index, 127);
}

TEST_F(ScriptCompileDriver, ExecutorsStoreThroughTheCompiledTargets) {
  Fonction* f = Loop(
      "a=7/2;\nb=1;\nb+=2.7;\nf=2.5;\nf-=1;\nt[1]=300;\nt[1]+=2.7;\nj=b/0;\ni++;\ni++;\ni--;\n"
      "g=16777217;\nn=n-5;\ns=malloc(10);\nft[2]-=0.5;\nt[0]=16777215;\nt[2]=1;\nt[3]=t[0]+t[2]+t[2]+t[2];\n"
      "t[2]=t[2]+t[2]+t[2]+t[0];\n");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(AllMessages(), "");
  for (int k = 0; k < f->nops; k++) {
    ASSERT_EQ(f->ops[k].kind, TYPE_OPERATION) << k;
    f->ops[k].exec(&f->ops[k]);
  }
  EXPECT_EQ(f->vars[0].ival, 3);
  EXPECT_EQ(f->vars[1].ival, 3);  // 1 + 2.7 formed in float, truncated
  EXPECT_EQ(f->vars[4].fval, 1.5f);
  EXPECT_EQ(f->vars[6].idata[1], 302);
  EXPECT_EQ(f->vars[3].ival, 999999);
  EXPECT_EQ(f->vars[2].ival, 1);
  EXPECT_EQ(f->vars[5].fval, 16777216.0f);
  EXPECT_EQ(prog->globals[0].ival, -5);
  EXPECT_EQ(f->vars[7].fdata[2], -0.5f);
  // Sums added from the left in float: past 2^24 each step rounds.
  EXPECT_EQ(f->vars[6].idata[3], 16777216);
  EXPECT_EQ(f->vars[6].idata[2], 16777218);
  EXPECT_EQ(f->ops[13].exec_index, 10);
  ASSERT_NE(f->vars[8].text, nullptr);
  EXPECT_EQ(f->vars[8].size, 10);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

}  // namespace
}  // namespace compiler_test
