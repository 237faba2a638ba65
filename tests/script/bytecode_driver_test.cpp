// Byte-code mode of whole programs: how assignments, conditions and calls are
// grouped into blocks, and the same programs run by tree walk and by byte
// code giving the same emitted values, globals and run-time errors.
#include <fstream>
#include <sstream>

#include "script/bytecode.h"
#include "tests/script/native_forms.h"
#include "tests/script/program_generator.h"
#include "tests/script/run_fixture.h"

namespace run_test {
namespace {

class ByteCodeDriver : public ScriptModes {
 protected:
  // Kinds of LOOP's operations from the first assignment on, e.g. "16 24 24".
  std::string Kinds() {
    std::string s;
    Fonction* f = prog->loop;
    for (int k = 0; k < f->nops; k++) s += (k ? " " : "") + std::to_string(f->ops[k].kind);
    return s;
  }
};

const char kGlobals[] = "float a;\nfloat b = 1.5;\nfloat c = 2;\nfloat d;\nfloat e;\nint i;\nint t[4];\n";

TEST_F(ByteCodeDriver, ConsecutiveAssignmentsShareTheFirstOnesBlock) {
  ASSERT_TRUE(LoadIn(std::string(kGlobals) + "void LOOP()\n{\na = b + c;\nd = a * 2;\ne = d - 1;\n}\n",
                     SCRIPT_COMPILE_BYTECODE));
  Fonction* f = prog->loop;
  ASSERT_EQ(f->nops, 3);
  EXPECT_EQ(Kinds(), "16 24 24");
  EXPECT_EQ(f->ops[0].jump, 3);
  ASSERT_NE(f->ops[0].bytecode, nullptr);
  EXPECT_GE(f->ops[0].bytecode->code_count, 3);
  EXPECT_EQ(f->ops[1].bytecode, nullptr);
  EXPECT_EQ(f->ops[2].bytecode, nullptr);
  RunLoop();
  EXPECT_FLOAT_EQ(prog->globals[0].fval, 3.5f);
  EXPECT_FLOAT_EQ(prog->globals[3].fval, 7.0f);
  EXPECT_FLOAT_EQ(prog->globals[4].fval, 6.0f);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

TEST_F(ByteCodeDriver, GroupsEndAtControlFlowCompoundStoresAndJoinlessOperations) {
  struct Case {
    const char* body;
    const char* kinds;
  };
  const Case cases[] = {
      // An if splits groups; the condition compares computed sides in code.
      {"a = b + c;\nif (a + 1 > b)\n{\nd = a * 2;\n}\ne = d - 1;\n", "16 25 16 5 16"},
      // A compound store to a simple variable keeps its executor and block.
      {"a = b + c;\nd += b;\ne = d - 1;\n", "16 1 16"},
      // Element stores join like plain assignments, with their index code.
      {"t[i + 1] = 5;\nt[i] = b * 2;\na = b;\n", "16 24 24"},
      // A remainder can raise an error without stopping a block: it ends it.
      {"a = b + c;\ni = i % 3;\nd = b;\n", "16 24 16"},
      // A built-in call statement joins as the group's last member.
      {"a = b + c;\nemit(i + 1);\nd = b;\n", "16 24 16"},
      // && and || keep the tree walk, which stops at the side that decides.
      {"if (i < 4 && t[i] > 0)\n{\na = 1;\n}\n", "2 16 5"},
      // Two ints, one computed, divided in float would not give 999999.
      {"a = 7 / (i - i);\nd = b;\n", "1 16"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadIn(std::string(kGlobals) + "void LOOP()\n{\n" + c.body + "}\n", SCRIPT_COMPILE_BYTECODE))
        << c.body;
    EXPECT_EQ(Kinds(), c.kinds) << c.body;
  }
  // The compound store: its block computes the value, the executor adds it.
  ASSERT_TRUE(LoadIn(std::string(kGlobals) + "void LOOP()\n{\nd += b;\n}\n", SCRIPT_COMPILE_BYTECODE));
  ASSERT_NE(prog->loop->ops[0].bytecode, nullptr);
  EXPECT_EQ(prog->loop->ops[0].exec_index, 4 + 17);
  // Calls: a script function's argument binding in code, one without
  // arguments bound by nothing; built-in statements each end their group.
  ASSERT_TRUE(LoadIn(std::string(kGlobals) + "int sq(int x)\n{\nreturn x;\n}\nint none()\n{\nreturn 1;\n}\n"
                     "void LOOP()\n{\nsq(i * 2);\nnone();\nemit(1);\nemit(2);\n}\n",
                     SCRIPT_COMPILE_BYTECODE));
  EXPECT_EQ(Kinds(), "27 28 16 16");
  ASSERT_TRUE(LoadIn(std::string(kGlobals) + "void LOOP()\n{\nd -= b;\n}\n", SCRIPT_COMPILE_BYTECODE));
  EXPECT_EQ(prog->loop->ops[0].exec_index, 7 + 17);
  // Tree mode makes no blocks.
  ASSERT_TRUE(LoadIn(std::string(kGlobals) + "void LOOP()\n{\na = b + c;\nd = a * 2;\n}\n", SCRIPT_COMPILE_TREE));
  EXPECT_EQ(Kinds(), "1 1");
  EXPECT_EQ(prog->loop->ops[0].bytecode, nullptr);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// One program per row; each runs OPEN and LOOP twice in both modes.
TEST_F(ByteCodeDriver, TreeWalkAndByteCodeAgree) {
  const char* const rows[] = {
      // Grouping and signs.
      "int r;\nfloat x;\nvoid LOOP()\n{\nint a = 7;\nint b = 2;\nfloat f = 1.5;\n"
      "r = a - b + 3 - a;\nx = f * -2 + a / b * 3;\nemitf(x);\nr = r + a * -b;\nemit(r);\nx = 0 - f - f;\nemitf(x);\n}\n",
      // Int and float mixes, truncation, float ==.
      "int r;\nfloat x;\nint t[4];\nvoid LOOP()\n{\nfloat f = 2.7;\nfloat g = 2.1;\nint k = 3;\n"
      "r = f * k;\nx = k / 2;\nt[f * 1.2] = k * 2.5;\nt[k - f] += f;\nr = r + t[3] * f;\n"
      "if (f == g)\n{\nemit(1);\n}\nif (f * 2 == g + 3.3)\n{\nemit(2);\n}\nemit(r);\nemitf(x);\n}\n",
      // Division by zero and INT_MIN / -1.
      "int r;\nint q;\nfloat x;\nvoid LOOP()\n{\nint z = 0;\nint m = 0 - 2147483647 - 1;\nint n = 0 - 1;\n"
      "r = 17 / z;\nx = (r + 1) / (z + z);\nq = m / n;\nemit(r);\nemitf(x);\nemit(q);\nemit(m % n);\nx = 1.5 / z;\n"
      "emitf(x);\n}\n",
      // Int targets added to in float and truncated: around 2^24, past the
      // int range, fractions and NaN; remainders of ints that float rounds.
      "int a;\nint b;\nint c;\nint d;\nint e;\nint g;\nint m;\nvoid LOOP()\n{\nfloat h = 0.5;\nfloat z = 0;\n"
      "int k = 16777215;\nint big = 16777219;\na = k;\na += 1;\na += 1;\nb = 0 - k;\nb -= 1;\nb -= 1;\nc = 5;\n"
      "c += h;\nc -= h;\nc -= h;\nd = 2147483647;\nd += 1;\ne = 3;\ne += 0 / z;\ng = 0 - 3;\ng += 2.9;\n"
      "m = big % 7;\nm += big % 10;\nemit(m);\n}\n",
      // Int sums past 2^24 in float, added from the left as the walk adds
      // them whatever the grouping: three or more terms, the big term first
      // or last, parentheses on the right, negative values near -2^24.
      "int r;\nint s;\nint q;\nint u;\nint w;\nint z;\nvoid LOOP()\n{\nint a = 16777215;\nint b = 1;\nint m = 0 - 1;\n"
      "int c = 0 - 16777215;\nint k = 16777216;\nr = a + b + b + b;\ns = b + b + b + a;\nq = (a + b) + (b + b);\n"
      "u = a + (b + (b + b));\nw = c + m + m + m;\nz = m + m + c + m;\nemit(r);\nemit(s);\nr = k + b - b + b;\n"
      "s = c - b - b - b + a;\nq = k + b + b - b;\nu = b + k + b + b;\nw = c - b + m + m;\nemit(a + b + b + b);\n"
      "z = k + k + b + b;\n}\n",
      // The same into float targets, elements, with floats and remainders.
      "float x;\nfloat y;\nint r;\nint s;\nint t[4];\nvoid LOOP()\n{\nint a = 16777216;\nint b = 1;\nfloat f = 1;\n"
      "float h = 0.5;\nx = a + b + b;\ny = b + b + a;\nemitf(x);\nemitf(y);\nr = a + f + b;\ns = f + b + a;\n"
      "emit(r);\nemit(s);\nr = a + h + h + b;\ns = b + a % 7 + b + a;\nemit(r);\nemit(s);\nt[0] = a;\nt[1] = b;\n"
      "t[2] = b;\nr = t[0] + t[1] + t[2];\ns = t[1] + t[2] + t[0];\nt[3] = t[0] + t[1] + t[2];\nemit(r);\nemit(s);\n"
      "x = t[1] + t[2] + t[0];\nemitf(x);\n}\n",
      // Running totals crossing 2^24: a remainder and an int added, and +=
      // and -= of sums.
      "int total;\nint r;\nint s;\nvoid LOOP()\n{\nint i;\nint k = 1;\nint b = 1;\ntotal = 16777200;\nr = 16777210;\n"
      "s = 0 - 16777210;\nfor (i=0;i<40;i++)\n{\ntotal = total + i % 7 + k;\nr += b + b + k;\ns -= k + b + i % 3;\n"
      "emit(total);\n}\nemit(total);\nemit(r);\nemit(s);\nr = 16777215;\nr += 16777216 + b + b;\nemit(r);\n}\n",
      // Conditions, arguments, indexes and fields of such sums.
      "struct Pair\n{\nint n;\nfloat w;\n}\nstruct Pair p[2];\nint r;\nint s;\nint t[4];\n"
      "int id(int v)\n{\nreturn v;\n}\nfloat fid(float v)\n{\nreturn v;\n}\n"
      "int down(int v, int n)\n{\nif (n > 0)\n{\nreturn down(v + 1 + 1, n - 1);\n}\nreturn v;\n}\n"
      "void LOOP()\n{\nint a = 16777216;\nint b = 1;\nint i = 1;\nif (a + b + b > a + 1)\n{\nr = r + 1;\n}\n"
      "if (b + b + a > a + 1)\n{\nr = r + 10;\n}\nif (a + b + b == b + b + a)\n{\nr = r + 100;\n}\n"
      "s = id(a + b + b);\nemit(s);\ns = id(b + b + a);\nemit(s);\nemitf(fid(a + b + b) - a);\n"
      "s = down(a, 3);\nemit(s);\nt[a + b + b - a] = 5;\nt[b + b + a - a + 1] = a + b + b;\n"
      "p[i].n = a + b + b;\np[0].n = b + b + a;\np[i].n += a + b + b;\nemit(p[i].n);\n}\n",
      // The remainder by zero: the error stops the walk after its operation.
      "int r;\nint s;\nvoid LOOP()\n{\nint z = 0;\nr = 5;\nr = 7 % z;\ns = s + 1;\n}\n",
      // Fast loops of one int `+=` from a block: the counter or the bound as
      // the target, reads, a built-in in the block; then the remainder by zero
      // and a faulting read stopping such a loop part way.
      "int r;\nint n;\nint t[6];\nvoid LOOP()\n{\nint i;\nn = 10;\nfor (i=0;i<20;i++)\n{\ni += i % 3;\n}\nemit(i);\n"
      "for (i=0;i<n;i++)\n{\nn += i % 2;\n}\nemit(n);\nfor (i=0;i<6;i++)\n{\nt[i] = i * 5;\n}\n"
      "for (i=1;i<6;i+=2)\n{\nr += t[i] * 3 + t[i - 1] % 4;\n}\nemit(r);\nfor (i=0;i<7;i++)\n{\nr += count() % 5;\n}\n"
      "emit(r);\n}\n",
      "int r;\nint s;\nvoid LOOP()\n{\nint i;\nint z = 3;\nfor (i=0;i<9;i++)\n{\nr += 12 % (z - i);\n}\ns = i;\n}\n",
      "int r;\nint s;\nint t[4];\nvoid LOOP()\n{\nint i;\nt[3] = 2;\nfor (i=0;i<9;i++)\n{\nr += t[i] + 1;\n}\n"
      "s = i;\n}\n",
      // The same for one-operation groups: a faulting store, a faulting read
      // and the remainder by zero part way.
      "int r;\nint s;\nint t[4];\nvoid LOOP()\n{\nint i;\nfor (i=0;i<9;i++)\n{\nt[i] = i * 5 + r;\n}\ns = i;\n}\n",
      "int r;\nint s;\nint t[4];\nvoid LOOP()\n{\nint i;\nt[2] = 7;\nfor (i=0;i<9;i++)\n{\nr = r + t[i] + 1;\n}\n"
      "s = i;\n}\n",
      "int r;\nint s;\nvoid LOOP()\n{\nint i;\nint z = 4;\nfor (i=0;i<9;i++)\n{\nr = r + 12 % (z - i);\n}\ns = i;\n}\n",
      // Every loop form, with breaks in each nesting.
      "int n;\nfloat acc;\nvoid LOOP()\n{\nint i;\nint j;\nint lim = 5;\nfloat f = 0;\nn = 0;\n"
      "for (i=0;i<lim;i++)\n{\nn = n + i * 2;\n}\nfor (i=2;i<8;i+=3)\n{\nn = n + i;\n}\n"
      "for (i=10;i>0;i--)\n{\nacc = acc + i * 0.5;\nif (i < 4)\n{\nbreak;\n}\n}\n"
      "j = 0;\nwhile (j < lim)\n{\nj = j + 1;\nswitch (j)\n{\ncase 2:\nn = n + 100;\nbreak;\ncase 4:\nbreak;\n}\n}\n"
      "while (f < 3.5)\n{\nf = f + 0.75;\nfor (i=0;i<9;i++)\n{\nif (i * f > 4)\n{\nbreak;\n}\nn = n + 1;\n}\n}\n"
      "emit(n);\nemitf(acc);\nemitf(f);\n}\n",
      // Structure arrays and field stores, indexed reads.
      "struct Pair\n{\nint n;\nfloat w;\n}\nstruct Pair p[3];\nint r;\nvoid LOOP()\n{\nint i;\n"
      "for (i=0;i<3;i++)\n{\np[i].n = i * 3 + 1;\np[i].w = p[i].n * 0.5;\n}\np[1].n += 4;\np[2].w -= p[0].w;\n"
      "r = p[2].n + p[1].n * p[2].w;\nemit(r);\n}\n",
      // Built-ins in expressions and statements, joined.
      "float x;\nint r;\nvoid LOOP()\n{\nint k = 2;\nx = frac29(k) + 1;\nemitf(x);\nemit(k * 3);\nr = count() + count();\n"
      "emit(r);\nemitf(frac29(0 - k) * 2);\n}\n",
      // A failing built-in in a group: the next operation does not run.
      "int r;\nint s;\nvoid LOOP()\n{\nr = r + 1;\nfail();\ns = s + 1;\n}\n",
      // Bounds faults on stores and reads.
      "int t[4];\nint r;\nvoid LOOP()\n{\nint i = 3;\nt[i] = 9;\nr = t[i];\ni = i + 1;\nt[i] = 5;\nr = 77;\n}\n",
      // A faulting read gives 0 and the assignment completes, in a group,
      // alone, and in a condition.
      "int t[4];\nint r;\nfloat x;\nvoid LOOP()\n{\nint i = 4;\nx = 2;\nr = t[i] + 1;\nx = 3;\n}\n",
      "int t[4];\nint r;\nvoid LOOP()\n{\nint i = 5;\nr += t[i] + 1;\n}\n",
      "int t[4];\nint r;\nvoid LOOP()\n{\nint i = 5;\nif (t[i] + 1 < r)\n{\nr = 1;\n}\nr = 2;\n}\n",
      "int t[4];\nint r;\nvoid LOOP()\n{\nint i = 4;\nif (i < 4 && t[i] > 0)\n{\nr = 1;\n}\nif (i >= 4 || t[i] > 0)\n{\n"
      "r = r + 2;\n}\n}\n",
      // Intrinsics in expressions, conditions and statements; a string
      // parameter written by a script function.
      "char s[32];\nchar t[32];\nint r;\nfloat x;\nvoid put(char* d, int n)\n{\nsprintf(d, \"n=%d\", n);\n}\n"
      "void LOOP()\n{\nint k = 3;\nstrcpy(s, \"abc\");\nr = strlen(s) * k + strchar(s, 99);\nx = strlen(s) / 2.0 + 1;\n"
      "put(t, r);\nemits(t);\nif (strcmp(t, \"n=11\") == 0 && strmatch(s, \"bc\") == 1)\n{\nemit(r);\n}\n"
      "sprintf(s, \"%d|%.2f|%s\", r, x, t);\nemits(s);\nstrconcat(s, t, 2);\nemit(strlen(s) + k);\n}\n",
      // A write past a string's end stops the walk in both.
      "char s[4];\nint r;\nvoid LOOP()\n{\nr = strlen(\"ab\");\nstrcpy(s, \"abcdef\");\nr = 9;\n}\n",
      // Vector and matrix assignments: v / 2 * 3 is (v / 2) * 3, m1 * m2 * v
      // is m1 * (m2 * v); pixels, dot and cross products.
      "vector a;\nvector b;\nvector v;\nmatrix m1;\nmatrix m2;\npixel p;\nfloat f;\nvoid LOOP()\n{\na.Init(1,2,3);\n"
      "b.Init(0.5,-1,2);\nv = a + b * 2.0;\nm1.RotationDegrees(10,20,30);\nm2.Translation(1,2,3);\nv = m1 * m2 * v;\n"
      "v = v / 2 * 3;\nm1 = m1 * m2;\np = p + v;\nf = v | a;\nemitf(f);\nv = v ^ a - b;\nemitf(v.z);\n}\n",
      // Structure arrays with embedded vectors and matrices, field stores, and
      // a store past the array's end.
      "struct Body\n{\nvector pos;\nvector vel;\nmatrix place;\nint id;\n}\nstruct Body bs[3];\nvoid LOOP()\n{\nint i;\n"
      "for (i=0;i<3;i++)\n{\nbs[i].id = i;\nbs[i].vel.Init(i,1,0);\nbs[i].place.Translation(i,0,1);\n"
      "bs[i].pos = bs[i].pos + bs[i].vel * 0.5;\nbs[i].pos = bs[i].place * bs[i].pos;\n}\n"
      "bs[2].vel = bs[0].pos ^ bs[1].pos;\nemitf(bs[2].vel | bs[2].vel);\ni = 3;\nbs[i].pos = bs[0].pos;\nemit(i);\n}\n",
      // Initialiser elements whose only operators are minus signs, global
      // and local, int and float.
      "int t[3] = {10-2-3, 7-2, -1-2};\nfloat u[3] = {1-0.5, -2.5, -1-0.25};\nint r;\nvoid LOOP()\n{\n"
      "int k[3] = {9-3-1, -4, 2-5};\nfloat w[2] = {0.5-2, -0.5};\nr = k[0] + k[2] * 10;\nemitf(w[0] + w[1]);\n}\n",
      // Recursion with structure locals and a structure parameter.
      "vector acc;\nint walk(int n, vector d)\n{\nvector here;\nmatrix t;\nt.Scaling(n,n,n);\nhere = d * t;\n"
      "if (n > 0)\n{\nwalk(n - 1, d);\n}\nacc = acc + here;\nd = d + 1;\nreturn 0;\n}\n"
      "void LOOP()\n{\nvector d;\nd.Init(1,2,3);\nwalk(3, d);\nemitf(acc.y);\nemitf(d.x);\n}\n",
  };
  for (const char* text : rows) {
    std::string tree = RunIn(text, SCRIPT_COMPILE_TREE);
    std::string code = RunIn(text, SCRIPT_COMPILE_BYTECODE);
    EXPECT_EQ(code, tree) << text;
    EXPECT_TRUE(NativeAgrees(RunIn(text, SCRIPT_COMPILE_NATIVE), tree)) << text;
  }
  // Int and float conditions, byte stores, += and -= into elements and the
  // parabola sines, whose native forms give the walk's values exactly.
  for (const NativeFormRow& row : kNativeFormRows) {
    std::string tree = RunIn(row.text, SCRIPT_COMPILE_TREE);
    EXPECT_EQ(RunIn(row.text, SCRIPT_COMPILE_BYTECODE), tree) << row.text;
    EXPECT_EQ(RunIn(row.text, SCRIPT_COMPILE_NATIVE), tree) << row.text;
  }
  // The whole programs of the tree-walk suite.
  for (const char* name : {"fib", "loops", "switch", "recursion", "strings"}) {
    std::string text = ReadFile(std::string(VELMORA_FIXTURES) + "/scripts/" + name + ".script");
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_EQ(RunIn(text, SCRIPT_COMPILE_BYTECODE), RunIn(text, SCRIPT_COMPILE_TREE)) << name;
  }
}

// An initialiser element holding only minus signs is an expression, global or
// local: it does not stop at its first inner minus. A local scalar likewise.
TEST_F(ByteCodeDriver, InitialiserElementsOfMinusSignsAreEvaluatedInEveryMode) {
  const char text[] =
      "int t[3] = {10-2-3, 7-2, -1-2};\nfloat u[3] = {1-0.5, -2.5, -1-0.25};\nvoid LOOP()\n{\n"
      "int k[3] = {9-3-1, -4, 2-5};\nfloat w[2] = {0.5-2, -0.5};\nint m = 10-2;\nfloat h = -1-0.5;\n"
      "emit(t[0]);\nemit(t[1]);\nemit(t[2]);\nemitf(u[0]);\nemitf(u[1]);\nemitf(u[2]);\n"
      "emit(k[0]);\nemit(k[1]);\nemit(k[2]);\nemitf(w[0]);\nemitf(w[1]);\nemit(m);\nemitf(h);\n}\n";
  const std::string once = "5\n5\n-3\n~0.5\n~-2.5\n~-1.25\n5\n-4\n-3\n~-1.5\n~-0.5\n8\n~-1.5\n";
  for (int mode : {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE, SCRIPT_COMPILE_NATIVE}) {
    RunIn(text, mode);
    EXPECT_EQ(Emitted(), once + once) << "mode " << mode;
  }
}

// Generated programs over fixed seeds, twenty units to a program.
TEST_F(ByteCodeDriver, GeneratedProgramsAgree) {
  const int kUnits = 20;
  for (int first = 1; first <= 300; first += kUnits) {
    std::string text = script_gen::Generator::Globals(), loop = "void LOOP()\n{\n";
    for (int seed = first; seed < first + kUnits; seed++) {
      script_gen::Source source(nullptr, 0, uint64_t(seed));
      std::string prefix = "u" + std::to_string(seed) + "_";
      text += script_gen::Generator(source, seed % 4 == 0).Unit(prefix);
      loop += prefix + "main();\n";
    }
    text += loop + "}\n";
    std::string tree = RunIn(text, SCRIPT_COMPILE_TREE);
    std::string code = RunIn(text, SCRIPT_COMPILE_BYTECODE);
    ASSERT_EQ(code, tree) << "seeds from " << first;
    int groups = 0, merged = 0, conditions = 0;
    for (Fonction* f = prog->functions; f; f = f->next)
      for (int k = 0; k < f->nops; k++) {
        groups += f->ops[k].kind == TYPE_OPGENERATED;
        merged += f->ops[k].kind == TYPE_MERGED;
        conditions += f->ops[k].kind == TYPE_CONDITIONCODE;
      }
    EXPECT_GT(groups, 20);
    EXPECT_GT(merged, 5);
    EXPECT_GT(conditions, 2);
  }
}

}  // namespace
}  // namespace run_test
