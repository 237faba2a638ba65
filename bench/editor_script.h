// A scene script read and prepared as the editor prepares it (against the
// editor's API table) in one compile mode, for the benchmarks that run scripts
// calling built-ins.
#pragma once

#include <benchmark/benchmark.h>
#include <math.h>  // Required for: NAN
#include <stdint.h>
#include <stdio.h>

#include <chrono>
#include <string>

#include "editor/prog/translate.h"
#include "elapsed.h"
#include "pairs.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

// A compile mode a benchmark runs its script in: the mode, its label in the
// benchmark names, its label in the pair and the pair's goal.
struct ScriptBenchMode {
  int mode;
  const char* label;
  const char* pair;
  double goal;
};

// The program of text prepared in mode, with a LOOP; null (its first message
// printed under bench) when it does not read, prepare cleanly or keep the mode.
inline Program* PrepareEditorScript(const char* text, int mode, const char* bench) {
  ActiveDebug(DEBUG_LIST);
  CleanDebug();
  Program* p = new Program();
  p->compile_mode = uint8_t(mode);
  VirtualTextFile f;
  f.Mem(text);
  const bool ok = p->ReadProgramFromFile(&f) && p->Prepare(Translate, nullptr) && list_debug_strings.Count() == 0;
  f.Free();
  if (!ok && list_debug_strings.First) printf("%s: %s\n", bench, list_debug_strings.First->data);
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
  if (ok && p->loop && p->compile_mode == mode) return p;
  delete p;
  return nullptr;
}

// One LOOP as the editor runs it; the global res, NAN after a run-time error.
inline double RunEditorLoop(Program* p, const Variable* res) {
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  function_in_execution = p->loop;
  p->loop->floatExecute(nullptr, nullptr);
  return SCRIPT_RUNTIME_ERROR ? NAN : double(res->fval);
}

// A benchmark "name" timing p's LOOP, or skipped with error when that is not
// empty (the check before timing failed) or after a run-time error.
inline void RegisterEditorLoop(const std::string& name, Program* p, const Variable* res, const std::string& error) {
  benchmark::RegisterBenchmark(name.c_str(), [p, res, error](benchmark::State& st) {
    if (!error.empty()) {
      st.SkipWithError(error.c_str());
      return;
    }
    for (auto _ : st) benchmark::DoNotOptimize(RunEditorLoop(p, res));
    if (SCRIPT_RUNTIME_ERROR) st.SkipWithError(SCRIPT_RUNTIME_ERROR);
  })->Unit(benchmark::kMillisecond);
}

// The script text in the three executors beside a peer already registered as
// peer_name, whose result is peer: "script/<group> <mode> <label>" each, its
// LOOP's global res checked against peer before timing (that first call's time
// printed), paired as "<pair> <mode>, <label> vs <peer_label>" with the goals
// native, byte code and tree walk.
inline void RegisterEditorScriptModes(const char* text, const std::string& group, const std::string& pair,
                                      const std::string& label, double peer, const std::string& peer_name,
                                      const std::string& peer_label, const double goals[3]) {
  const ScriptBenchMode modes[] = {
      {SCRIPT_COMPILE_NATIVE, "native", "native", goals[0]},
      {SCRIPT_COMPILE_BYTECODE, "bytecode", "bytecode", goals[1]},
      {SCRIPT_COMPILE_TREE, "tree", goals[2] >= 1000.0 ? "tree walk (reported)" : "tree walk", goals[2]},
  };
  for (const ScriptBenchMode& m : modes) {
    Program* p = PrepareEditorScript(text, m.mode, group.c_str());
    std::string error = p ? "" : std::string(m.label) + ": the script did not prepare in its mode";
    const Variable* res = p ? &p->globals[p->FindGlobal("res")] : nullptr;
    const auto start = std::chrono::steady_clock::now();
    if (p && RunEditorLoop(p, res) != peer) error = std::string(m.label) + ": result differs from the peer's";
    if (p) printf("%s, first call: %s %.3f ms\n", group.c_str(), m.label, MillisSince(start));
    const std::string name = "script/" + group + " " + m.label + " " + label;
    RegisterEditorLoop(name, p, res, error);
    AddPair(pair + " " + m.pair + ", " + label + " vs " + peer_label, name, peer_name, m.goal);
  }
}

// The same beside Lua 5.4: goals native 1.0x and byte code 2.0x, the tree walk
// printed.
inline void RegisterEditorScriptModes(const char* text, const std::string& group, const std::string& pair,
                                      const std::string& label, double peer, const std::string& peer_name) {
  const double goals[3] = {1.0, 2.0, 1000.0};  // no goal for the tree walk: the figure is printed
  RegisterEditorScriptModes(text, group, pair, label, peer, peer_name, "lua5.4", goals);
}
