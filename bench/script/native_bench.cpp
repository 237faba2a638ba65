// The six run programs compiled to native code, beside Lua 5.4 (targets: at
// most 0.5x on the int loop, the multiply-add and the array sum, at most 1.0x
// on fib and the calls) and the tree walk; and read + prepare + compile of
// the 2,000-line script in native mode beside tree mode (at most 1.5x).
#include <benchmark/benchmark.h>

#include "long_script.h"
#include "pairs.h"
#include "run_programs.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

int Print(Variable*) { return 0; }

const TranslationVars kCompileApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int print(...)", nullptr, nullptr, Print, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

void Setup() {
  static std::string ours = long_script::OurScript();
  ours.insert(ours.size() - 2, "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n");
  benchmark::RegisterBenchmark("script/read+prepare+compile native 2000 lines", [](benchmark::State& st) {
    ActiveDebug(DEBUG_LIST);
    CleanDebug();
    for (auto _ : st) {
      Program* p = new Program();
      p->compile_mode = SCRIPT_COMPILE_NATIVE;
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
  AddPair("script compile native vs tree, 2,000 lines", "script/read+prepare+compile native 2000 lines",
          "script/read+prepare+compile 2000 lines", 1.5);
  if (!RegisterOurNativeRuns()) return;
  const double targets[6] = {1.0, 0.5, 0.5, 0.5, 1.0, 1.0};
  for (int k = 0; k < 6; k++) {
    std::string name = kRunPrograms[k].name;
    AddPair("run native " + name + " vs lua5.4", OurNativeRunName(k), "script/lua5.4 " + name, targets[k]);
    AddPair("run native " + name + " vs tree walk", OurNativeRunName(k), OurRunName(k), 1.0);
  }
}

BenchSetup setup(Setup);

}  // namespace
