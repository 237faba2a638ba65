// The six run programs compiled to native code, beside Lua 5.4 (targets: at
// most 0.5x on the int loop, the multiply-add and the array sum, at most 1.0x
// on fib and the calls) and the tree walk; and read + prepare + compile of
// the 2,000-line script in native mode beside tree mode (at most 1.5x).
#include <benchmark/benchmark.h>

#include "pairs.h"
#include "run_programs.h"
#include "script/program.h"

namespace {

void Setup() {
  RegisterLongScriptCompile("script/read+prepare+compile native 2000 lines", SCRIPT_COMPILE_NATIVE);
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
