// String building: a text of pieces appended one at a time, built again
// and again, by each of our executors (sprintf(buf, "%s%d,", buf, k), the
// script's way to append) beside Lua 5.4 (s = s .. k .. ","). Both copy the
// whole text at each append. The texts are compared byte for byte before
// anything is timed; the first run of each side (on a freshly prepared
// program or state) is printed apart.
#include <benchmark/benchmark.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>
#include <stdio.h>   // Required for: printf()
#include <string.h>  // Required for: strcmp()

#include <chrono>
#include <string>

#include "elapsed.h"
#include "pairs.h"
#include "run_programs.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"

namespace {

// Builds of a text: rounds times, pieces appends each.
struct Build {
  int rounds, pieces;
  std::string Label() const {
    return "string building, " + std::to_string(rounds) + " x " + std::to_string(pieces) + " appends";
  }
  std::string Ours() const {
    return "{\nchar buf[8192];\nvoid BUILD()\n{\nint r;\nint k;\nfor (r=0;r<" + std::to_string(rounds) +
           ";r++)\n{\nbuf[0] = 0;\nfor (k=0;k<" + std::to_string(pieces) +
           ";k++)\n{\nsprintf(buf, \"%s%d,\", buf, k);\n}\n}\n}\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\n}\n"
           "void CLOSE()\n{\n}\n}\n";
  }
  std::string Lua() const {
    return "return function()\n  local s\n  for r = 1, " + std::to_string(rounds) + " do\n    s = \"\"\n    for k = 0, " +
           std::to_string(pieces - 1) + " do s = s .. k .. \",\" end\n  end\n  return s\nend\n";
  }
};

// A long text (3,890 bytes: the copies dominate) and short ones (the
// appends' own cost dominates).
const Build kBuilds[] = {{20, 1000}, {20000, 16}};

const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

struct Ours {
  const char* label;
  int mode;
  Program* program = nullptr;
  Fonction* build = nullptr;

  bool Prepare(const std::string& text) {
    program = new Program();
    const bool ok = PrepareProgramText(program, text.c_str(), mode, kApi);
    for (Fonction* fn = ok ? program->functions : nullptr; fn; fn = fn->next)
      if (fn->name && strcmp(fn->name, "BUILD") == 0) build = fn;
    return build != nullptr;
  }
  std::string Run() {
    build->floatExecute(nullptr, nullptr);
    const Variable& v = program->globals[program->FindGlobal("buf")];
    return v.text ? std::string(v.text) : std::string();
  }
};

struct Lua {
  lua_State* L = nullptr;
  int fn = LUA_NOREF;
  bool Prepare(const std::string& chunk) {
    L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadbuffer(L, chunk.c_str(), chunk.size(), "build") != 0 || lua_pcall(L, 0, 1, 0) != 0) return false;
    fn = luaL_ref(L, LUA_REGISTRYINDEX);
    return true;
  }
  std::string Run() {
    lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
    std::string s;
    if (lua_pcall(L, 0, 1, 0) == 0) {
      size_t n = 0;
      const char* p = lua_tolstring(L, -1, &n);
      if (p) s.assign(p, n);
    }
    lua_pop(L, 1);
    return s;
  }
};

Ours sides[2][3] = {
    {{"tree", SCRIPT_COMPILE_TREE}, {"bytecode", SCRIPT_COMPILE_BYTECODE}, {"native", SCRIPT_COMPILE_NATIVE}},
    {{"tree", SCRIPT_COMPILE_TREE}, {"bytecode", SCRIPT_COMPILE_BYTECODE}, {"native", SCRIPT_COMPILE_NATIVE}}};
Lua luas[2];

void SetupBuild(int b) {
  const std::string label = kBuilds[b].Label();
  Lua* lua = &luas[b];
  if (!lua->Prepare(kBuilds[b].Lua())) {
    printf("%s: lua refused the chunk; not registered\n", label.c_str());
    return;
  }
  auto start = std::chrono::steady_clock::now();
  const std::string expected = lua->Run();
  printf("%s, first call: lua5.4 %.3f ms, %zu bytes\n", label.c_str(), MillisSince(start), expected.size());
  for (Ours& o : sides[b]) {
    if (!o.Prepare(kBuilds[b].Ours())) {
      printf("%s: %s: the script did not prepare; not registered\n", label.c_str(), o.label);
      return;
    }
    start = std::chrono::steady_clock::now();
    const std::string got = o.Run();
    printf("%s, first call: %s %.3f ms, %zu bytes\n", label.c_str(), o.label, MillisSince(start), got.size());
    if (got != expected) {
      printf("%s: %s's text differs from lua's; not registered\n", label.c_str(), o.label);
      return;
    }
  }
  const std::string peer = "script/lua5.4 " + label;
  benchmark::RegisterBenchmark(peer.c_str(), [lua](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(lua->Run());
  })->Unit(benchmark::kMillisecond);
  for (Ours& o : sides[b]) {
    const std::string name = std::string("script/run ") + o.label + " " + label;
    Ours* p = &o;
    benchmark::RegisterBenchmark(name.c_str(), [p](benchmark::State& st) {
      for (auto _ : st) benchmark::DoNotOptimize(p->Run());
      if (SCRIPT_RUNTIME_ERROR) st.SkipWithError(SCRIPT_RUNTIME_ERROR);
    })->Unit(benchmark::kMillisecond);
    AddPair(std::string("run ") + o.label + " " + label + " vs lua5.4", name, peer, 1.2);
  }
}

void Setup() {
  for (int b = 0; b < 2; b++) SetupBuild(b);
}

BenchSetup setup(Setup);

}  // namespace
