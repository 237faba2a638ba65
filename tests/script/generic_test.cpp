// Structure values of scripts: the operators on vectors, matrices, pixels
// and floats against numpy (make_script_generic.py), the trees of structure
// expressions and their kinds, structure assignments in whole programs with
// their compile and run-time faults, and the object methods.
#include <math.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "scene/qel.h"
#include "script/generic.h"
#include "tests/script/run_fixture.h"

namespace run_test {
namespace {

std::vector<std::string> Lines(const std::string& name) {
  std::ifstream f(std::string(VELMORA_FIXTURES) + "/script_generic/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<float> Floats(std::istringstream& in) {
  std::vector<float> out;
  for (std::string word; in >> word && word != ";";) out.push_back(std::stof(word));
  return out;
}

::testing::AssertionResult Near(const float* got, const std::vector<float>& want) {
  for (size_t i = 0; i < want.size(); i++) {
    float tolerance = 1e-5f * fmaxf(1.0f, fabsf(want[i]));
    if (!(fabsf(got[i] - want[i]) <= tolerance))
      return ::testing::AssertionFailure() << "float " << i << ": " << got[i] << " instead of " << want[i];
  }
  return ::testing::AssertionSuccess();
}

int KindOf(const std::string& k) {
  return k == "v" ? SC_VECTOR : k == "m" ? SC_MATRIX : k == "p" ? SC_PIXEL : SC_FLOAT;
}

ScGeneric Value(const std::string& kind, std::vector<float>& floats) {
  int k = KindOf(kind);
  return k == SC_FLOAT ? ScGeneric::Float(floats[0]) : ScGeneric::Of(k, floats.data());
}

TEST(GenericValues, OperatorsMatchNumpy) {
  std::vector<std::string> lines = Lines("operators.txt");
  ASSERT_GT(lines.size(), 60u);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string op, ka, kb, kr;
    in >> op >> ka;
    std::vector<float> a = Floats(in);
    in >> kb;
    std::vector<float> b = Floats(in);
    in >> kr;
    std::vector<float> want = Floats(in);
    pos_temp_sc_generic = 0;
    ScGeneric x = Value(ka, a), y = Value(kb, b), r;
    if (op == "*") r = x * y;
    else if (op == "/") r = x / y;
    else if (op == "+") r = x + y;
    else if (op == "-") r = x - y;
    else if (op == ".") r = ScGenericDot(x, y);
    else r = ScGenericCross(x, y);
    ASSERT_EQ(r.kind, KindOf(kr)) << line;
    EXPECT_TRUE(Near(r.kind == SC_FLOAT ? &r.scalar : r.data, want)) << line;
    // A result takes exactly its own floats from the pool.
    EXPECT_EQ(pos_temp_sc_generic, ScGenericFloats(r.kind)) << line;
  }
  pos_temp_sc_generic = 0;
}

TEST(GenericValues, PoolUseAndPairsWithoutAResult) {
  float v[3] = {1, 2, 3}, m[16] = {}, p[2] = {4, 5}, zero3[3] = {0, 0, 0};
  for (int i = 0; i < 4; i++) m[5 * i] = 1;
  ScGeneric V = ScGeneric::Of(SC_VECTOR, v), M = ScGeneric::Of(SC_MATRIX, m), P = ScGeneric::Of(SC_PIXEL, p);
  ScGeneric one = ScGeneric::Float(1);
  // Two matrix products take 32 floats; after a reset the same floats serve.
  pos_temp_sc_generic = 0;
  ScGeneric first = M * M;
  M * M;
  EXPECT_EQ(pos_temp_sc_generic, 32);
  pos_temp_sc_generic = 0;
  EXPECT_EQ((M * M).data, first.data);
  // The cross product of two pixels is the zero vector in 3 floats; the dot
  // product of a vector and a pixel is 0 and takes none.
  pos_temp_sc_generic = 0;
  ScGeneric c = ScGenericCross(P, P);
  EXPECT_EQ(c.kind, SC_VECTOR);
  EXPECT_TRUE(Near(c.data, {0, 0, 0}));
  EXPECT_EQ(ScGenericDot(V, P).scalar, 0.0f);
  EXPECT_EQ(pos_temp_sc_generic, 3);
  // Pairs the operators do not define give the float 0 and take nothing.
  pos_temp_sc_generic = 0;
  for (ScGeneric r : {one + V, one - P, M + M, M - V, M * one, one * M, P * V, V * P, M / M, V / M, M / one})
    EXPECT_TRUE(r.kind == SC_FLOAT && r.scalar == 0.0f);
  EXPECT_EQ(pos_temp_sc_generic, 0);
  // The pairs with a result are those the kind pass accepts.
  ScGeneric of[4] = {V, M, one, P};
  for (char op : {'*', '/', '+', '-'})
    for (int a = 0; a < 4; a++)
      for (int b = 0; b < 4; b++) {
        pos_temp_sc_generic = 0;
        ScGeneric x = of[a], y = of[b];
        ScGeneric r = op == '*' ? x * y : op == '/' ? x / y : op == '+' ? x + y : x - y;
        bool has_result = r.kind != SC_FLOAT || (a == SC_FLOAT && b == SC_FLOAT);
        EXPECT_EQ(ScGenericDefined(op, a, b), has_result) << op << " " << a << " " << b;
      }
  pos_temp_sc_generic = 0;
  // A vector divided by 0: infinite reciprocal, NaN for a zero component.
  ScGeneric z = ScGeneric::Of(SC_VECTOR, zero3) / ScGeneric::Float(0);
  EXPECT_TRUE(isnan(z.data[0]));
  ScGeneric inf = V / ScGeneric::Float(0);
  EXPECT_TRUE(isinf(inf.data[0]) && inf.data[0] > 0);
  // Each thread has a pool of its own.
  pos_temp_sc_generic = 100;
  float* other = nullptr;
  std::thread([&] {
    other = ScGenericTake(3);
    EXPECT_EQ(pos_temp_sc_generic, 3);
  }).join();
  EXPECT_EQ(pos_temp_sc_generic, 100);
  EXPECT_NE(other, temp_sc_generic);
  // Takes past the pool's end land in a scratch area and are told apart.
  pos_temp_sc_generic = SC_GENERIC_POOL - 8;
  ScGeneric beyond = M * M;
  EXPECT_TRUE(ScGenericPoolOverflow());
  EXPECT_TRUE(beyond.data < temp_sc_generic || beyond.data >= temp_sc_generic + SC_GENERIC_POOL);
  pos_temp_sc_generic = 0;
}

class Generic : public ScriptRun {
 protected:
  // Runs LOOP once and gives what it emitted, then the pending error.
  std::string Run(const std::string& text) {
    SCRIPT_RUNTIME_ERROR = nullptr;
    emitted.clear();
    if (!Load(text)) {
      ADD_FAILURE() << "refused:\n" << AllMessages() << text;
      return "";
    }
    RunLoop();
    std::string s = Emitted();
    if (SCRIPT_RUNTIME_ERROR) s += std::string("error: ") + SCRIPT_RUNTIME_ERROR + "\n";
    return s;
  }
  float* Global(const char* name) {
    int g = prog->FindGlobal(name);
    return g >= 0 ? prog->globals[g].fdata : nullptr;
  }
};

const char kDecl[] =
    "vector v;\nvector w;\nvector u;\nvector r;\nmatrix m;\nmatrix n;\npixel p;\npixel q;\nfloat f;\nint i;\n"
    "vector va[4];\nfloat fa[3];\nchar c[8];\n"
    "struct S\n{\nint k;\nfloat x;\nvector pos;\nmatrix mt;\nfloat arr[3];\n}\nstruct S s;\nstruct S sa[2];\n";

// Node shapes: operator names over leaves; S a scalar piece, L a leaf.
std::string Shape(const OpNode* n) {
  if (!n) return "null";
  switch (n->kind) {
    case GEN_MUL: return "mul(" + Shape(n->left) + "," + Shape(n->right) + ")";
    case GEN_DIV: return "div(" + Shape(n->left) + "," + Shape(n->right) + ")";
    case GEN_ADD: return "add(" + Shape(n->left) + "," + Shape(n->right) + ")";
    case GEN_DOT: return "dot(" + Shape(n->left) + "," + Shape(n->right) + ")";
    case GEN_CROSS: return "cross(" + Shape(n->left) + "," + Shape(n->right) + ")";
    case GEN_SUB: {
      std::string s = "sub(" + Shape(n->left);
      const OpNode* last = n;
      for (const OpNode* l = n->sub; l; l = l->sub) {
        s += ",-" + Shape(l->left);
        last = l;
      }
      return s + (last->kind == GEN_ADD ? ",+" : ",-") + Shape(last->right) + ")";
    }
    case GEN_SCALAR: return "S";
    default: return "L" + std::to_string(n->kind) + (n->sub ? "[]" : "") + (n->field ? "." + std::to_string(n->field) : "");
  }
}

TEST_F(Generic, TreesGroupAndTypeAsWritten) {
  ASSERT_TRUE(Load(std::string(kDecl) + "void LOOP()\n{\n}\n"));
  Fonction* f = prog->loop;
  f->InitTabStrings();
  // Field numbers of S: k 0, x 1, pos 2 (its x y z 3 to 5), mt 6.
  struct Case {
    const char* source;
    const char* shape;
    int kind;
  } const cases[] = {
      {"v/2*3", "mul(div(L33,S),S)", SC_VECTOR},
      {"m*n*v", "mul(L35,mul(L35,L33))", SC_VECTOR},
      {"v-w+u", "sub(L33,-L33,+L33)", SC_VECTOR},
      {"v-w-u+v-w", "sub(L33,-L33,-L33,+sub(L33,-L33))", SC_VECTOR},
      {"v*-w", "mul(L33,mul(S,L33))", SC_VECTOR},
      {"-v", "mul(S,L33)", SC_VECTOR},
      {"(v+w)*0.5", "mul(add(L33,L33),S)", SC_VECTOR},
      {"va[i+1]", "L30[]", SC_VECTOR},
      {"s.pos", "L24.2", SC_VECTOR},
      {"s.mt*v", "mul(L24.6,L33)", SC_VECTOR},
      {"s.k*v", "mul(L24,L33)", SC_VECTOR},
      {"v|w", "dot(L33,L33)", SC_FLOAT},
      {"v^w", "cross(L33,L33)", SC_VECTOR},
      {"p+v", "add(L38,L33)", SC_PIXEL},
      {"i%3*v", "mul(S,L33)", SC_VECTOR},
      {"fa[1]*v", "mul(L21[],L33)", SC_VECTOR},
      {"c", "L6", SC_NONE},
  };
  for (const Case& k : cases) {
    std::string code = f->RecursCompileSymbolicExpressionStruct(k.source);
    OpNode* t = f->NodeGenericRecursEvalueSymbolicExpression(code.c_str(), 0, int(code.size()));
    EXPECT_EQ(Shape(t), k.shape) << k.source;
    pos_temp_sc_generic = 0;
    EXPECT_EQ(f->GenericNodeRecursEvalueSymbolicExpressionType(t).kind, k.kind) << k.source;
    pos_temp_sc_generic = 0;
    FreeOpNode(t);
  }
  // The kind of a field of a user structure.
  std::string code = f->RecursCompileSymbolicExpressionStruct("s.mt");
  OpNode* t = f->NodeGenericRecursEvalueSymbolicExpression(code.c_str(), 0, int(code.size()));
  EXPECT_EQ(f->GenericNodeRecursEvalueSymbolicExpressionType(t).kind, SC_MATRIX);
  FreeOpNode(t);
  pos_temp_sc_generic = 0;
  // An operand that is no variable, number, call or math function.
  CleanDebug();
  OpNode* bad = f->NodeGenericRecursEvalueSymbolicExpression("G\x80*X\x81(G\x80)", 0, 9);
  EXPECT_NE(AllMessages().find("unknown operand or variable not defined..."), std::string::npos);
  FreeOpNode(bad);
  f->FreeTabStrings();
}

TEST_F(Generic, AssignmentsInPrograms) {
  struct Case {
    const char* body;
    const char* emitted;
  } const cases[] = {
      // Identity plus translation (1, 2, 3), either way round; v = m * v reads
      // its old value throughout.
      {"m.Id();\nm.a41 = 1;\nm.a42 = 2;\nm.a43 = 3;\nv.Init(1,1,1);\nw = v * m;\nv = m * v;\n"
       "emitf(w.x);\nemitf(w.y);\nemitf(w.z);\nemitf(v.x + v.y + v.z);\n",
       "2\n3\n4\n9\n"},
      // Left to right sums; negation; grouping of quotients.
      {"v.Init(1,2,3);\nw.Init(4,4,4);\nu.Init(10,0,0);\nr = v - w + u;\nemitf(r.x);\nr = -v;\nemitf(r.z);\n"
       "r = v / 2 * 3;\nemitf(r.y);\nr = v * -w;\nemitf(r.x);\n",
       "7\n-3\n3\n-4\n"},
      // Dot product into a float and its int view (truncated toward zero).
      {"v.Init(1,0.9,0);\nw.Init(2,1,0);\nf = v | w;\ni = v | w;\nemitf(f);\nemit(i);\nw.Init(-2,-1,0);\ni = v | w;\nemit(i);\n",
       "2.9\n2\n-2\n"},
      // Elements of arrays and structure fields, read and written.
      {"fa[1] = 2;\nv.Init(1,2,3);\nr = fa[1.9] * v;\nemitf(r.z);\ni = 1;\nva[i] = v * 2;\nva[(i + 1) * 2 - 1] = v;\n"
       "emitf(va[1].y);\nemitf(va[3].z);\ns.k = 3;\nr = s.k * v;\nemitf(r.x);\ns.pos = v + 1;\nemitf(s.pos.y);\n"
       "sa[1].mt.Id();\nsa[1].mt = sa[1].mt * sa[1].mt;\ns.mt.Scaling(2,2,2);\nr = s.mt * v;\nemitf(r.z);\n"
       "s.x = v | v;\nemitf(s.x);\nfa[2] = v | v;\nemitf(fa[2]);\n",
       "6\n4\n3\n3\n3\n6\n14\n14\n"},
      // Compound operators; pixels with vectors.
      {"v.Init(1,2,3);\nw.Init(1,1,1);\nv += w;\nv *= 2;\nv -= w;\nemitf(v.x + v.y + v.z);\n"
       "p.Init(3,4);\nq = p + v;\nemitf(q.x);\nemitf(q.y);\nq = p * 0.5;\nemitf(q.x);\nf = p | p;\nemitf(f);\n",
       "15\n6\n9\n1.5\n25\n"},
      // Cross product, a call and API table constants inside the expression.
      {"v.Init(1,0,0);\nw.Init(0,1,0);\nr = v ^ w;\nemitf(r.z);\nr = v * frac29(1);\nemitf(r.x);\n"
       "r = v * FIVE + HALF5;\nemitf(r.x);\np.Init(2,3);\nq = p * (-p);\nemitf(q.y);\n",
       "1\n2.9\n7.5\n-9\n"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Run(std::string(kDecl) + "void LOOP()\n{\n" + k.body + "}\n"), k.emitted) << k.body;
  }
}

TEST_F(Generic, ParametersReceiveWholeValues) {
  std::string text = std::string(kDecl) +
                     "void setm(matrix a, matrix b, matrix out, vector o, pixel pp)\n{\nout = a * b;\no = a * o;\npp = pp * 2;\n}\n"
                     "void LOOP()\n{\nm.Translation(1,2,3);\nn.Scaling(2,2,2);\nv.Init(1,1,1);\np.Init(1,2);\n"
                     "setm(m, n, s.mt, v, p);\nemitf(s.mt.a41);\nemitf(s.mt.a11);\nemitf(s.mt.a44);\nemitf(v.z);\nemitf(p.y);\n}\n";
  EXPECT_EQ(Run(text), "2\n2\n1\n4\n4\n");
}

TEST_F(Generic, RecursionKeepsEachLevelsStructureLocals) {
  std::string text =
      "vector acc;\nint walk(int n, vector d)\n{\nvector here;\nmatrix t;\nt.Scaling(n,n,n);\nhere = d * t;\n"
      "if (n > 0)\n{\nwalk(n - 1, d);\n}\nacc = acc + here;\nemitf(here.z);\nreturn 0;\n}\n"
      "void LOOP()\n{\nvector d;\nd.Init(1,2,3);\nwalk(3, d);\nemitf(acc.y);\n}\n";
  EXPECT_EQ(Run(text), "0\n3\n6\n9\n12\n");
}

// A call inside a structure expression runs structure assignments of its
// own: they must not overwrite the caller's values in the pool.
TEST_F(Generic, NestedEvaluationsKeepTheCallersValues) {
  std::string text = std::string(kDecl) +
                     "float inner()\n{\nvector t;\nt = v * 3;\nreturn t.x;\n}\n"
                     "void LOOP()\n{\nv.Init(1,2,3);\nr = (v + v) * inner();\nemitf(r.x);\nemitf(r.z);\n}\n";
  EXPECT_EQ(Run(text), "6\n18\n");
}

// A structure parameter whose structure type is unknown has no value: the
// read gives 0 and leaves the structure fault pending.
TEST_F(Generic, ParameterWithoutStructureType) {
  ASSERT_TRUE(Load(std::string(kDecl) + "void g(vector a)\n{\nf = a | a;\n}\nvoid LOOP()\n{\n}\n"));
  Fonction* g = Function("g");
  ASSERT_NE(g, nullptr);
  g->params[0].struct_type = -1;
  SCRIPT_RUNTIME_ERROR = nullptr;
  testing::internal::CaptureStdout();
  g->floatExecute(nullptr, nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Structure not defined in sub-method.");
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR_BOUNDS, 1);
  SCRIPT_RUNTIME_ERROR = nullptr;
}

TEST_F(Generic, CompileRefusals) {
  struct Case {
    const char* body;
    const char* message;
  } const cases[] = {
      {"struct S b;\ns = b;\n", "vector matrix pixel structures allowed"},
      {"v++;\n", "invalid operator...structure used as numerical"},
      {"v = m;\n", "unmatching structure type (vector matrix float)"},
      {"f = v;\n", "unmatching structure type (vector matrix float)"},
      {"c[1] = c[0] * v;\n", "unmatching structure type (vector matrix float)"},
      {"v = 1 + v;\n", "unmatching structure type (vector matrix float)"},
      {"w = v * m * f;\n", "unmatching structure type (vector matrix float)"},  // v * (m * f)
      {"v = v * strlen(c);\n", "unknown operand or variable not defined..."},
      {"v.Rotation(1,2,3);\n", "unknown use of function..."},
      {"m.Init(1,2,3);\n", "unknown use of function..."},
      {"quaternion qq;\nqq.Id();\n", "unknown use of function..."},
  };
  for (const Case& k : cases) {
    EXPECT_FALSE(Load(std::string(kDecl) + "void LOOP()\n{\n" + k.body + "}\n")) << k.body;
    EXPECT_NE(AllMessages().find(k.message), std::string::npos) << k.body << AllMessages();
  }
  // 64 matrix products fill the pool exactly; one more is too complex.
  std::string chain = "m";
  for (int k = 0; k < 64; k++) chain += "*m";
  EXPECT_TRUE(Load(std::string(kDecl) + "void LOOP()\n{\nm = " + chain + ";\n}\n")) << AllMessages();
  EXPECT_FALSE(Load(std::string(kDecl) + "void LOOP()\n{\nm = " + chain + "*m;\n}\n"));
  EXPECT_NE(AllMessages().find("expression too complex..."), std::string::npos) << AllMessages();
}

// Structure values take the structure path only as an assignment's side: in
// a condition, a return or another statement a whole structure has no scalar
// value, and the function is refused in every compile mode (a float taken
// from structures through an assignment serves the condition instead).
TEST_F(Generic, WholeStructuresOutsideAssignmentsAreRefused) {
  const char* const refused[] = {
      "if (v > 1)\n{\nemit(1);\n}\n",
      "while (v.x < w)\n{\nv.x = v.x + 1;\n}\n",
      "if ((v|w) > 1)\n{\nemit(1);\n}\n",
  };
  const char* const returns = "float g()\n{\nreturn v;\n}\n";
  for (int mode : {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE}) {
    for (const char* body : refused) {
      EXPECT_FALSE(Load(std::string(kDecl) + "void LOOP()\n{\n" + body + "}\n", kClasses, mode)) << body;
      EXPECT_NE(AllMessages().find("unknown use of function..."), std::string::npos) << body << AllMessages();
      EXPECT_EQ(prog->loop->compile_stopped, 1) << body;
    }
    EXPECT_FALSE(Load(std::string(kDecl) + returns + "void LOOP()\n{\n}\n", kClasses, mode));
    EXPECT_NE(AllMessages().find("unknown use of function..."), std::string::npos) << AllMessages();
    // The dot product through a float, then compared.
    emitted.clear();
    SCRIPT_RUNTIME_ERROR = nullptr;
    ASSERT_TRUE(Load(std::string(kDecl) +
                         "void LOOP()\n{\nv.Init(1,2,3);\nw.Init(1,1,1);\nf = (v | w) + 1;\nif (f > 6)\n{\nemitf(f);\n}\n}\n",
                     kClasses, mode))
        << AllMessages();
    RunLoop();
    EXPECT_EQ(Emitted(), "7\n") << mode;
  }
}

// An index outside its array raises the bounds fault and the access is not
// made: a store leaves its destination alone, a read gives zeros and the
// assignment completes (as in the tree walk); the walk stops there.
TEST_F(Generic, BoundsFaultsMakeNoAccess) {
  struct Case {
    const char* body;
    float r;
  } const cases[] = {
      {"v.Init(5,5,5);\ni = 4;\nva[i] = v;\n", 7},    // element store past the end
      {"i = 2;\nsa[i].pos = v;\n", 7},                  // structure array store
      {"i = 2;\nsa[i].mt.Id();\n", 7},                  // matrix method on an element
      {"i = 5;\nva[i].Init(1,2,3);\n", 7},              // vector method on an element
      {"i = 0 - 1;\nr = va[i] * 2 + 1;\n", 1},          // element read before the start
      {"i = 3;\nr = s.arr[i] * v + 2;\n", 2},           // sub-index past an array field
      {"i = 2;\nr = sa[i].mt * v;\n", 0},               // structure array read
  };
  for (const Case& k : cases) {
    std::string text = std::string(kDecl) + "void LOOP()\n{\nr.Init(7,7,7);\n" + k.body + "emit(1);\n}\n";
    EXPECT_EQ(Run(text), "error: Indices are overpassing array boundary.\n") << k.body;
    EXPECT_EQ(Global("r")[0], k.r) << k.body;
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR_BOUNDS, 1) << k.body;
    // Nothing was written past the arrays: their neighbours are untouched.
    EXPECT_EQ(Global("fa")[0], 0.0f) << k.body;
  }
}

TEST_F(Generic, MatrixMethodsMatchNumpy) {
  std::vector<std::string> lines = Lines("methods.txt");
  ASSERT_EQ(lines.size(), 19u);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string name;
    in >> name;
    std::vector<float> args = Floats(in);
    std::vector<float> start = Floats(in);
    std::vector<float> want = Floats(in);
    std::string call = "m." + name + "(";
    for (size_t i = 0; i < args.size(); i++) {
      char number[32];
      snprintf(number, sizeof number, "%s%.9g", i ? "," : "", double(args[i]));
      call += number;
    }
    // The object is also reached as an embedded field and as an array element.
    for (const char* object : {"m", "s.mt", "sa[1].mt"}) {
      std::string text = std::string(kDecl) + "void LOOP()\n{\n" + std::string(object) + call.substr(1) + ");\n}\n";
      ASSERT_TRUE(Load(text)) << text << AllMessages();
      float* at = Global("m");
      int offset = 0;
      if (std::string(object) != "m") {
        at = Global(std::string(object) == "s.mt" ? "s" : "sa");
        offset = 5 + (std::string(object) == "s.mt" ? 0 : 24);
      }
      ASSERT_NE(at, nullptr);
      memcpy(at + offset, start.data(), 64);
      RunLoop();
      EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr) << name;
      EXPECT_TRUE(Near(at + offset, want)) << name << " on " << object;
    }
  }
}

TEST_F(Generic, VectorPixelAndTextureMethods) {
  std::string text = std::string(kDecl) +
                     "void LOOP()\n{\nhash h;\nv.Init(1,2,3);\nemitf(v.y);\nv.Zero();\nemitf(v.z);\np.Init(3,4);\n"
                     "emitf(p.x + p.y);\ns.pos.Init(7,8,9);\nemitf(s.pos.z);\nemitf(s.mt.a11);\nva[2].Init(4,5,6);\n"
                     "emitf(va[2].x);\nm.Id();\nm.MulTranslation(1,2,3);\nemitf(m.a41 + 10 * m.a42 + 100 * m.a43);\n"
                     "emitf(m.a11 + m.a22 + m.a33 + m.a44);\nn.Scaling(2,2,2);\nn.Translation(1,2,3);\nemitf(n.a11);\n"
                     "h.Load(2);\np.Zero();\nemitf(p.y);\n}\n";
  EXPECT_EQ(Run(text), "2\n0\n7\n9\n0\n4\n321\n4\n1\n0\n");
  EXPECT_EQ(prog->loop->vars[prog->loop->FindVar("h")].ival0, 2);
  // Method texts: kind letter, method number + 128, object, arguments.
  Fonction* f = prog->loop;
  f->InitTabStrings();
  const char* zero = f->GetOOMethod("v.Zero()");
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(std::string(zero, 3), "N\x80:");
  const char* load = f->GetOOMethod("p.Load(2)");
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load[0], 'H');
  EXPECT_EQ(f->GetOOMethod("s.k.Id()"), nullptr);
  EXPECT_EQ(f->GetOOMethod("v.Missing()"), nullptr);
  f->FreeTabStrings();
}

// Texture method statements reach the texels of the variable's slot; before
// Load the slot is -1 and the method is refused.
TEST_F(Generic, TextureMethodStatements) {
  ASSERT_NE(ActualScene, nullptr);
  std::vector<unsigned char> pixels = {10, 20, 30, 40, 50, 60, 70, 80};
  TextureSlot& slot = ActualScene->Textures[5];
  slot.Present = 1;
  slot.Pixels = pixels.data();
  slot.Width = 2;
  slot.Height = 1;
  EXPECT_EQ(Run("void LOOP()\n{\nhash t;\nt.Load(5);\nt.Poke(0,1,0,2,99);\nt.Set(0,0,0,1,1,0,7);\nemit(1);\n}\n"),
            "1\n");
  EXPECT_EQ(pixels, (std::vector<unsigned char>{7, 20, 30, 40, 50, 60, 99, 80}));
  EXPECT_EQ(Run("void LOOP()\n{\nhash t;\nt.Poke(0,1,0,2,5);\nemit(1);\n}\n"), "error: Texture out of bounds.\n");
  EXPECT_EQ(pixels[6], 99);
  slot.Present = 0;
  slot.Pixels = nullptr;
  slot.Width = slot.Height = 0;
  ActualScene->TextureUpdates[5] = TextureUpdate{0, 0};
}

TEST_F(Generic, StructureTests) {
  ASSERT_TRUE(Load(std::string(kDecl) + "struct T\n{\nquaternion q;\nvector d;\n}\nstruct T t;\nvoid LOOP()\n{\n}\n"));
  Fonction* f = prog->loop;
  struct Case {
    const char* text;
    bool whole, other;
  } const cases[] = {
      {"s.x", false, false}, {"s.pos", true, false}, {"s", true, true},   {"v", true, false},
      {"2*v", true, false},  {"f+1", false, false},  {"va[1]", true, false}, {"fa[i]*2", false, false},
      {"t.q", true, true},   {"t.d", true, false},   {"(m*v)", true, false}, {"nothing", false, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(f->TypeVariableStructure(k.text), k.whole) << k.text;
    EXPECT_EQ(f->TypeVariableStructureVM(k.text), k.other) << k.text;
  }
}

}  // namespace
}  // namespace run_test
