// The run programs in an embedded Lua (5.4 or LuaJIT, whichever headers the
// including file took): loaded once outside the timing, each program's
// function (a local of the chunk, from the table it returns) called through
// the C API; and the timing of any function the including file keeps in the
// registry. Included by one file per Lua.
#pragma once

#include <benchmark/benchmark.h>
#include <string.h>  // Required for: strlen()

#include <string>

#include "pairs.h"
#include "run_programs.h"

// The result of one call of the function kept in the registry at entry (no
// arguments, one number), -1e30 when the call fails.
inline double LuaEntryResult(lua_State* L, int entry) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, entry);
  const double result = lua_pcall(L, 0, 1, 0) == 0 ? lua_tonumber(L, -1) : -1e30;
  lua_pop(L, 1);
  return result;
}

// Registers name, timing calls of that function (in milliseconds); with an
// error, the benchmark stops with it instead.
inline void RegisterLuaEntry(lua_State* L, const std::string& name, int entry, const std::string& error) {
  benchmark::RegisterBenchmark(name.c_str(), [L, entry, error](benchmark::State& st) {
    if (!error.empty()) {
      st.SkipWithError(error.c_str());
      return;
    }
    for (auto _ : st) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, entry);
      lua_pcall(L, 0, 1, 0);
      benchmark::DoNotOptimize(lua_tonumber(L, -1));
      lua_pop(L, 1);
    }
  })->Unit(benchmark::kMillisecond);
}

// Registers "script/<peer> <name>" for each program and pairs it with ours.
// A state that refuses the text, or a result that differs from ours, marks
// the peer's benchmark as failed instead of timing it.
inline void RegisterLuaRuns(lua_State* L, const std::string& peer, double target) {
  bool loaded = luaL_loadbuffer(L, kRunLua, strlen(kRunLua), "runs") == 0 && lua_pcall(L, 0, 1, 0) == 0 &&
                lua_istable(L, -1);
  // The entry points, each kept in the registry.
  int entries[6];
  for (int k = 0; k < 6; k++) {
    if (loaded) lua_getfield(L, -1, kRunPrograms[k].entry);
    entries[k] = loaded && lua_isfunction(L, -1) ? luaL_ref(L, LUA_REGISTRYINDEX) : LUA_NOREF;
    if (loaded && entries[k] == LUA_NOREF) lua_pop(L, 1);
  }
  if (loaded) lua_pop(L, 1);
  for (int k = 0; k < 6; k++) {
    std::string error;
    const int entry = entries[k];
    if (entry == LUA_NOREF) {
      error = "lua refused the programs";
    } else {
      if (!RunResultsAgree(k, OurRunResult(k), LuaEntryResult(L, entry))) error = "result differs from ours";
    }
    std::string name = "script/" + peer + " " + kRunPrograms[k].name;
    RegisterLuaEntry(L, name, entry, error);
    AddPair("run " + std::string(kRunPrograms[k].name) + " vs " + peer, OurRunName(k), name, target);
  }
}
