// Preparing a ten-line script against the editor's full API table (every
// variable and built-in bound, as the editor's scripts are prepared; one
// function object per built-in, made anew for every program) beside
// registering the same built-in names as C functions in a fresh Lua 5.4 state.
#include <benchmark/benchmark.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <malloc.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/prog/translate.h"
#include "pairs.h"
#include "script/program.h"
#include "script/registry.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

const char kScript[] =
    "{\nint total = 0;\nvoid OPEN()\n{\ntotal = 1;\n}\nvoid LOOP()\n{\ntotal = total + 1;\n}\n"
    "void CLOSE()\n{\n}\n}\n";

// The built-ins' script names, as the table's signatures give them.
std::vector<std::string> BuiltinNames() {
  std::vector<std::string> names;
  for (int i = REGISTRY_FIRST_FUNCTION; i < REGISTRY_LAST_END; i++) {
    const char* s = Translate[i].text;
    const char* paren = s ? strchr(s, '(') : nullptr;
    if (!paren) continue;
    const char* start = paren;
    while (start > s && start[-1] != ' ' && start[-1] != '*') start--;
    names.emplace_back(start, paren);
  }
  return names;
}

int Nothing(lua_State*) { return 0; }

Program* PrepareOnce() {
  Program* p = new Program();
  VirtualTextFile f;
  f.Mem(kScript);
  bool ok = p->ReadProgramFromFile(&f) && p->Prepare(Translate, nullptr);
  f.Free();
  if (!ok) {
    delete p;
    return nullptr;
  }
  return p;
}

void Setup() {
  static const std::vector<std::string> names = BuiltinNames();
  {
    size_t before = mallinfo2().uordblks;
    Program* p = PrepareOnce();
    size_t after = mallinfo2().uordblks;
    printf("prepared ten-line program: %zu bytes held, %zu built-ins\n", after - before, names.size());
    delete p;
  }
  benchmark::RegisterBenchmark("script/prepare ten lines", [](benchmark::State& st) {
    for (auto _ : st) {
      Program* p = PrepareOnce();
      if (!p) st.SkipWithError("the script did not prepare");
      delete p;
    }
  });
  benchmark::RegisterBenchmark("script/lua register builtins", [](benchmark::State& st) {
    for (auto _ : st) {
      lua_State* L = luaL_newstate();
      for (const std::string& n : names) lua_register(L, n.c_str(), Nothing);
      lua_close(L);
    }
  });
  AddPair("script prepare with the full API table vs Lua registering the built-ins", "script/prepare ten lines",
          "script/lua register builtins", 10.0);
}

BenchSetup setup(Setup);

}  // namespace
