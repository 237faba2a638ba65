// Reading a generated 2,000-line script (200 functions, every statement kind)
// into a program, beside Lua 5.4 loading the same program written in Lua
// (luaL_loadbuffer in a fresh lua_State).
#include <benchmark/benchmark.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include <string>

#include "pairs.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

const int kFunctions = 200;

// Ten lines a function: even ones loop, branch and call; odd ones switch.
std::string OurScript() {
  std::string s = "{\nint total = 0;\nfloat scale[4] = {1.5, 2.5, 3.5, 4.5};\n";
  for (int n = 0; n < kFunctions; n++) {
    std::string k = std::to_string(n);
    if (n % 2 == 0)
      s += "int f" + k + "(int a, float b)\n{\nint i;\nfor (i=0;i<10;i++) a = a + i;\nif (a<b) a=1;\n"
           "else a=2;\nwhile (b<3) b=b+0.5;\nprint(\"value\", a);\nreturn a*2;\n}\n";
    else
      s += "float g" + k + "(int a)\n{\nswitch (a)\n{\ncase 1:\na = a + 1;\nbreak;\n}\nreturn a;\n}\n";
  }
  return s + "}\n";
}

std::string LuaScript() {
  std::string s = "local total = 0\nlocal scale = {1.5, 2.5, 3.5, 4.5}\n";
  for (int n = 0; n < kFunctions; n++) {
    std::string k = std::to_string(n);
    if (n % 2 == 0)
      s += "function f" + k + "(a, b)\n  local i\n  for i=0,9 do a = a + i end\n  if a<b then a=1\n"
           "  else a=2 end\n  while b<3 do b=b+0.5 end\n  print(\"value\", a)\n  return a*2\nend\n";
    else
      s += "function g" + k + "(a)\n  if a == 1 then\n    a = a + 1\n  end\n  return a\nend\n";
  }
  return s;
}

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
