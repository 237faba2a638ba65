// What the executors guarantee a built-in: a call reaches the entry of its
// name whose parameter count matches, a literal's record is marked, the
// calling function is the same for every slot (in a nested function too), and
// the refusals keep the first error of a run.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/refuse.h"
#include "script/registry.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

std::vector<std::string> seen;

int One(Variable* a) {
  seen.push_back("one " + std::to_string(a[0].ival));
  return 1;
}
int Two(Variable* a) {
  seen.push_back("two " + std::to_string(a[0].ival) + " " + std::to_string(a[1].ival));
  return 2;
}
float TwoF(Variable* a) {
  seen.push_back("twof " + std::to_string(a[0].ival));
  return 2.5f;
}
int Literal(Variable* a) {
  seen.push_back(std::string(a[0].literal ? "literal " : "variable ") + (a[0].text ? a[0].text : "(null)"));
  return 0;
}
const char* Name(const Fonction* f) { return f && f->name ? f->name : "(none)"; }
int WhoI(Variable*) {
  seen.push_back(std::string("I ") + Name(function_in_execution));
  return 1;
}
// Raises a numbered error; the other runs the running program's LOOP once from
// inside the call, as a built-in that runs a script function by name does.
int raised = 0;
int Raise(Variable*) {
  static const char* const kMessages[] = {"first error", "second error", "third error"};
  ScriptRuntimeError(kMessages[std::min(raised++, 2)]);
  return -1;
}
int nested_loops = 0;
int RunLoop(Variable*) {
  Fonction* f = function_in_execution;
  if (nested_loops++ > 0 || !f || !f->program || !f->program->loop) return 0;
  f->program->loop->intExecute(nullptr, nullptr);
  return 1;
}
int WhoP(Variable*, Program* p) {
  seen.push_back(std::string("P ") + Name(p ? static_cast<Fonction*>(p->running) : nullptr));
  return 1;
}

const TranslationVars kCalls[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int pick(int a)", nullptr, nullptr, One, nullptr, nullptr},
    {TR_FUNCTION, "int pick(int a,int b)", nullptr, nullptr, Two, nullptr, nullptr},
    {TR_FUNCTION, "float pickf(int a)", nullptr, nullptr, nullptr, TwoF, nullptr},
    {TR_FUNCTION, "int pickf(int a,int b)", nullptr, nullptr, Two, nullptr, nullptr},
    {TR_FUNCTION, "int lit(char *s)", nullptr, nullptr, Literal, nullptr, nullptr},
    {TR_FUNCTION, "int whoi()", nullptr, nullptr, WhoI, nullptr, nullptr},
    {TR_FUNCTION, "int whop()", nullptr, nullptr, nullptr, nullptr, WhoP},
    {TR_FUNCTION, "int raise()", nullptr, nullptr, Raise, nullptr, nullptr},
    {TR_FUNCTION, "int runloop()", nullptr, nullptr, RunLoop, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const TranslationClass kNoClasses[] = {{-1, 0, nullptr}};

class BuiltinCalls : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    seen.clear();
    raised = 0;
    nested_loops = 0;
    SCRIPT_RUNTIME_ERROR = nullptr;
  }
  void TearDown() override {
    prog.reset();
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  // Compiles text in the test's mode and runs LOOP once; the compile messages
  // when refused.
  std::string Run(std::string text) {
    text += "\nvoid OPEN()\n{\n}\nvoid CLOSE()\n{\n}\n";
    CleanDebug();
    prog = std::make_unique<Program>();
    prog->compile_mode = uint8_t(GetParam());
    VirtualTextFile file;
    file.Mem(("{\n" + text + "\n}\n").c_str());
    bool ok = prog->ReadProgramFromFile(&file);
    file.Free();
    if (ok) ok = prog->Prepare(kCalls, kNoClasses);
    std::string messages;
    for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) messages += std::string(e->data) + "\n";
    if (!ok || !messages.empty()) return messages.empty() ? "refused" : messages;
    testing::internal::CaptureStdout();
    prog->loop->intExecute(nullptr, nullptr);
    return testing::internal::GetCapturedStdout();
  }
  std::unique_ptr<Program> prog;
};

TEST_P(BuiltinCalls, ACallReachesTheEntryOfItsArgumentCount) {
  EXPECT_EQ(Run("void LOOP()\n{\nint r;\npick(4);\npick(5,6);\nr = pick(7,8) + pick(9);\n"
                "float f;\nf = pickf(1);\nr = pickf(2,3);\n}\n"),
            "");
  EXPECT_EQ(seen, (std::vector<std::string>{"one 4", "two 5 6", "two 7 8", "one 9", "twof 1", "two 2 3"}));
}

TEST_P(BuiltinCalls, ALiteralsRecordIsMarked) {
  EXPECT_EQ(Run("void LOOP()\n{\nchar t[8];\nt[0] = 65;\nt[1] = 0;\nlit(\"abc\");\nlit(t);\n}\n"), "");
  EXPECT_EQ(seen, (std::vector<std::string>{"literal abc", "variable A"}));
}

TEST_P(BuiltinCalls, EverySlotSeesTheCallingFunctionAfterANestedCall) {
  EXPECT_EQ(Run("int inner()\n{\nwhoi();\nwhop();\nreturn 1;\n}\n"
                "int twice(int a)\n{\nreturn a * 2;\n}\n"
                "void LOOP()\n{\nint r;\nr = inner() + whoi();\nr = twice(1) + whop();\n"
                "inner();\nwhoi();\nwhop();\n}\n"),
            "");
  EXPECT_EQ(seen, (std::vector<std::string>{"I inner", "P inner", "I LOOP", "P LOOP", "I inner", "P inner",
                                            "I LOOP", "P LOOP"}));
}

TEST_P(BuiltinCalls, AMainFunctionStartsWithNoErrorPending) {
  EXPECT_EQ(Run("void LOOP()\n{\nwhoi();\npick(1);\n}\n"), "");
  seen.clear();
  SCRIPT_RUNTIME_ERROR = "Number of -World Objects- is overpassed.";
  testing::internal::CaptureStdout();
  prog->loop->intExecute(nullptr, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(seen, (std::vector<std::string>{"I LOOP", "one 1"}));
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

// A main function started from inside a run is not a new start: the error
// pending in the caller's operation stays, and the nested run stops at once.
TEST_P(BuiltinCalls, AMainFunctionRunFromInsideARunKeepsThePendingError) {
  const std::string out = Run("void LOOP()\n{\nint r;\nr = raise() + runloop();\npick(1);\n}\n");
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(nested_loops, 1);
  EXPECT_TRUE(seen.empty());
  ASSERT_NE(SCRIPT_RUNTIME_ERROR, nullptr);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "first error");
  EXPECT_NE(out.find("first error"), std::string::npos) << out;
  EXPECT_EQ(out.find("second error"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Executors, BuiltinCalls,
                         ::testing::Values(SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE, SCRIPT_COMPILE_NATIVE));

class Refusals : public ::testing::Test {
 protected:
  void TearDown() override {
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    function_in_execution = nullptr;
  }
};

TEST_F(Refusals, TheFirstErrorOfARunIsKept) {
  SCRIPT_RUNTIME_ERROR = nullptr;
  Fonction loop;
  char name[] = "LOOP";
  loop.name = name;
  function_in_execution = &loop;
  ScriptRefuseOverbounds("getX", 12, 8);
  const char* first = SCRIPT_RUNTIME_ERROR;
  EXPECT_STREQ(first, "Overbounds (getX in LOOP) 12 of [0..8]");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "getX");
  // A second refusal of either kind leaves the pending text and name whole.
  ScriptRefuseOverbounds("getY", -1, 3);
  ScriptRefuse("getZ", kScriptPointerInvalid);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, first);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Overbounds (getX in LOOP) 12 of [0..8]");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "getX");
  SCRIPT_RUNTIME_ERROR = nullptr;
  ScriptRefuse("getZ", kScriptPointerInvalid);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Pointer is invalid.");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "getZ");
  loop.name = nullptr;
}

TEST_F(Refusals, ObjectIndicesAreCheckedAgainstTheirTable) {
  SCRIPT_RUNTIME_ERROR = nullptr;
  EXPECT_FALSE(WorldIndexOk(nullptr, 0, "getX"));
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Number of -World Objects- is overpassed.");
  SCRIPT_RUNTIME_ERROR = nullptr;
  EXPECT_FALSE(AddedIndexOk(nullptr, 0, "getAddX"));
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Number of -Additionnals- is overpassed.");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "getAddX");
}

// Entries of the API table that share both name and parameter count with an
// earlier one: a call reaches the first, so the later one binds a function
// only tests reach. A new pair must be added here knowingly.
TEST_F(Refusals, OnlyAScriptThreadIsRefusedAndOnlyItsOwnThread) {
  SCRIPT_RUNTIME_ERROR = nullptr;
  EXPECT_FALSE(ScriptOnScriptThread());
  EXPECT_FALSE(ScriptRefuseOnScriptThread("drawConsole"));
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  bool refused = false, marked_here = true;
  const char* message = nullptr;
  std::thread worker([&] {
    ScriptMarkScriptThread(true);
    refused = ScriptRefuseOnScriptThread("drawConsole");
    message = SCRIPT_RUNTIME_ERROR;
    ScriptMarkScriptThread(false);
  });
  worker.join();
  marked_here = ScriptOnScriptThread();
  EXPECT_TRUE(refused);
  EXPECT_STREQ(message, "Not allowed on a script thread.");
  EXPECT_FALSE(marked_here);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

TEST(ShadowedEntries, OnlyTheKnownPairsShareNameAndCount) {
  ActiveDebug(DEBUG_LIST);
  Program prog;
  VirtualTextFile file;
  file.Mem("{\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n}\n");
  ASSERT_TRUE(prog.ReadProgramFromFile(&file));
  file.Free();
  prog.Prepare(TranslateNames, kNoClasses);
  // The stubs follow the program's own functions, in table order.
  std::vector<const Fonction*> stubs;
  for (const Fonction* f = prog.functions; f; f = f->next)
    if (f->builtin) stubs.push_back(f);
  std::vector<int> entries;
  for (int e = REGISTRY_FIRST_FUNCTION; e < REGISTRY_LAST_END; e++) entries.push_back(e);
  ASSERT_EQ(stubs.size(), entries.size());
  const Fonction* first = prog.functions;
  int offset = 0;
  for (const Fonction* f = first; f && !f->builtin; f = f->next) offset++;
  std::vector<std::pair<int, int>> shadowed;
  for (size_t i = 0; i < stubs.size(); i++) {
    const Fonction* s = stubs[i];
    if (s->variadic) continue;
    const int at = prog.loop->QuelleFonctionCall(s->name, s->nparams) - offset;
    if (at != int(i)) shadowed.push_back({entries[size_t(at)], entries[i]});
  }
  const std::vector<std::pair<int, int>> known = {
      {322, 355},   {652, 2272},  {1345, 1351}, {1346, 1352}, {1347, 1353}, {1348, 1354}, {1349, 1355},
      {1350, 1356}, {1803, 2114}, {1805, 2113}, {1934, 2013}, {1956, 1962},
  };
  std::vector<std::pair<int, int>> sorted = shadowed;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, known);
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
}

}  // namespace
