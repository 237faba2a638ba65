// Program preparation: built-in stubs from an API table, the function table,
// name conflicts with constants, missing entry functions, initial values,
// recursion frames, release and the resets between runs.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

int IntCall(Variable*) { return 1; }
float FloatCall(Variable*) { return 2.0f; }
int ProgCall(Variable*, Program*) { return 3; }

int pi_value = 3;
float e_value = 2.71f;

// A small API table of its own: two constants, then four built-ins.
const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_INT_CONSTANT, "PI", &pi_value, nullptr, nullptr, nullptr, nullptr},
    {TR_FLOAT_CONSTANT, "E", nullptr, &e_value, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int setFov(float fov)", nullptr, nullptr, IntCall, nullptr, nullptr},
    {TR_FUNCTION, "float getTime()", nullptr, nullptr, nullptr, FloatCall, nullptr},
    {TR_FUNCTION, "int executeFunction(...)", nullptr, nullptr, nullptr, nullptr, ProgCall},
    {TR_FUNCTION, "int draw(int a, string s, vector v)", nullptr, nullptr, IntCall, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const TranslationClass kClasses[] = {{-1, 0, nullptr}};

std::vector<std::string> Messages() {
  std::vector<std::string> out;
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) out.push_back(e->data);
  return out;
}

class ScriptPrepare : public ::testing::Test {
 protected:
  void SetUp() override {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    prog = std::make_unique<Program>();
  }
  void TearDown() override {
    prog.reset();
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    SetFnDebug(nullptr);
  }
  bool Read(const std::string& script) {
    VirtualTextFile f;
    f.Mem(("{\n" + script + "\n}\n").c_str());
    bool ok = prog->ReadProgramFromFile(&f);
    f.Free();
    return ok;
  }
  std::unique_ptr<Program> prog;
};

TEST_F(ScriptPrepare, StubsFollowTheScriptFunctions) {
  ASSERT_TRUE(Read("int g = 5;\nvoid a()\n{\n}\nvoid b()\n{\n}\nvoid c()\n{\n}\n"
                   "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n"));
  prog->globals[0].ival = 99;
  EXPECT_TRUE(prog->Prepare(kApi, kClasses));
  EXPECT_TRUE(Messages().empty());
  const char* names[] = {"a", "b", "c", "setFov", "getTime", "executeFunction", "draw"};
  for (int i = 0; i < 7; i++) {
    ASSERT_NE(prog->table[i], nullptr);
    EXPECT_STREQ(prog->table[i]->name, names[i]);
    EXPECT_EQ(prog->table[i]->table, prog->table);
  }
  EXPECT_EQ(prog->table[7], nullptr);
  struct Stub {
    int builtin, nparams, variadic;
  } stubs[] = {{1, 1, 0}, {2, 0, 0}, {3, 0, 1}, {1, 3, 0}};
  for (int i = 0; i < 4; i++) {
    Fonction* s = prog->table[3 + i];
    EXPECT_EQ(s->builtin, stubs[i].builtin) << s->name;
    EXPECT_EQ(s->nparams, stubs[i].nparams) << s->name;
    EXPECT_EQ(s->variadic, stubs[i].variadic) << s->name;
    EXPECT_EQ(s->returns_value, 1);
  }
  EXPECT_EQ(prog->table[3]->call_int, IntCall);
  EXPECT_EQ(prog->table[4]->call_float, FloatCall);
  EXPECT_EQ(prog->table[5]->call_prog, ProgCall);
  EXPECT_EQ(prog->table[6]->params[2].struct_type, STRUCT_VECTOR);
  for (Fonction* f : {prog->table[0], prog->table[6], prog->open, prog->loop, prog->close}) {
    EXPECT_EQ(f->globals, prog->globals);
    EXPECT_EQ(f->nglobals, prog->nglobals);
    EXPECT_EQ(f->api, kApi);
    EXPECT_EQ(f->classes, kClasses);
    EXPECT_EQ(f->nclasses, 0);
    EXPECT_EQ(f->list_head, prog->functions);
  }
  EXPECT_EQ(prog->globals[0].ival, 5);
  EXPECT_TRUE(TRconstants(kApi, "PI"));
  EXPECT_FALSE(TRconstants(kApi, "setFov"));
}

TEST_F(ScriptPrepare, MessagesOfMissingEntriesAndConflicts) {
  ASSERT_TRUE(Read("int PI;\nvoid f()\n{\nint E;\n}\nvoid LOOP()\n{\n}\n"));
  EXPECT_TRUE(prog->Prepare(kApi, kClasses));
  std::vector<std::string> want = {
      // The line of a global is the top-level line counter minus one, that of
      // a local the statement counter; messages print one less.
      "In line 0, In function main code, \"PI\" -> [redefinition of variable (conflict with constants)]",
      "In line 3, In function main code, \"variable \"E\" in function \"f\"\" -> [redefinition of variable (conflict "
      "with constants)]",
      "In line 0,  -> [Missing OPEN() definition.]",
      "In line 0,  -> [Missing CLOSE() definition.]",
  };
  EXPECT_EQ(Messages(), want);

  prog = std::make_unique<Program>();
  CleanDebug();
  ASSERT_TRUE(Read("void OPEN()\n{\n}\n"));
  EXPECT_FALSE(prog->Prepare(kApi, kClasses));
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_NE(Messages()[0].find("Missing LOOP() definition."), std::string::npos);
}

TEST_F(ScriptPrepare, FunctionTableIsBounded) {
  std::vector<TranslationVars> api = {{TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
  std::vector<std::string> names;
  for (int i = 0; i < MAX_FUNCTIONS; i++) names.push_back("int f" + std::to_string(i) + "()");
  for (const std::string& n : names) api.push_back({TR_FUNCTION, n.c_str(), nullptr, nullptr, IntCall, nullptr, nullptr});
  api.push_back({TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  ASSERT_TRUE(Read("void mine()\n{\n}\nvoid LOOP()\n{\n}\n"));
  prog->Prepare(api.data(), kClasses);
  int count = 0;
  for (Fonction* f = prog->functions; f; f = f->next) count++;
  EXPECT_EQ(count, MAX_FUNCTIONS);
  EXPECT_EQ(prog->table[MAX_FUNCTIONS - 1]->builtin, 1);
  bool reported = false;
  for (const std::string& m : Messages()) reported = reported || m.find("too many functions...") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(ScriptPrepare, RecursionFrames) {
  ASSERT_TRUE(Read("int fact(int n)\n{\nint arr[2];\nstring s;\nif (n<2) return 1;\nreturn n*fact(n-1);\n}\n"));
  Fonction* f = prog->functions;
  ASSERT_EQ(f->recursive, 1);
  ASSERT_NE(f->var_frames, nullptr);
  f->params[0].ival = 1;
  f->vars[0].idata[0] = 10;
  char shared[8] = "x";
  f->vars[1].text = shared;
  f->PUSH();
  f->params[0].ival = 2;
  f->vars[0].idata[0] = 20;
  f->PUSH();
  f->params[0].ival = 3;
  f->vars[0].idata[0] = 30;
  shared[0] = 'y';
  f->POP();
  EXPECT_EQ(f->params[0].ival, 2);
  EXPECT_EQ(f->vars[0].idata[0], 20);
  f->POP();
  EXPECT_EQ(f->params[0].ival, 1);
  EXPECT_EQ(f->vars[0].idata[0], 10);
  f->POP();
  EXPECT_EQ(f->level, 0);
  EXPECT_EQ(f->params[0].ival, 1);
  EXPECT_STREQ(f->vars[1].text, "y");  // strings are shared by the levels
  f->vars[1].text = nullptr;
  // The 257th level is refused rather than written past the frames.
  for (int i = 0; i < MAX_RECURSION + 5; i++) f->PUSH();
  EXPECT_EQ(f->level, MAX_RECURSION);
  EXPECT_EQ(isentier(""), 1);
  EXPECT_EQ(isentier("123"), 1);
  EXPECT_EQ(isentier("12a"), 0);
}

TEST_F(ScriptPrepare, ReleaseAndResets) {
  ASSERT_TRUE(Read("struct A\n{\nint k;\n}\nstruct B\n{\nint k;\n}\nfloat grid[3][4];\nint n = 7;\nstring t = \"ab\";\n"
                   "void f()\n{\nint init[3] = {1, 2, 3};\nint plain[2];\nstring s = \"keep\";\n}\nvoid LOOP()\n{\n}\n"));
  ASSERT_TRUE(prog->Prepare(kApi, kClasses));
  Fonction* f = prog->functions;
  f->vars[0].idata[1] = 50;
  f->vars[1].idata[1] = 60;
  prog->CleanupFuncs();
  EXPECT_EQ(f->vars[0].idata[1], 2);
  EXPECT_EQ(f->vars[1].idata[1], 0);
  EXPECT_STREQ(f->vars[2].text, "keep");

  prog->globals[0].fdata[11] = 5;
  prog->globals[1].ival = 1;
  prog->CleanupVariableGlobale("grid");
  prog->CleanupVariableGlobale("n");
  prog->CleanupVariableGlobale("t");
  prog->CleanupVariableGlobale("nosuch");
  for (int i = 0; i < 12; i++) EXPECT_EQ(prog->globals[0].fdata[i], 0.0f);
  EXPECT_EQ(prog->globals[1].ival, 7);
  EXPECT_EQ(prog->globals[2].text[0], 0);
  prog->globals[1].ival = 3;
  prog->ReInit();
  EXPECT_EQ(prog->globals[1].ival, 7);

  prog->Release();
  EXPECT_EQ(prog->nstructs, 4);
  EXPECT_EQ(prog->nglobals, 0);
  EXPECT_EQ(prog->functions, nullptr);
  EXPECT_EQ(prog->loop, nullptr);
  EXPECT_EQ(prog->table[0], nullptr);
  // The same object reads again and still knows the built-in types.
  CleanDebug();
  ASSERT_TRUE(Read("quaternion q;\nvoid LOOP()\n{\n}\n")) << (Messages().empty() ? "" : Messages()[0]);
  EXPECT_EQ(prog->globals[0].struct_type, STRUCT_QUATERNION);
  EXPECT_TRUE(prog->Prepare(kApi, kClasses));
}

}  // namespace

namespace {

// Secondary scenes are read on worker threads while the main thread reads:
// each thread sees only its own messages.
TEST(ScriptThreads, ProgramsReadAtOnceKeepTheirMessages) {
  auto read = [](const char* script, int* count, bool* ok) {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    for (int round = 0; round < 5; round++) {
      CleanDebug();
      Program* p = new Program();
      VirtualTextFile f;
      f.Mem(script);
      *ok = p->ReadProgramFromFile(&f);
      f.Free();
      delete p;
      *count = list_debug_strings.Count();
    }
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    SetFnDebug(nullptr);
  };
  int clean_count = -1, bad_count = -1;
  bool clean_ok = false, bad_ok = true;
  std::thread worker(read, "{\nvoid f()\n{\nx y z;\nq r s;\n}\n}\n", &bad_count, &bad_ok);
  read("{\nint g;\nvoid f()\n{\ng = 1;\n}\n}\n", &clean_count, &clean_ok);
  worker.join();
  EXPECT_TRUE(clean_ok);
  EXPECT_EQ(clean_count, 0);
  EXPECT_FALSE(bad_ok);
  EXPECT_EQ(bad_count, 2);
}

}  // namespace
