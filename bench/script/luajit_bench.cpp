// Running the six programs by tree walk beside LuaJIT, with its JIT on and
// off (the interpreter alone), in an executable of its own: LuaJIT's lua_*
// names clash with Lua 5.4's. No target: the figures are for reference.
#include <luajit-2.1/lua.hpp>  // the C headers inside extern "C"

#include <limits>

#include "lua_runs.h"

namespace {

void Setup() {
  if (!RegisterOurRuns()) return;
  const double none = std::numeric_limits<double>::infinity();
  lua_State* jit = luaL_newstate();
  luaL_openlibs(jit);
  luaJIT_setmode(jit, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
  RegisterLuaRuns(jit, "luajit", none);
  lua_State* interp = luaL_newstate();
  luaL_openlibs(interp);
  luaJIT_setmode(interp, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
  RegisterLuaRuns(interp, "luajit-interpreter", none);
  // Native code: at most the interpreter's time on the three loops.
  if (!RegisterOurNativeRuns()) return;
  for (int k = 0; k < 6; k++) {
    std::string name = kRunPrograms[k].name;
    AddPair("run native " + name + " vs luajit-interpreter", OurNativeRunName(k), "script/luajit-interpreter " + name,
            k >= 1 && k <= 3 ? 1.0 : none);
    AddPair("run native " + name + " vs luajit", OurNativeRunName(k), "script/luajit " + name, none);
  }
}

BenchSetup setup(Setup);

}  // namespace
