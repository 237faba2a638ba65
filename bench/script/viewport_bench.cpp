// Points placed on the screen from a script: a LOOP calling
// mulViewProjViewport(v) on 100,000 points (a 200 x 200 x 3 lattice in front
// of the eye at (0, 0, -10) looking at the origin, on a 1024 x 768 view),
// prepared against the editor's API table, in each executor; beside Lua 5.4
// calling a registered C function that does the same transform (the three
// floats read from a table, the product with the view, projection and viewport
// matrix, the division by w, the three written back), as a Lua binding writes
// it. Before timing, a second function of each side stores every point it
// placed and the 300,000 floats must be equal; the loops' sums must agree
// (ours adds in float, Lua in double). Warm calls, and first calls (a forked
// child that prepares the program or loads the chunk untimed, then one timed
// run). Goals: byte code and native at most 2x Lua 5.4; the tree walk printed.
#include <benchmark/benchmark.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>
#include <math.h>    // Required for: NAN, fabs()
#include <stdio.h>   // Required for: printf()
#include <string.h>  // Required for: strlen()

#include <string>
#include <vector>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "editor_script.h"
#include "first_call.h"
#include "lua_runs.h"
#include "pairs.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "scene/qel.h"
#include "shader/vertexprogram.h"  // Required for: ShaderInstallCompiler()
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/registry.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/script_anim.h"  // Required for: VIEW_PROJ_VIEWPORT

namespace {

const char kLabel[] = "100k mulViewProjViewport(v)";
const int kPoints = 100000;

const char kScript[] =
    "{\n"
    "float res;\nfloat px[100000];\nfloat py[100000];\nfloat pz[100000];\n"
    "void OPEN()\n{\nsetCamera(0.0, 0.0, -10.0);\nsetTarget(0.0, 0.0, 0.0);\nrenderSettings();\nmatricesLoad();\n}\n"
    "void LOOP()\n{\nint i;\nint n;\nint a;\nint b;\nint c;\nfloat s;\nvector v;\nn = 100000;\ns = 0;\n"
    "for (i=0;i<n;i++)\n{\na = i % 200;\nb = i / 200;\nb = b % 200;\nc = i / 40000;\n"
    "v.x = a - 100;\nv.y = b - 100;\nv.z = c * 10 + 20;\nmulViewProjViewport(v);\ns = s + v.x + v.y;\n}\n"
    "res = s;\n}\n"
    "void CHECK()\n{\nint i;\nint n;\nint a;\nint b;\nint c;\nvector v;\nn = 100000;\n"
    "for (i=0;i<n;i++)\n{\na = i % 200;\nb = i / 200;\nb = b % 200;\nc = i / 40000;\n"
    "v.x = a - 100;\nv.y = b - 100;\nv.z = c * 10 + 20;\nmulViewProjViewport(v);\n"
    "px[i] = v.x;\npy[i] = v.y;\npz[i] = v.z;\n}\n}\n"
    "void CLOSE()\n{\n}\n"
    "}\n";

// As Lua programmers write it: the built-in taken into a local, the vector a
// table of its three fields; the chunk returns the run and the check.
const char kLua[] =
    "local mulViewProjViewport = mulViewProjViewport\n"
    "local function run()\n"
    "  local s = 0.0\n  local v = {x = 0.0, y = 0.0, z = 0.0}\n"
    "  for i = 0, 99999 do\n"
    "    v.x = i % 200 - 100\n    v.y = (i // 200) % 200 - 100\n    v.z = (i // 40000) * 10 + 20\n"
    "    mulViewProjViewport(v)\n    s = s + v.x + v.y\n  end\n"
    "  return s\n"
    "end\n"
    "local function check(out)\n"
    "  local v = {x = 0.0, y = 0.0, z = 0.0}\n"
    "  for i = 0, 99999 do\n"
    "    v.x = i % 200 - 100\n    v.y = (i // 200) % 200 - 100\n    v.z = (i // 40000) * 10 + 20\n"
    "    mulViewProjViewport(v)\n    out[3 * i + 1] = v.x\n    out[3 * i + 2] = v.y\n    out[3 * i + 3] = v.z\n"
    "  end\n"
    "end\n"
    "return run, check\n";

// The point of the table at argument 1 by the view, projection and viewport
// product, divided by w.
int LuaMulViewProjViewport(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "x");
  lua_getfield(L, 1, "y");
  lua_getfield(L, 1, "z");
  const float x = (float)lua_tonumber(L, -3), y = (float)lua_tonumber(L, -2), z = (float)lua_tonumber(L, -1);
  lua_pop(L, 3);
  const float* e = VIEW_PROJ_VIEWPORT.m;
  const float w = x * e[3] + y * e[7] + z * e[11] + e[15];
  const float ox = (x * e[0] + y * e[4] + z * e[8] + e[12]) / w;
  const float oy = (x * e[1] + y * e[5] + z * e[9] + e[13]) / w;
  const float oz = (x * e[2] + y * e[6] + z * e[10] + e[14]) / w;
  lua_pushnumber(L, ox);
  lua_setfield(L, 1, "x");
  lua_pushnumber(L, oy);
  lua_setfield(L, 1, "y");
  lua_pushnumber(L, oz);
  lua_setfield(L, 1, "z");
  return 0;
}

// A Lua state with the binding and the chunk loaded: the run kept in the
// registry at *run, the check at *check; null when the chunk is refused.
lua_State* NewLua(int* run, int* check) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_register(L, "mulViewProjViewport", LuaMulViewProjViewport);
  if (luaL_loadbuffer(L, kLua, strlen(kLua), "viewport") != 0 || lua_pcall(L, 0, 2, 0) != 0 ||
      !lua_isfunction(L, -1) || !lua_isfunction(L, -2)) {
    lua_close(L);
    return nullptr;
  }
  *check = luaL_ref(L, LUA_REGISTRYINDEX);
  *run = luaL_ref(L, LUA_REGISTRYINDEX);
  return L;
}

// The points Lua's check placed, x y z after each other.
std::vector<float> LuaPoints(lua_State* L, int check) {
  std::vector<float> out;
  lua_rawgeti(L, LUA_REGISTRYINDEX, check);
  lua_createtable(L, 3 * kPoints, 0);
  lua_pushvalue(L, -1);
  lua_insert(L, -3);
  if (lua_pcall(L, 1, 0, 0) != 0) {
    lua_pop(L, 2);
    return out;
  }
  for (int i = 1; i <= 3 * kPoints; ++i) {
    lua_rawgeti(L, -1, i);
    out.push_back((float)lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return out;
}

Fonction* Function(Program* p, const char* name) {
  for (Fonction* f = p->functions; f; f = f->next)
    if (f->name && !strcmp(f->name, name)) return f;
  return nullptr;
}

// A run of f as the editor runs LOOP; the global res, NAN after a run-time error.
double Run(Program* p, Fonction* f) {
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  function_in_execution = f;
  f->floatExecute(nullptr, nullptr);
  return SCRIPT_RUNTIME_ERROR ? NAN : double(p->globals[p->FindGlobal("res")].fval);
}

// The program prepared in mode, its OPEN run (the camera and the matrices).
Program* PrepareIn(int mode) {
  Program* p = PrepareEditorScript(kScript, mode, "viewport bench");
  if (p && p->open && Function(p, "CHECK")) {
    Run(p, p->open);
    if (!SCRIPT_RUNTIME_ERROR) return p;
  }
  delete p;
  return nullptr;
}

// The points our CHECK placed.
std::vector<float> OurPoints(Program* p) {
  std::vector<float> out;
  Run(p, Function(p, "CHECK"));
  if (SCRIPT_RUNTIME_ERROR) return out;
  const float* x = p->globals[p->FindGlobal("px")].fdata;
  const float* y = p->globals[p->FindGlobal("py")].fdata;
  const float* z = p->globals[p->FindGlobal("pz")].fdata;
  for (int i = 0; i < kPoints; ++i) out.insert(out.end(), {x[i], y[i], z[i]});
  return out;
}

bool SumsAgree(double ours, double lua) { return fabs(ours - lua) <= 1e-3 * fabs(lua) + 1.0; }

void Setup() {
  DuzodInstallRecording();
  ShaderInstallCompiler();
  if (Render.InitVideoWindowed(1024, 768, 0) != 1) {
    fprintf(stderr, "viewport bench: no video on the recording back end\n");
    return;
  }
  // The editor's view of that size, its focal as the editor starts.
  RENDERX = 1024;
  RENDERY = 768;
  Render.focal = 768.0f;
  Scene.Renderer = &Render;
  ActualScene = &Scene;
  int run = LUA_NOREF, check = LUA_NOREF;
  lua_State* L = NewLua(&run, &check);
  const std::string peer_name = std::string("script/viewport lua5.4 ") + kLabel;
  // Every executor's program is prepared before any points are compared, so the
  // matrices are the ones Lua's binding reads.
  const ScriptBenchMode modes[] = {
      {SCRIPT_COMPILE_NATIVE, "native", "native", 2.0},
      {SCRIPT_COMPILE_BYTECODE, "bytecode", "bytecode", 2.0},
      // No goal: the figure is printed.
      {SCRIPT_COMPILE_TREE, "tree", "tree walk (reported)", 1000.0},
  };
  Program* programs[3] = {};
  for (int k = 0; k < 3; ++k) programs[k] = PrepareIn(modes[k].mode);
  const double peer = L ? LuaEntryResult(L, run) : NAN;
  const std::vector<float> lua_points = L ? LuaPoints(L, check) : std::vector<float>();
  std::string peer_error = L ? "" : "lua refused the chunk";
  if (peer_error.empty() && lua_points.size() != (size_t)3 * kPoints) peer_error = "lua's check failed";
  printf("viewport bench: lua's sum %.3f, first point (%.3f, %.3f, %.5f)\n", peer,
         lua_points.empty() ? 0.0 : lua_points[0], lua_points.size() > 1 ? lua_points[1] : 0.0,
         lua_points.size() > 2 ? lua_points[2] : 0.0);
  RegisterLuaEntry(L, peer_name, run, peer_error);
  benchmark::RegisterBenchmark((peer_name + " first call").c_str(), [](benchmark::State& st) {
    lua_State* fresh = nullptr;
    int r = LUA_NOREF, c = LUA_NOREF;
    TimeFirstCalls(
        st, [&] { fresh = NewLua(&r, &c); },
        [&] { return fresh && std::isfinite(LuaEntryResult(fresh, r)); }, "lua's first call failed");
  })->UseManualTime()->Unit(benchmark::kMillisecond);
  for (int k = 0; k < 3; ++k) {
    const ScriptBenchMode& m = modes[k];
    Program* p = programs[k];
    std::string error = p ? "" : std::string(m.label) + ": the script did not prepare in its mode";
    if (p) {
      const double ours = Run(p, p->loop);
      const std::vector<float> points = OurPoints(p);
      size_t differ = points.size() == lua_points.size() ? 0 : lua_points.size() + 1;
      for (size_t i = 0; i < points.size() && i < lua_points.size(); ++i) differ += points[i] != lua_points[i];
      printf("viewport bench: %s sum %.3f, %zu of %zu floats differ from lua's\n", m.label, ours, differ,
             lua_points.size());
      if (differ || !SumsAgree(ours, peer)) error = std::string(m.label) + ": the points differ from lua's";
    }
    const std::string name = std::string("script/viewport ") + m.label + " " + kLabel;
    benchmark::RegisterBenchmark(name.c_str(), [p, error](benchmark::State& st) {
      if (!error.empty()) {
        st.SkipWithError(error.c_str());
        return;
      }
      for (auto _ : st) benchmark::DoNotOptimize(Run(p, p->loop));
      if (SCRIPT_RUNTIME_ERROR) st.SkipWithError(SCRIPT_RUNTIME_ERROR);
    })->Unit(benchmark::kMillisecond);
    const int mode = m.mode;
    benchmark::RegisterBenchmark((name + " first call").c_str(), [mode, error](benchmark::State& st) {
      if (!error.empty()) {
        st.SkipWithError(error.c_str());
        return;
      }
      Program* fresh = nullptr;
      TimeFirstCalls(
          st, [&] { fresh = PrepareIn(mode); }, [&] { return fresh && std::isfinite(Run(fresh, fresh->loop)); },
          "our first call failed");
    })->UseManualTime()->Unit(benchmark::kMillisecond);
    AddPair(std::string("points ") + m.pair + ", " + kLabel + " vs lua5.4", name, peer_name, m.goal);
    AddPair(std::string("points ") + m.pair + ", first call, " + kLabel + " vs lua5.4",
            name + " first call/manual_time", peer_name + " first call/manual_time", m.goal);
  }
}

BenchSetup setup(Setup);

}  // namespace
