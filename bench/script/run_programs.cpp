// The six run benchmarks in the three languages, and our side: the script
// read and prepared once, each program's function run by tree walk.
#include "run_programs.h"

#include <benchmark/benchmark.h>
#include <math.h>    // Required for: fabs(), fabsf()
#include <string.h>  // Required for: strcmp()

#include "long_script.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

const RunProgram kRunPrograms[6] = {
    {"fib(27)", "P1", false},
    {"int loop 4M total += i % 7", "P2", false},
    {"float multiply-add 1000x1000", "P3", true},
    {"100,000-float array summed 100 times", "P4", true},
    {"1M calls of a two-float script function", "P5", true},
    {"1M calls of a trivial built-in", "P6", true},
};

namespace {

const char kScript[] =
    "{\n"
    "int ires;\nfloat fres;\nfloat arr[100000];\n"
    "int fib(int n)\n{\nif (n<2)\n{\nreturn n;\n}\nreturn fib(n-1)+fib(n-2);\n}\n"
    "float mad(float a, float b)\n{\nreturn a*b+1;\n}\n"
    "void P1()\n{\nires = fib(27);\n}\n"
    "void P2()\n{\nint i;\nint n;\nint total;\ntotal = 0;\nn = 4000000;\n"
    "for (i=0;i<n;i++)\n{\ntotal += i % 7;\n}\nires = total;\n}\n"
    "void P3()\n{\nint i;\nint j;\nint n;\nfloat s;\nn = 1000;\ns = 0;\n"
    "for (i=0;i<n;i++)\n{\nfor (j=0;j<n;j++)\n{\ns = s * 0.999 + 1.5;\n}\n}\nfres = s;\n}\n"
    "void P4()\n{\nint i;\nint k;\nint n;\nint m;\nfloat s;\nfloat t;\nn = 100000;\nm = 100;\nt = 0;\n"
    "for (k=0;k<m;k++)\n{\ns = 0;\nfor (i=0;i<n;i++)\n{\ns = s + arr[i];\n}\nt = t + s;\n}\nfres = t;\n}\n"
    "void P5()\n{\nint i;\nint n;\nfloat s;\nfloat h;\nfloat t;\nn = 1000000;\ns = 0;\nh = 0.5;\nt = 2.0;\n"
    "for (i=0;i<n;i++)\n{\ns = s + mad(h, t);\n}\nfres = s;\n}\n"
    "void P6()\n{\nint i;\nint n;\nfloat s;\nfloat h;\nn = 1000000;\ns = 0;\nh = 0-0.5;\n"
    "for (i=0;i<n;i++)\n{\ns = s + absf(h);\n}\nfres = s;\n}\n"
    "void FILL()\n{\nint i;\nint n;\nn = 100000;\nfor (i=0;i<n;i++)\n{\narr[i] = (i % 4) * 0.5;\n}\n}\n"
    "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n"
    "}\n";

float AbsF(Variable* args) { return fabsf(args[0].fval); }

const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "float absf(float x)", nullptr, nullptr, nullptr, AbsF, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

Program* program = nullptr;
Program* native_program = nullptr;

Fonction* Find(const char* name, Program* in = nullptr) {
  for (Fonction* f = (in ? in : program)->functions; f; f = f->next)
    if (f->name && strcmp(f->name, name) == 0) return f;
  return nullptr;
}

double Result(int k) {
  int g = program->FindGlobal(kRunPrograms[k].is_float ? "fres" : "ires");
  return kRunPrograms[k].is_float ? double(program->globals[g].fval) : double(program->globals[g].ival);
}

}  // namespace

// As Lua programmers write it: local functions and a 1-based table, the
// built-in taken into a local; the chunk returns its entry points by name.
const char kRunLua[] =
    "local abs = math.abs\n"
    "local function fib(n)\n  if n < 2 then return n end\n  return fib(n-1) + fib(n-2)\nend\n"
    "local function mad(a, b)\n  return a*b+1\nend\n"
    "local function P1()\n  return fib(27)\nend\n"
    "local function P2()\n  local total = 0\n  for i = 0, 3999999 do total = total + i % 7 end\n  return total\nend\n"
    "local function P3()\n  local s = 0.0\n  for i = 1, 1000 do\n    for j = 1, 1000 do s = s * 0.999 + 1.5 end\n"
    "  end\n  return s\nend\n"
    "local arr = {}\nfor i = 1, 100000 do arr[i] = ((i - 1) % 4) * 0.5 end\n"
    "local function P4()\n  local t = 0.0\n  for k = 1, 100 do\n    local s = 0.0\n"
    "    for i = 1, 100000 do s = s + arr[i] end\n"
    "    t = t + s\n  end\n  return t\nend\n"
    "local function P5()\n  local s, h, t = 0.0, 0.5, 2.0\n  for i = 1, 1000000 do s = s + mad(h, t) end\n"
    "  return s\nend\n"
    "local function P6()\n  local s, h = 0.0, -0.5\n  for i = 1, 1000000 do s = s + abs(h) end\n  return s\nend\n"
    "return {P1 = P1, P2 = P2, P3 = P3, P4 = P4, P5 = P5, P6 = P6}\n";

const char kRunPython[] =
    "def fib(n):\n    if n < 2:\n        return n\n    return fib(n-1) + fib(n-2)\n"
    "def mad(a, b):\n    return a*b+1\n"
    "def P1():\n    return fib(27)\n"
    "def P2():\n    total = 0\n    for i in range(4000000):\n        total += i % 7\n    return total\n"
    "def P3():\n    s = 0.0\n    for i in range(1000):\n        for j in range(1000):\n"
    "            s = s * 0.999 + 1.5\n"
    "    return s\n"
    "arr = [(i % 4) * 0.5 for i in range(100000)]\n"
    "def P4():\n    t = 0.0\n    for k in range(100):\n        s = 0.0\n        for i in range(100000):\n"
    "            s = s + arr[i]\n        t = t + s\n    return t\n"
    "def P5():\n    s, h, t = 0.0, 0.5, 2.0\n    for i in range(1000000):\n        s = s + mad(h, t)\n    return s\n"
    "def P6():\n    s, h = 0.0, -0.5\n    for i in range(1000000):\n        s = s + abs(h)\n    return s\n";

std::string OurRunName(int k) { return std::string("script/run ") + kRunPrograms[k].name; }

bool PrepareProgramText(Program* p, const char* text, int mode, const TranslationVars* api, std::string* error) {
  ActiveDebug(DEBUG_LIST);
  CleanDebug();
  p->compile_mode = uint8_t(mode);
  VirtualTextFile f;
  f.Mem(text);
  const bool ok = p->ReadProgramFromFile(&f) && p->Prepare(api, nullptr) && list_debug_strings.Count() == 0;
  f.Free();
  if (!ok && error && list_debug_strings.First) *error = list_debug_strings.First->data;
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
  return ok;
}

bool RegisterOurRuns() {
  if (!program) {
    program = new Program();
    const bool ok = PrepareProgramText(program, kScript, program->compile_mode, kApi);
    Fonction* fill = ok ? Find("FILL") : nullptr;
    if (!fill) return false;
    fill->floatExecute(nullptr, nullptr);
  }
  for (int k = 0; k < 6; k++) {
    Fonction* fn = Find(kRunPrograms[k].entry);
    if (!fn) return false;
    benchmark::RegisterBenchmark(OurRunName(k).c_str(), [fn](benchmark::State& st) {
      for (auto _ : st) fn->floatExecute(nullptr, nullptr);
      if (SCRIPT_RUNTIME_ERROR) st.SkipWithError(SCRIPT_RUNTIME_ERROR);
    })->Unit(benchmark::kMillisecond);
  }
  return true;
}

namespace {

// The programs prepared in another compile mode, each run once and checked
// against the tree walk, registered as "script/run <label> <name>".
bool RegisterModeRuns(int mode, Program*& prepared, const char* label) {
  if (!prepared) {
    prepared = new Program();
    const bool ok = PrepareProgramText(prepared, kScript, mode, kApi);
    Fonction* fill = ok ? Find("FILL", prepared) : nullptr;
    if (!fill) return false;
    fill->floatExecute(nullptr, nullptr);
  }
  for (int k = 0; k < 6; k++) {
    Fonction* fn = Find(kRunPrograms[k].entry, prepared);
    if (!fn) return false;
    std::string error;
    fn->floatExecute(nullptr, nullptr);
    int g = prepared->FindGlobal(kRunPrograms[k].is_float ? "fres" : "ires");
    double r = kRunPrograms[k].is_float ? double(prepared->globals[g].fval) : double(prepared->globals[g].ival);
    if (!RunResultsAgree(k, OurRunResult(k), r)) error = std::string(label) + " result differs from the tree walk's";
    std::string name = std::string("script/run ") + label + " " + kRunPrograms[k].name;
    benchmark::RegisterBenchmark(name.c_str(), [fn, error](benchmark::State& st) {
      if (!error.empty()) {
        st.SkipWithError(error.c_str());
        return;
      }
      for (auto _ : st) fn->floatExecute(nullptr, nullptr);
      if (SCRIPT_RUNTIME_ERROR) st.SkipWithError(SCRIPT_RUNTIME_ERROR);
    })->Unit(benchmark::kMillisecond);
  }
  return true;
}

Program* bytecode_program = nullptr;

}  // namespace

std::string OurNativeRunName(int k) { return std::string("script/run native ") + kRunPrograms[k].name; }

bool RegisterOurNativeRuns() { return RegisterModeRuns(SCRIPT_COMPILE_NATIVE, native_program, "native"); }

std::string OurByteCodeRunName(int k) { return std::string("script/run bytecode ") + kRunPrograms[k].name; }

bool RegisterOurByteCodeRuns() { return RegisterModeRuns(SCRIPT_COMPILE_BYTECODE, bytecode_program, "bytecode"); }

double OurRunResult(int k) {
  Fonction* fn = program ? Find(kRunPrograms[k].entry) : nullptr;
  if (!fn) return NAN;
  fn->floatExecute(nullptr, nullptr);
  return Result(k);
}

bool RunResultsAgree(int k, double ours, double peer) {
  // Our floats are single precision: the sums are exact, the multiply-add
  // settles near 1500 in both precisions.
  if (!kRunPrograms[k].is_float) return ours == peer;
  return fabs(ours - peer) <= 1e-3 * fabs(peer) + 1e-3;
}

namespace {

int Print(Variable*) { return 0; }

const TranslationVars kCompileApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int print(...)", nullptr, nullptr, Print, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void RegisterLongScriptCompile(const char* name, int mode) {
  static std::string ours;
  if (ours.empty()) {
    ours = long_script::OurScript();
    // The main functions a prepared script needs, inside its outer braces.
    ours.insert(ours.size() - 2, "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n");
  }
  benchmark::RegisterBenchmark(name, [mode](benchmark::State& st) {
    ActiveDebug(DEBUG_LIST);
    CleanDebug();
    for (auto _ : st) {
      Program* p = new Program();
      p->compile_mode = uint8_t(mode);
      VirtualTextFile f;
      f.Mem(ours.c_str());
      bool ok = p->ReadProgramFromFile(&f) && p->Prepare(kCompileApi, nullptr);
      benchmark::DoNotOptimize(ok);
      f.Free();
      delete p;
    }
    if (list_debug_strings.Count() != 0) st.SkipWithError(list_debug_strings.First->data);
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
  });
}
