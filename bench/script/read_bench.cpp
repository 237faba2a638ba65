// Reading a generated 2,000-line script (200 functions, every statement kind)
// into a program, beside Lua 5.4 loading the same program written in Lua
// (luaL_loadbuffer in a fresh lua_State).
#include <benchmark/benchmark.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include <string>

#include "long_script.h"
#include "pairs.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

using long_script::LuaScript;
using long_script::OurScript;

void Setup() {
  static const std::string ours = OurScript();
  static const std::string lua = LuaScript();
  benchmark::RegisterBenchmark("script/read 2000 lines", [](benchmark::State& st) {
    ActiveDebug(DEBUG_LIST);
    for (auto _ : st) {
      Program* p = new Program();
      VirtualTextFile f;
      f.Mem(ours.c_str());
      bool ok = p->ReadProgramFromFile(&f);
      benchmark::DoNotOptimize(ok);
      f.Free();
      delete p;
    }
    if (list_debug_strings.Count() != 0) st.SkipWithError("the script did not read cleanly");
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
  });
  benchmark::RegisterBenchmark("script/lua load 2000 lines", [](benchmark::State& st) {
    for (auto _ : st) {
      lua_State* L = luaL_newstate();
      int r = luaL_loadbuffer(L, lua.data(), lua.size(), "bench");
      benchmark::DoNotOptimize(r);
      lua_close(L);
      if (r != LUA_OK) st.SkipWithError("lua refused the script");
    }
  });
  AddPair("script read 2,000 lines vs Lua luaL_loadbuffer", "script/read 2000 lines", "script/lua load 2000 lines", 5.0);
}

BenchSetup setup(Setup);

}  // namespace
