// The operation walk: for, while, switch and break, calls and recursion,
// returns in both arithmetics, built-in stubs, the error stop with its chain of
// lines, and the progress call.
#include <vector>

#include "scene/scenehooks.h"
#include "tests/script/run_fixture.h"

namespace run_test {
namespace {

TEST_F(ScriptRun, ForLoopsEndWhereTheirFormSays) {
  ASSERT_TRUE(
      Load("void LOOP()\n{\nint i;\nint n;\nint c;\nint j;\nn = 5;\n"
           // fast (fixed): last passing value; general (<=, n+1): first failing one
           "for (i=0;i<n;i++)\n{\n}\nemit(i);\n"
           "for (i=0;i<=n;i++)\n{\n}\nemit(i);\n"
           "for (i=0;i<n+1;i++)\n{\n}\nemit(i);\n"
           // a bound changed in the body: ignored by the fixed form, seen by the other
           "c = 0;\nfor (i=0;i<n;i++)\n{\nn = 2;\nc++;\n}\nemit(c);\n"
           "n = 5;\nc = 0;\nj = 0;\nfor (i=j;i<n;i++)\n{\nn = 2;\nc++;\n}\nemit(c);\n"
           // a start not below the bound skips the body and keeps the start
           "n = 5;\nc = 0;\nfor (i=7;i<n;i++)\n{\nc++;\n}\nemit(i);\nemit(c);\n"
           // whole signed steps, down and up
           "c = 0;\nn = 25;\nfor (i=0;i<n;i+=10)\n{\nc++;\n}\nemit(c);\n"
           "c = 0;\nfor (i=20;i>0;i-=6)\n{\nc++;\n}\nemit(c);\nemit(i);\n}\n"));
  RunLoop();
  EXPECT_EQ(Emitted(), "4\n6\n6\n5\n2\n7\n0\n3\n4\n-4\n");
}

TEST_F(ScriptRun, BreakLeavesTheInnermostLoopOrSwitch) {
  ASSERT_TRUE(
      Load("void LOOP()\n{\nint i;\nint k;\nint x;\nint c;\n"
           // while (1) with a break ends
           "x = 0;\nwhile (1)\n{\nx++;\nif (x>3)\n{\nbreak;\n}\n}\nemit(x);\n"
           // a break in a while inside a for leaves the while, 20 times over
           "c = 0;\nfor (i=0;i<20;i++)\n{\nk = 0;\nwhile (k<100)\n{\nk++;\n"
           "if (k==2)\n{\nbreak;\n}\n}\nc = c + k;\n}\nemit(c);\nemit(i);\n"
           // a break in a switch inside a loop leaves the switch only
           "c = 0;\nfor (i=0;i<3;i++)\n{\nswitch (i)\n{\ncase 1:\nc = c + 10;\nbreak;\n"
           "case 2:\nc = c + 100;\nbreak;\n}\nc++;\n}\nemit(c);\n"
           // a break in a loop inside a switch leaves the loop only
           "c = 0;\nswitch (2)\n{\ncase 2:\nfor (i=0;i<9;i++)\n{\nif (i==3)\n{\nbreak;\n}\n}\nc = i;\n"
           "case 3:\nc = c + 50;\nbreak;\ncase 4:\nc = 999;\n}\nemit(c);\n"
           // a break outside any loop or switch does nothing
           "break;\nemit(77);\n}\n"));
  std::string out;
  RunLoop(&out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(Emitted(), "4\n40\n19\n113\n53\n77\n");
}

TEST_F(ScriptRun, SwitchMatchesFallsThroughAndNests) {
  ASSERT_TRUE(
      Load("void pick(int v, int w)\n{\nswitch (v)\n{\ncase 1:\nemit(1);\n"
           "case 2:\nswitch (w)\n{\ncase 1:\nemit(21);\nbreak;\ncase 3:\nemit(23);\n}\nemit(2);\nbreak;\n"
           "case 3:\nemit(3);\n}\nemit(0);\n}\n"
           "void LOOP()\n{\npick(1, 1);\npick(2, 3);\npick(3, 1);\npick(9, 9);\n}\n"));
  RunLoop();
  // No match continues after the switch; a nested switch's cases are its own.
  EXPECT_EQ(Emitted(), "1\n21\n2\n0\n23\n2\n0\n3\n0\n0\n");
}

TEST_F(ScriptRun, ConditionsTruncateEqualityAndShortCircuit) {
  ASSERT_TRUE(
      Load("void LOOP()\n{\nfloat a;\nfloat b;\nfloat z;\nfloat nan;\nint n;\n"
           "a = 2.7;\nb = 2.2;\nif (a==b)\n{\nemit(1);\n}\nif (a!=b)\n{\nemit(2);\n}\n"
           "if (a==b+0)\n{\nemit(3);\n}\nn = 2;\nif (a==n)\n{\nemit(4);\n}\n"
           "while (a==b)\n{\nemit(5);\na = 9;\n}\n"
           "z = 0;\nnan = z/z;\nif (nan<1)\n{\nemit(6);\n}\nif (nan<=1)\n{\nemit(7);\n}\n"
           "if (nan>1)\n{\nemit(8);\n}\nif (nan>=1)\n{\nemit(9);\n}\n"
           "if (1<2||count()>0)\n{\nemit(10);\n}\nif (1>2&&count()>0)\n{\nemit(11);\n}\nemit(count());\n"
           "if (1>2||count()>0&&count()>1)\n{\nemit(12);\n}\nemit(count());\n}\n"));
  RunLoop();
  EXPECT_EQ(Emitted(), "1\n3\n4\n5\n6\n7\n10\n1\n12\n4\n");
}

TEST_F(ScriptRun, ReturnsFollowTheArithmeticOfTheirUse) {
  ASSERT_TRUE(
      Load("float half()\n{\nreturn 2.5;\n}\n"
           "int twice()\n{\nreturn half()+half();\n}\n"
           "void LOOP()\n{\nemitf(half());\nemitf(twice());\n"
           "switch (half()+half())\n{\ncase 4:\nemit(4);\nbreak;\ncase 5:\nemit(5);\n}\n"
           "return half()+half();\n}\n"));
  EXPECT_EQ(RunLoop(), 4);
  EXPECT_EQ(Emitted(), "2.5\n5\n4\n");
  EXPECT_FLOAT_EQ(Function("twice")->floatExecute(nullptr, nullptr), 5.0f);
  EXPECT_EQ(Function("twice")->intExecute(nullptr, nullptr), 4);
  // A float built-in through the int run truncates toward zero.
  Fonction* stub = Function("frac29");
  ASSERT_NE(stub, nullptr);
  stub->params[0].ival = 1;
  EXPECT_EQ(stub->intExecute(nullptr, nullptr), 2);
  stub->params[0].ival = -1;
  EXPECT_EQ(stub->intExecute(nullptr, nullptr), -2);
  EXPECT_FLOAT_EQ(stub->floatExecute(nullptr, nullptr), -2.9f);
}

TEST_F(ScriptRun, ArgumentsByValueAndByReference) {
  ASSERT_TRUE(
      Load("int sw(int a, int b, int d)\n{\nif (d>0)\n{\nreturn sw(b, a, d-1);\n}\nreturn a*10+b;\n}\n"
           "int take(int a, float x)\n{\nemit(a);\nemitf(x);\nreturn 0;\n}\n"
           "void up(string s)\n{\ns[0] = 65;\nemits(s);\n}\n"
           "void move(vector v, float d)\n{\nv.x = v.x + d;\n}\n"
           "void LOOP()\n{\nfloat x;\nchar t[8];\nvector p;\n"
           "x = 1.5;\ntake(7.9, x+x);\ntake(0-7.9, 1);\ntake(x+x, x);\n"
           "emit(sw(1, 2, 1));\nemit(sw(1, 2, 2));\n"
           "t[0] = 104;\nt[1] = 105;\nup(t);\nemits(t);\nup(\"lit\");\n"
           "p.x = 1;\nmove(p, 2.5);\nemitf(p.x);\n}\n"));
  RunLoop();
  EXPECT_EQ(Emitted(), "7\n3\n-7\n1\n3\n1.5\n21\n12\nAi\nAi\nAit\n3.5\n");
}

TEST_F(ScriptRun, RecursionKeepsFramesAndIsBounded) {
  ASSERT_TRUE(Load(
      "int down(int n)\n{\nint t[2];\nt[0] = n;\nif (n>0)\n{\nt[1] = down(n-1);\nreturn t[0]+t[1];\n}\nreturn 0;\n}\n"
      "void LOOP()\n{\nemit(down(10));\nemit(down(256));\nemit(down(257));\nemit(9);\n}\n"));
  std::string out;
  RunLoop(&out);
  // 256 nested calls of itself run; the 257th is refused and not made.
  EXPECT_EQ(Emitted(), "55\n32896\n0\n");
  std::vector<std::string> lines;
  for (size_t p = 0, q; (q = out.find('\n', p)) != std::string::npos; p = q + 1) lines.push_back(out.substr(p, q - p));
  ASSERT_EQ(lines.size(), 258u) << out.substr(0, 300);
  EXPECT_EQ(lines[0].substr(0, 5), "down[");
  EXPECT_NE(lines[0].find("]: Recursion too deep."), std::string::npos);
  EXPECT_EQ(lines[257], "LOOP[3]: Recursion too deep.");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "LOOP");
  EXPECT_EQ(Function("down")->level, 0);
}

// The saved levels of a function calling itself are made as the recursion
// reaches them, and all of them with the running one hold at most 64 MiB of
// arrays: 4 MiB a level allows 15 saved levels, in every executor.
TEST_F(ScriptRun, RecursionFramesGrowWithTheDepthUpToTheirCap) {
  for (int mode : {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE, SCRIPT_COMPILE_NATIVE}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(Load("int down(int n)\n{\nint t[1048576];\nt[0] = n;\nif (n>0)\n{\nt[1] = down(n-1);\n"
                     "return t[0]+t[1];\n}\nreturn 0;\n}\n"
                     "void LOOP()\n{\nemit(down(5));\nemit(down(15));\nemit(down(16));\nemit(9);\n}\n",
                     kClasses, mode));
    Fonction* down = Function("down");
    EXPECT_EQ(down->frame_levels, 0);
    EXPECT_EQ(down->frame_bytes, 4 << 20);
    std::string out;
    RunLoop(&out);
    EXPECT_EQ(Emitted(), "15\n120\n0\n");
    const std::string message = "Recursion too deep: the locals of down pass 64 MiB.";
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, message.c_str());
    EXPECT_EQ(out.substr(0, 5), "down[") << out.substr(0, 200);
    EXPECT_NE(out.find("]: " + message + "\n"), std::string::npos);
    EXPECT_NE(out.find("\nLOOP[3]: " + message + "\n"), std::string::npos);
    EXPECT_EQ(down->frame_levels, 15);
    EXPECT_LE(down->frame_capacity, 16);
    EXPECT_EQ(down->level, 0);
    emitted.clear();
  }
}

TEST_F(ScriptRun, AnErrorStopsEveryActiveFunctionInnermostFirst) {
  ASSERT_TRUE(
      Load("int c()\n{\nemit(1);\nfail();\nemit(2);\nreturn 5;\n}\n"
           "int b()\n{\nint r;\nr = c();\nemit(r);\nreturn 6;\n}\n"
           "int a()\n{\nemit(b());\nreturn 7;\n}\n"
           "void LOOP()\n{\nemit(a());\nemit(3);\n}\n"));
  std::string out;
  EXPECT_EQ(RunLoop(&out), 0);
  EXPECT_EQ(out,
            "c[2]: Faces index error.\nb[1]: Faces index error.\na[1]: Faces index error.\n"
            "LOOP[1]: Faces index error.\n");
  // Each returned 0; the operation in progress completed with it.
  EXPECT_EQ(Emitted(), "1\n0\n0\n");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "LOOP");
  EXPECT_EQ(prog->call_depth, -1);  // each exit counts down, LOOP's too
  // Another function entered while the error is pending runs nothing.
  emitted.clear();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Function("a")->intExecute(nullptr, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a[0]: Faces index error.\n");
  EXPECT_EQ(Emitted(), "");
  // Entering LOOP clears it.
  RunLoop(&out);
  EXPECT_EQ(Emitted(), "1\n0\n0\n");
}

// The error channel names the functions a run entered and stopped in; the
// program's release takes those names out of it.
TEST_F(ScriptRun, AReleasedProgramLeavesNoNameInTheErrorChannel) {
  ASSERT_TRUE(Load("int c()\n{\nfail();\nreturn 5;\n}\nvoid LOOP()\n{\nemit(c());\n}\n"));
  RunLoop();
  ASSERT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "c");
  ASSERT_NE(SCRIPT_RUNTIME_ERROR_FN_CALLED, nullptr);
  prog.reset();
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR_FN, nullptr);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR_FN_CALLED, nullptr);
  // A bounds fault raised outside any run reads the channel.
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_LINE_PREV_BOUNDS = -1;
  SEGFAULT();
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR_LINE_PREV_BOUNDS, -1);
  SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
}

TEST_F(ScriptRun, FunctionsThatOnlyReturnKeepTheWalksRecords) {
  ASSERT_TRUE(
      Load("int g(int x)\n{\nreturn x + fail();\n}\nint h(int x)\n{\nreturn x * 2;\n}\n"
           "void LOOP()\n{\nemit(h(4));\nemit(g(1));\nemit(h(5));\n}\n"));
  std::string out;
  RunLoop(&out);
  // The error raised in the returned value stops the caller after it; a
  // callee entered with the error pending stops before its step.
  EXPECT_EQ(out, "LOOP[2]: Faces index error.\n");
  EXPECT_EQ(Emitted(), "8\n0\n");  // 1 + fail()'s -1
  EXPECT_EQ(prog->call_depth, -1);
  emitted.clear();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Function("h")->intExecute(nullptr, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "h[0]: Faces index error.\n");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "h");
}

TEST_F(ScriptRun, ReturnsOfPlainArithmeticLeaveARunsRecords) {
  ASSERT_TRUE(
      Load("float mad(float a, float b)\n{\nreturn a * b + 1;\n}\nint m(int x)\n{\nreturn x % 0;\n}\n"
           "int tag(string s, int x)\n{\ns[0] = 66 + x;\nreturn x * 2;\n}\n"
           "void LOOP()\n{\nint i;\nchar t[4];\nt[0] = 65;\nt[1] = 0;\n"
           "for (i=0;i<2;i++)\n{\nemit(tag(t, i) + mad(i, 2));\nemits(t);\n}\n"
           "emitf(mad(2, 3));\nemit(m(1));\nemitf(mad(1, 1));\n}\n"));
  std::string out;
  RunLoop(&out);
  // A modulo in the returned value is no plain arithmetic: its error stops the caller.
  EXPECT_EQ(out, "LOOP[8]: Division by zero.\n");
  // Each run of a call with a string argument binds it and hands it back.
  EXPECT_EQ(Emitted(), "1\nB\n5\nC\n7\n0\n");
  // Entered directly, the records name the callee as a walk of its step does;
  // the depths it counts are back where they were.
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN_CALLED = nullptr;
  SCRIPT_RUNTIME_ERROR_BOUNDS = 1;
  SCRIPT_RUNTIME_ERROR_LINE = -1;
  function_in_execution = nullptr;
  Fonction* mad = Function("mad");
  const int depth = prog->call_depth;
  mad->params[0].fval = 1.5f;
  mad->params[1].fval = 2.0f;
  EXPECT_EQ(mad->floatExecute(nullptr, nullptr), 4.0f);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN_CALLED, "mad");
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR_BOUNDS, 0);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR_LINE, mad->ops[0].line);
  EXPECT_EQ(function_in_execution, mad);
  EXPECT_EQ(static_cast<Fonction*>(prog->running), mad);
  EXPECT_EQ(prog->call_depth, depth);
  EXPECT_EQ(mad->intExecute(nullptr, nullptr), 3);  // int arithmetic: 1.5 read as 1
  // Refused as any run once it cannot run.
  mad->compile_stopped = 1;
  EXPECT_EQ(mad->floatExecute(nullptr, nullptr), 0.0f);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Function not compiled.");
  mad->compile_stopped = 0;
}

TEST_F(ScriptRun, GuardedReturnsOfPlainArithmeticLeaveARunsRecords) {
  ASSERT_TRUE(
      Load("int mx(int p, int q)\n{\nif (p > q)\n{\nreturn p;\n}\nreturn q * 2 - 1;\n}\n"
           "float half(float f, int n)\n{\nif (n == 0)\n{\nreturn f * 3;\n}\nreturn f / 2;\n}\n"
           "void LOOP()\n{\nint i;\nfor (i=0;i<3;i++)\n{\nemit(mx(i, 1) + mx(1, i));\nemitf(half(i, i));\n}\n}\n"));
  std::string out;
  RunLoop(&out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(Emitted(), "2\n0\n2\n0.5\n5\n1\n");
  EXPECT_TRUE(Function("mx")->ops[0].run_facts & SCRIPT_FACT_PLAIN_GUARD);
  EXPECT_TRUE(Function("half")->ops[0].run_facts & SCRIPT_FACT_PLAIN_GUARD);
  // Entered directly, on either side of the test, the records name the
  // callee and the return it ran; the depths are back where they were.
  Fonction* mx = Function("mx");
  const int depth = prog->call_depth;
  for (int p : {5, -5}) {
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN_CALLED = nullptr;
    SCRIPT_RUNTIME_ERROR_BOUNDS = 1;
    SCRIPT_RUNTIME_ERROR_LINE = -1;
    function_in_execution = nullptr;
    mx->params[0].ival = p;
    mx->params[1].ival = 3;
    EXPECT_EQ(mx->intExecute(nullptr, nullptr), 5);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN_CALLED, "mx");
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR_BOUNDS, 0);
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR_LINE, mx->ops[p > 3 ? 1 : mx->ops[0].jump].line);
    EXPECT_EQ(function_in_execution, mx);
    EXPECT_EQ(static_cast<Fonction*>(prog->running), mx);
    EXPECT_EQ(prog->call_depth, depth);
  }
  // With an error pending it stops before its first step, as a walk does.
  emitted.clear();
  testing::internal::CaptureStdout();
  SCRIPT_RUNTIME_ERROR = "Faces index error.";
  EXPECT_EQ(mx->intExecute(nullptr, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "mx[0]: Faces index error.\n");
  SCRIPT_RUNTIME_ERROR = nullptr;
  mx->compile_stopped = 1;
  EXPECT_EQ(mx->floatExecute(nullptr, nullptr), 0.0f);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Function not compiled.");
  mx->compile_stopped = 0;
}

TEST_F(ScriptRun, RunShortcutsBelongToTheOperationList) {
  ASSERT_TRUE(
      Load("int pick(int n)\n{\nif (n>0)\n{\nreturn 1;\n}\nreturn 2;\n}\n"
           "float mad(float a, float b)\n{\nreturn a * b + 1;\n}\n"
           "int walk(int n)\n{\nemit(n);\nreturn n + 1;\n}\n"
           "int at(int n)\n{\nint t[2];\nif (t[n]>0)\n{\nreturn 1;\n}\nreturn 2;\n}\nvoid LOOP()\n{\n}\n"));
  Fonction* pick = Function("pick");
  Fonction* mad = Function("mad");
  Fonction* walk = Function("walk");
  pick->params[0].ival = 0;
  mad->params[0].fval = 1.5f;
  mad->params[1].fval = 2.0f;
  walk->params[0].ival = 4;
  struct Case {
    Fonction* f;
    Fonction* list;  // whose operations f runs
    float value;
    const char* emitted;
  } cases[] = {
      {pick, pick, 2, ""}, {mad, mad, 4, ""}, {walk, walk, 5, "4\n"},
      // What was found for a function's first list does not hold for another.
      {mad, pick, 2, ""}, {pick, walk, 5, "4\n"}, {walk, mad, 4, ""},
  };
  for (const Case& c : cases) {
    OperationScaned* ops = c.f->ops;
    const int nops = c.f->nops;
    c.f->ops = c.list->ops;
    c.f->nops = c.list->nops;
    emitted.clear();
    EXPECT_EQ(c.f->floatExecute(nullptr, nullptr), c.value) << c.f->name << " with " << c.list->name;
    EXPECT_EQ(Emitted(), c.emitted) << c.f->name << " with " << c.list->name;
    c.f->ops = ops;
    c.f->nops = nops;
  }
  // A fault in the condition stops before the return it chose, as the walk does.
  Fonction* at = Function("at");
  at->params[0].ival = 1;
  EXPECT_EQ(at->intExecute(nullptr, nullptr), 2);
  at->params[0].ival = 5;
  testing::internal::CaptureStdout();
  EXPECT_EQ(at->intExecute(nullptr, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "at[3]: Indices are overpassing array boundary.\n");
}

TEST_F(ScriptRun, FunctionsThatCannotRunAreRefused) {
  ASSERT_TRUE(Load("int f()\n{\nemit(1);\nreturn 1;\n}\nvoid LOOP()\n{\nemit(f());\nemit(2);\n}\n"));
  Function("f")->compile_stopped = 1;
  std::string out;
  RunLoop(&out);
  EXPECT_EQ(out, "LOOP[1]: Function not compiled.\n");
  EXPECT_EQ(Emitted(), "0\n");
  // A loop nested past the stacks raises rather than overrun them.
  Fonction* loop = prog->loop;
  OperationScaned* ops = loop->ops;
  int nops = loop->nops;
  std::vector<OperationScaned> nested(18);
  OpNode one;
  one.kind = NODE_INT_LITERAL;
  one.index = 1;
  for (OperationScaned& op : nested) {
    op.kind = TYPE_WHILE;
    op.tree = &one;
    op.jump = 18;
  }
  nested[17].kind = TYPE_FINCONDITION;
  loop->ops = nested.data();
  loop->nops = 18;
  RunLoop(&out);
  EXPECT_EQ(out, "LOOP[17]: Too many nested loops.\n");
  for (OperationScaned& op : nested) op.tree = nullptr;
  loop->ops = ops;
  loop->nops = nops;
}

TEST_F(ScriptRun, OneAssignmentLoopsAndNumberRecursionKeepTheWalkRules) {
  ASSERT_TRUE(Load(
      // ints and floats only: the caller's k and y come back after each call
      "float g(int n, float x)\n{\nint k;\nfloat y;\nk = n * 10;\ny = x + 0.5;\n"
      "if (n>0)\n{\ny = y + g(n-1, x * 2);\n}\nreturn y + k;\n}\n"
      "int d(int n)\n{\nif (n>0)\n{\nreturn d(n-1)+1;\n}\nreturn 0;\n}\n"
      "void LOOP()\n{\nint i;\nint s;\nint t[4];\nemitf(g(2, 1));\nemit(d(256));\n"
      "for (i=0;i<4;i++)\n{\nt[i] = i * i;\n}\n"
      "s = 0;\nfor (i=0;i<4;i++)\n{\ns += t[i];\n}\nemit(s);\nemit(i);\n"
      // a fault in a one-assignment body stops the walk before the next operation
      "for (i=0;i<10;i++)\n{\ns = s + t[i];\n}\nemit(s);\n}\n"));
  std::string out;
  RunLoop(&out);
  EXPECT_EQ(Emitted(), "38.5\n256\n14\n3\n");
  // Reported at the last loop's end, the operation after the faulting one.
  int last_next = -1;
  for (int k = 0; k < prog->loop->nops; k++) {
    int kind = prog->loop->ops[k].kind;
    if (kind == TYPE_NEXT || kind == TYPE_NEXTFAST || kind == TYPE_NEXTFASTFIXED) last_next = k;
  }
  EXPECT_EQ(out, "LOOP[" + std::to_string(last_next) + "]: Indices are overpassing array boundary.\n");
  EXPECT_EQ(prog->loop->vars[0].ival, 4);
  EXPECT_EQ(prog->loop->vars[1].ival, 28);
  EXPECT_EQ(Function("g")->level, 0);
  EXPECT_EQ(Function("d")->level, 0);
}

std::vector<float> progress_seen;
void Progress(float x) { progress_seen.push_back(x); }

TEST_F(ScriptRun, ProgressFollowsEachOperation) {
  ASSERT_TRUE(Load("void LOOP()\n{\nint i;\ni = 1;\ni = 2;\ni = 3;\ni = 4;\n}\n"));
  progress_seen.clear();
  prog->loop->progress = reinterpret_cast<void*>(&Progress);
  RunLoop();
  ASSERT_EQ(progress_seen.size(), size_t(prog->loop->nops));
  EXPECT_FLOAT_EQ(progress_seen.front(), 1.0f / float(prog->loop->nops));
  EXPECT_FLOAT_EQ(progress_seen.back(), 1.0f);
  prog->loop->progress = nullptr;
}

}  // namespace
}  // namespace run_test

namespace run_test {
namespace {

TEST_F(ScriptRun, StructureArgumentsPointIntoTheirElement) {
  ASSERT_TRUE(
      Load("struct P\n{\nint n;\nfloat w;\n}\n"
           "void bump(struct P p, int d)\n{\np.n = p.n + d;\n}\n"
           "void deep(struct P p, int n)\n{\np.n = p.n + 1;\nif (n>0)\n{\ndeep(p, n-1);\n}\n}\n"
           "void LOOP()\n{\nstruct P ps[3];\nint i;\nps[1].n = 5;\nbump(ps[1], 2);\nemit(ps[1].n);\n"
           "i = 1;\nbump(ps[i+1], 1);\nemit(ps[2].n);\nemit(ps[1].n);\ndeep(ps[0], 3);\nemit(ps[0].n);\n"
           "bump(ps[i+2], 1);\nemit(9);\n}\n"));
  std::string out;
  RunLoop(&out);
  EXPECT_EQ(Emitted(), "7\n1\n7\n4\n");
  // An element past the array: the callee does not run, the chain stops.
  EXPECT_EQ(out,
            "bump[0]: Indices are overpassing array boundary.\n"
            "LOOP[10]: Indices are overpassing array boundary.\n");
}

TEST_F(ScriptRun, TextCallsAndVariableListCalls) {
  ASSERT_TRUE(
      Load("int sq(int x)\n{\nreturn x*x;\n}\nfloat half(float x)\n{\nreturn x/2;\n}\n"
           "int mark(string s)\n{\ns[0] = 90;\nreturn 1;\n}\n"
           "void LOOP()\n{\nchar t[4];\nt[0] = 65;\nemit(countargs(7, 2.5, \"x\")*2);\nemit(sq(3));\n"
           "countargs(sq(2), 1.5);\n}\n"));
  RunLoop();
  // A variable-list built-in inside an expression runs once.
  EXPECT_EQ(Emitted(), "14\n9\n");
  // As a statement its arguments are bound on the first run, then kept; they
  // go into records of the call, the callee's own left as declared.
  EXPECT_EQ(calls_of_count, 2);
  EXPECT_EQ(count_args_first, 4);
  EXPECT_FLOAT_EQ(count_args_second, 1.5f);
  Fonction* countargs = Function("countargs");
  EXPECT_EQ(countargs->params[0].ival, 0);
  count_args_first = 0;
  RunLoop();
  EXPECT_EQ(calls_of_count, 4);
  EXPECT_EQ(count_args_first, 4);
  // The text evaluators reach script functions once a run has installed the
  // hooks: arguments by the text form, strings copied back.
  Fonction* loop = prog->loop;
  loop->ResetTabStrings();
  std::string code = loop->RecursCompileSymbolicExpression("sq(3)+1");
  EXPECT_EQ(loop->IntEvalueSymbolicExpression(code.c_str()), 10);
  loop->ResetTabStrings();
  code = loop->RecursCompileSymbolicExpression("half(5)*2");
  EXPECT_FLOAT_EQ(loop->FloatEvalueSymbolicExpression(code.c_str()), 5.0f);
  loop->ResetTabStrings();
  code = loop->RecursCompileSymbolicExpression("mark(t)");
  loop->vars[0].text[0] = 'A';
  EXPECT_EQ(loop->IntEvalueSymbolicExpression(code.c_str()), 1);
  EXPECT_EQ(loop->vars[0].text[0], 'Z');
  EXPECT_EQ(Function("mark")->params[0].text, nullptr);
  loop->ResetTabStrings();
}

TEST_F(ScriptRun, ClassCellsTravelWithTheBlock) {
  const TranslationClass slots[] = {{1, 0, "health"}, {2, 0, "speed"}, {-1, 0, nullptr}};
  ASSERT_TRUE(
      Load("void hit()\n{\nhealth = health + 10;\n}\n"
           "void LOOP()\n{\nhealth = health + 1;\nspeed = speed + 0.5;\nhit();\nemit(health);\n}\n",
           slots));
  int32_t block[2] = {41, 0};
  float one = 1.0f;
  memcpy(&block[1], &one, 4);
  testing::internal::CaptureStdout();
  prog->loop->intExecute(block, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Emitted(), "52\n");
  EXPECT_EQ(block[0], 52);
  float speed;
  memcpy(&speed, &block[1], 4);
  EXPECT_FLOAT_EQ(speed, 1.5f);
}

}  // namespace
}  // namespace run_test

namespace run_test {
namespace {

TEST_F(ScriptRun, EndlessMutualRecursionStopsCleanly) {
  ASSERT_TRUE(
      Load("int pa(int n)\n{\nreturn pb(n+1);\n}\nint pb(int n)\n{\nreturn pa(n+1);\n}\n"
           "void LOOP()\n{\nemit(pa(0));\nemit(1);\n}\n"));
  std::string out;
  RunLoop(&out);
  EXPECT_EQ(Emitted(), "0\n");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Recursion too deep.");
  // Each run ends on its return, so only LOOP has a next operation to stop at.
  EXPECT_EQ(out, "LOOP[1]: Recursion too deep.\n");
}

}  // namespace
}  // namespace run_test

namespace run_test {
namespace {

TEST_F(ScriptRun, VectorInitWritesThreeFloats) {
  ASSERT_TRUE(Load("struct Q\n{\nint n;\nvector v;\n}\nvoid LOOP()\n{\nvector p;\nstruct Q q[2];\n}\n"));
  Fonction* loop = prog->loop;
  int qs = loop->vars[1].struct_type;
  ASSERT_GE(qs, 0);
  const UDStructure& st = prog->structs[qs];
  int header = -1;
  for (int k = 0; k < st.nfields; k++)
    if (st.names[k] && strcmp(st.names[k], "v") == 0) header = k;
  ASSERT_GE(header, 0);
  // Init(1, 2.5, -3) on p, on q[1].v, then on q[2].v (past the array).
  std::vector<OpNode*> literals;
  auto chain = [&](float a, float b, float c) {
    OpNode* head = nullptr;
    OpNode** at = &head;
    for (float v : {a, b, c}) {
      OpNode* arg = new OpNode();
      arg->right = new OpNode();
      arg->right->kind = NODE_FLOAT_LITERAL;
      arg->right->floatValue = v;
      *at = arg;
      at = &arg->sub;
    }
    literals.push_back(head);
    return head;
  };
  std::string whole = std::string("V") + char(128);
  std::string member = std::string("V") + char(129) + ":(1)~" + char(128 + header);
  std::string past = std::string("V") + char(129) + ":(2)~" + char(128 + header);
  std::vector<OperationScaned> ops(3);
  const std::string* texts[3] = {&whole, &member, &past};
  for (int k = 0; k < 3; k++) {
    ops[k].kind = TYPE_VECINIT;
    ops[k].op2 = const_cast<char*>(texts[k]->c_str());
    ops[k].tree = chain(1, 2.5f, float(-3 - k));
  }
  OperationScaned* saved = loop->ops;
  int saved_n = loop->nops;
  loop->ops = ops.data();
  loop->nops = 3;
  std::string out;
  RunLoop(&out);
  loop->ops = saved;
  loop->nops = saved_n;
  for (OpNode* t : literals) FreeOpNode(t);
  EXPECT_EQ(out, "");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Indices are overpassing array boundary.");
  const float* p = loop->vars[0].fdata;
  EXPECT_FLOAT_EQ(p[0], 1);
  EXPECT_FLOAT_EQ(p[1], 2.5f);
  EXPECT_FLOAT_EQ(p[2], -3);
  const float* q = loop->vars[1].fdata + st.size / 4;
  EXPECT_FLOAT_EQ(q[st.offsets[header + 1]], 1);
  EXPECT_FLOAT_EQ(q[st.offsets[header + 2]], 2.5f);
  EXPECT_FLOAT_EQ(q[st.offsets[header + 3]], -4);
}

}  // namespace
}  // namespace run_test

namespace run_test {
namespace {

TEST_F(ScriptRun, ATextMadeByTheCalleeGoesToTheCaller) {
  ASSERT_TRUE(
      Load("void make(string s)\n{\ns = malloc(8);\ns[0] = 66;\ns[1] = 0;\n}\n"
           "void LOOP()\n{\nstring t;\nmake(t);\nemits(t);\nemit(t[0]);\n}\n"));
  std::string out;
  RunLoop(&out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(Emitted(), "B\n66\n");
  EXPECT_EQ(Function("make")->params[0].text, nullptr);
}

}  // namespace
}  // namespace run_test

namespace run_test {
namespace {

TEST_F(ScriptRun, RunsCountTheirDepthBelowTheMainFunctions) {
  ASSERT_TRUE(
      Load("void inner()\n{\nint t[2];\ndepth();\nt[2] = 1;\nemit(9);\n}\n"
           "void outer()\n{\ndepth();\ninner();\nemit(8);\n}\n"
           "void LOOP()\n{\ndepth();\nouter();\nemit(7);\n}\n"));
  std::string out;
  RunLoop(&out);
  EXPECT_EQ(Emitted(), "depth 0\ndepth 1\ndepth 2\n");
  EXPECT_EQ(out,
            "inner[2]: Indices are overpassing array boundary.\n"
            "outer[2]: Indices are overpassing array boundary.\n"
            "LOOP[2]: Indices are overpassing array boundary.\n");
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR_BOUNDS, 1);
}

// The scene runs script functions (its before and after functions, the clones'
// shader functions) through the hook a compile installs.
TEST_F(ScriptRun, TheSceneRunsFunctionsThroughItsHook) {
  ASSERT_TRUE(Load("void hello()\n{\nemit(7);\n}\nvoid LOOP()\n{\n}\n"));
  ASSERT_NE(SceneRunFunctionHook, nullptr);
  SceneRunFunction(Function("hello"));
  SceneRunFunction(nullptr);
  EXPECT_EQ(Emitted(), "7\n");
}

// The records keep naming the function of the last run for its report; once
// its program is freed they name none, so a refusal made afterwards (its
// message names the running function) reads nothing freed.
TEST_F(ScriptRun, AFreedProgramLeavesNoFunctionInExecution) {
  ASSERT_TRUE(Load("int twice(int v)\n{\nreturn v * 2;\n}\nvoid LOOP()\n{\nemit(twice(3));\n}\n"));
  RunLoop();
  EXPECT_NE(function_in_execution, nullptr);
  prog.reset();
  EXPECT_EQ(function_in_execution, nullptr);
}

}  // namespace
}  // namespace run_test
