// The statement shapes of statement_shapes.h, each in a loop of 1,000,000
// iterations, by tree walk, byte code and native code beside Lua 5.4 (local
// functions, 1-based tables). Every side's results are checked against the
// tree walk's before anything is timed. Printed at start: each shape's
// nanoseconds an iteration (median of alternating rounds, the first run of
// each beside it), the native / Lua 5.4 and native / tree ratios, their
// median and worst over the set (goals: median at most 0.5x Lua 5.4, no
// shape above 1.2x, none slower than the tree walk). The whole set is also
// registered as one benchmark a side and paired.
#include <benchmark/benchmark.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>
#include <math.h>    // Required for: fabs()
#include <stdio.h>   // Required for: printf()
#include <string.h>  // Required for: strcmp()

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "elapsed.h"
#include "pairs.h"
#include "run_programs.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "statement_shapes.h"

namespace {

using statement_shapes::kShapeCount;
using statement_shapes::kShapes;

const int kIterations = 1000000;
const int kRounds = 5;
// Lua computes in double precision, the script in single.
const double kLuaTolerance = 1e-4;

const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

struct Result {
  double ires, fres;
};

// One of our executors with the shapes' program prepared in its mode.
struct Ours {
  const char* label;
  int mode;
  Program* program = nullptr;
  std::vector<Fonction*> shapes;

  bool Prepare() {
    std::string text = "{\n" + statement_shapes::OurGlobals() + statement_shapes::OurFill();
    for (int k = 0; k < kShapeCount; k++) text += statement_shapes::OurFunction(k, kIterations);
    text += "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n}\n";
    program = new Program();
    std::string error;
    if (!PrepareProgramText(program, text.c_str(), mode, kApi, &error)) {
      if (!error.empty()) printf("shapes: %s: %s\n", label, error.c_str());
      return false;
    }
    Fonction* fill = Find("FILL");
    if (!fill) return false;
    fill->floatExecute(nullptr, nullptr);
    for (int k = 0; k < kShapeCount; k++) {
      shapes.push_back(Find(("S" + std::to_string(k)).c_str()));
      if (!shapes.back()) return false;
    }
    return true;
  }
  Fonction* Find(const char* name) {
    for (Fonction* f = program->functions; f; f = f->next)
      if (f->name && strcmp(f->name, name) == 0) return f;
    return nullptr;
  }
  Result Run(int k) {
    shapes[size_t(k)]->floatExecute(nullptr, nullptr);
    return {double(program->globals[program->FindGlobal("ires")].ival),
            double(program->globals[program->FindGlobal("fres")].fval)};
  }
};

struct Lua {
  lua_State* L = nullptr;
  int table = LUA_NOREF;
  bool Prepare() {
    L = luaL_newstate();
    luaL_openlibs(L);
    std::string chunk = statement_shapes::LuaChunk(kIterations);
    if (luaL_loadbuffer(L, chunk.c_str(), chunk.size(), "shapes") != 0 || lua_pcall(L, 0, 1, 0) != 0) return false;
    table = luaL_ref(L, LUA_REGISTRYINDEX);
    return true;
  }
  Result Run(int k) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, table);
    lua_rawgeti(L, -1, k + 1);
    Result r = {-1e30, -1e30};
    if (lua_pcall(L, 0, 2, 0) == 0) {
      // Lua's ints are 64 bits, the script's 32: compare the low 32 bits.
      const double ires = lua_isinteger(L, -2) ? double(int32_t(uint32_t(lua_tointeger(L, -2))))
                                               : lua_tonumber(L, -2);
      r = {ires, lua_tonumber(L, -1)};
      lua_pop(L, 2);
    } else {
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return r;
  }
};

Ours tree{"tree walk", SCRIPT_COMPILE_TREE, nullptr, {}};
Ours bytecode{"byte code", SCRIPT_COMPILE_BYTECODE, nullptr, {}};
Ours native{"native", SCRIPT_COMPILE_NATIVE, nullptr, {}};
Lua lua;

// A shape's text on one line of at most 44 characters.
std::string Label(const char* text) {
  std::string s;
  for (const char* p = text; *p; p++) s += *p == '\n' ? ' ' : *p;
  return s.size() > 44 ? s.substr(0, 41) + "..." : s;
}

bool Near(double a, double b, double tolerance) { return fabs(a - b) <= tolerance * fmax(1.0, fmax(fabs(a), fabs(b))); }

// Seconds of one run of shape k on side s (0 tree, 1 byte code, 2 native, 3 Lua).
double Time(int s, int k) {
  auto start = std::chrono::steady_clock::now();
  if (s == 3) lua.Run(k);
  else (s == 0 ? tree : s == 1 ? bytecode : native).Run(k);
  return MillisSince(start) * 1e-3;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

void RegisterSet(const std::string& name, int side) {
  benchmark::RegisterBenchmark(name.c_str(), [side](benchmark::State& st) {
    for (auto _ : st)
      for (int k = 0; k < kShapeCount; k++) Time(side, k);
    if (SCRIPT_RUNTIME_ERROR) st.SkipWithError(SCRIPT_RUNTIME_ERROR);
  })->Unit(benchmark::kMillisecond);
}

void Setup() {
  if (!tree.Prepare() || !bytecode.Prepare() || !native.Prepare()) {
    printf("shapes: the script did not prepare; not registered\n");
    return;
  }
  if (!lua.Prepare()) {
    printf("shapes: lua refused the shapes; not registered\n");
    return;
  }
  // First runs: timed, and every side checked against the tree walk (ints
  // exactly; native floats within 1e-6 for the x87's wider intermediates,
  // byte code's within 1e-6, Lua's within kLuaTolerance).
  const char* sides[4] = {"tree", "bytecode", "native", "lua5.4"};
  std::vector<std::vector<double>> times(size_t(kShapeCount), std::vector<double>(4 * kRounds));
  std::vector<double> first(4 * size_t(kShapeCount));
  int differ = 0;
  for (int k = 0; k < kShapeCount; k++) {
    Result r[4];
    for (int s = 0; s < 4; s++) {
      auto start = std::chrono::steady_clock::now();
      r[s] = s == 3 ? lua.Run(k) : (s == 0 ? tree : s == 1 ? bytecode : native).Run(k);
      first[4 * size_t(k) + size_t(s)] = MillisSince(start) * 1e-3;
    }
    for (int s = 1; s < 4; s++) {
      const double tolerance = s == 3 ? kLuaTolerance : 1e-6;
      if (r[s].ires != r[0].ires || !Near(r[s].fres, r[0].fres, tolerance)) {
        printf("shapes: \"%s\": %s gives %.9g, %.9g, the tree walk %.9g, %.9g\n", Label(kShapes[k].ours).c_str(),
               sides[s], r[s].ires, r[s].fres, r[0].ires, r[0].fres);
        differ++;
      }
    }
  }
  if (differ) {
    printf("shapes: %d result(s) differ; not registered\n", differ);
    return;
  }
  // Warm rounds, the sides in alternating order.
  for (int round = 0; round < kRounds; round++)
    for (int k = 0; k < kShapeCount; k++)
      for (int j = 0; j < 4; j++) {
        const int s = round % 2 ? 3 - j : j;
        times[size_t(k)][size_t(s * kRounds + round)] = Time(s, k);
      }
  printf("\nstatement shapes, %d iterations, one thread (ns an iteration: warm median of %d rounds; first run)\n",
         kIterations, kRounds);
  printf("results checked: ints exactly, floats within 1e-6 among ours and %g relative against Lua 5.4\n",
         kLuaTolerance);
  printf("%-6s %-44s %7s %7s %7s %7s  %7s %7s  %6s %6s\n", "kind", "shape", "tree", "bytec", "native", "lua5.4", "1stnat", "1stlua",
         "n/lua", "n/tree");
  std::vector<double> vs_lua, vs_tree;
  const double ns = 1e9 / kIterations;
  for (int k = 0; k < kShapeCount; k++) {
    double m[4];
    for (int s = 0; s < 4; s++)
      m[s] = Median(std::vector<double>(times[size_t(k)].begin() + s * kRounds,
                                        times[size_t(k)].begin() + (s + 1) * kRounds));
    std::vector<double> rl, rt;
    for (int round = 0; round < kRounds; round++) {
      const std::vector<double>& t = times[size_t(k)];
      rl.push_back(t[size_t(2 * kRounds + round)] / t[size_t(3 * kRounds + round)]);
      rt.push_back(t[size_t(2 * kRounds + round)] / t[size_t(round)]);
    }
    vs_lua.push_back(Median(rl));
    vs_tree.push_back(Median(rt));
    printf("%-6s %-44s %7.2f %7.2f %7.2f %7.2f  %7.2f %7.2f  %6.2f %6.2f%s\n", kShapes[k].kind,
           Label(kShapes[k].ours).c_str(), m[0] * ns, m[1] * ns,
           m[2] * ns, m[3] * ns, first[4 * size_t(k) + 2] * ns, first[4 * size_t(k) + 3] * ns, vs_lua.back(),
           vs_tree.back(), vs_lua.back() > 1.2 ? "  OVER 1.2x" : vs_tree.back() > 1.0 ? "  SLOWER than tree" : "");
  }
  const int slower = int(std::count_if(vs_tree.begin(), vs_tree.end(), [](double r) { return r > 1.0; }));
  printf("native / lua5.4 over %d shapes: median %.2f, worst %.2f (goals 0.50, 1.20); native / tree: median %.2f, "
         "worst %.2f, %d shape(s) slower natively\n\n",
         kShapeCount, Median(vs_lua), *std::max_element(vs_lua.begin(), vs_lua.end()), Median(vs_tree),
         *std::max_element(vs_tree.begin(), vs_tree.end()), slower);
  const std::string set = " statement shapes, " + std::to_string(kShapeCount) + " x 1M iterations";
  RegisterSet("script/run tree" + set, 0);
  RegisterSet("script/run native" + set, 2);
  RegisterSet("script/lua5.4" + set, 3);
  AddPair("run native" + set + " vs lua5.4", "script/run native" + set, "script/lua5.4" + set, 0.5);
  AddPair("run native" + set + " vs tree walk", "script/run native" + set, "script/run tree" + set, 1.0);
}

BenchSetup setup(Setup);

}  // namespace
