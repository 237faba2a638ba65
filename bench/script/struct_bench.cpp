// Structure assignments of scripts beside Lua 5.4 doing the same: 1,000,000
// v = a + b * 2.0 on vectors as {x, y, z} tables in Lua code, and 100,000
// m = m1 * m2 on matrices, built in on both sides (Lua's a matrix type in C,
// a userdata of 16 numbers with __mul, as a Lua binding gives it); our side in
// byte-code mode (target: at most 1.0x Lua 5.4).
#include <benchmark/benchmark.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>
#include <math.h>    // Required for: fabs()
#include <string.h>  // Required for: strlen(), strcmp()

#include <string>

#include "pairs.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

const char kScript[] =
    "{\n"
    "vector a;\nvector b;\nvector v;\nmatrix m;\nmatrix m1;\nmatrix m2;\nfloat res;\n"
    "void VEC()\n{\nint i;\nint n;\nn = 1000000;\na.Init(1,2,3);\nb.Init(0.5,0.25,0.125);\n"
    "for (i=0;i<n;i++)\n{\nv = a + b * 2.0;\n}\nres = v.x + v.y + v.z;\n}\n"
    "void MAT()\n{\nint i;\nint n;\nn = 100000;\nm1.RotationDegrees(10,20,30);\nm2.Translation(1,2,3);\n"
    "for (i=0;i<n;i++)\n{\nm = m1 * m2;\n}\nres = m.a41 + m.a42 + m.a43;\n}\n"
    "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n"
    "}\n";

// The vectors in Lua code, every operation making a new table as ours fills
// a new value; the matrices through the C type below. Local functions; the
// chunk returns its entry points.
const char kLua[] =
    "local function vadd(a, b) return {x = a.x + b.x, y = a.y + b.y, z = a.z + b.z} end\n"
    "local function vscale(a, s) return {x = a.x * s, y = a.y * s, z = a.z * s} end\n"
    "local function VEC()\n  local a = {x = 1, y = 2, z = 3}\n  local b = {x = 0.5, y = 0.25, z = 0.125}\n  local v\n"
    "  for i = 1, 1000000 do v = vadd(a, vscale(b, 2.0)) end\n  return v.x + v.y + v.z\nend\n"
    "local function MAT(m1, m2)\n  local m\n  for i = 1, 100000 do m = m1 * m2 end\n  return m[4] + m[8] + m[12]\nend\n"
    "return {VEC = VEC, MAT = MAT}\n";

// The Lua matrix type: 16 numbers in the script's order (element 4r + c,
// 1-based from Lua), the product as the script forms it.
const char kMatrix[] = "velmora.matrix";

lua_Number* NewMatrix(lua_State* L) {
  lua_Number* m = static_cast<lua_Number*>(lua_newuserdatauv(L, 16 * sizeof(lua_Number), 0));
  luaL_setmetatable(L, kMatrix);
  return m;
}

int MatrixMul(lua_State* L) {
  const lua_Number* A = static_cast<const lua_Number*>(luaL_checkudata(L, 1, kMatrix));
  const lua_Number* B = static_cast<const lua_Number*>(luaL_checkudata(L, 2, kMatrix));
  lua_Number* C = NewMatrix(L);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      C[4 * r + c] = A[c] * B[4 * r] + A[4 + c] * B[4 * r + 1] + A[8 + c] * B[4 * r + 2] + A[12 + c] * B[4 * r + 3];
  return 1;
}

int MatrixIndex(lua_State* L) {
  const lua_Number* m = static_cast<const lua_Number*>(luaL_checkudata(L, 1, kMatrix));
  const lua_Integer i = luaL_checkinteger(L, 2);
  luaL_argcheck(L, i >= 1 && i <= 16, 2, "index out of range");
  lua_pushnumber(L, m[i - 1]);
  return 1;
}

void OpenMatrices(lua_State* L) {
  luaL_newmetatable(L, kMatrix);
  lua_pushcfunction(L, MatrixMul);
  lua_setfield(L, -2, "__mul");
  lua_pushcfunction(L, MatrixIndex);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

Program* program = nullptr;

Fonction* Find(const char* name) {
  for (Fonction* f = program->functions; f; f = f->next)
    if (f->name && strcmp(f->name, name) == 0) return f;
  return nullptr;
}

float* Global(const char* name) {
  int g = program->FindGlobal(name);
  return g >= 0 ? program->globals[g].fdata : nullptr;
}

double Res() { return program->globals[program->FindGlobal("res")].fval; }

void PushMatrix(lua_State* L, const float* m) {
  lua_Number* d = NewMatrix(L);
  for (int i = 0; i < 16; i++) d[i] = m[i];
}

void Setup() {
  ActiveDebug(DEBUG_LIST);
  CleanDebug();
  program = new Program();
  program->compile_mode = SCRIPT_COMPILE_BYTECODE;
  VirtualTextFile f;
  f.Mem(kScript);
  bool ok = program->ReadProgramFromFile(&f) && program->Prepare(kApi, nullptr) && list_debug_strings.Count() == 0;
  f.Free();
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
  if (!ok) return;
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  OpenMatrices(L);
  bool loaded = luaL_loadbuffer(L, kLua, strlen(kLua), "structures") == 0 && lua_pcall(L, 0, 1, 0) == 0 &&
                lua_istable(L, -1);
  // The entry points by name, in the registry.
  auto entry_of = [&](const char* name) {
    if (!loaded) return LUA_NOREF;
    lua_getfield(L, -1, name);
    return luaL_ref(L, LUA_REGISTRYINDEX);
  };
  const int vec_entry = entry_of("VEC"), mat_entry = entry_of("MAT");
  if (loaded) lua_pop(L, 1);
  struct Run {
    const char* entry;
    const char* label;
  } const runs[] = {{"VEC", "1M v = a + b * 2.0 on vectors"}, {"MAT", "100,000 m = m1 * m2 on matrices"}};
  for (const Run& run : runs) {
    Fonction* fn = Find(run.entry);
    if (!fn) return;
    fn->floatExecute(nullptr, nullptr);
    double ours = Res();
    std::string error;
    const bool matrices = strcmp(run.entry, "MAT") == 0;
    if (!loaded) {
      error = "lua refused the programs";
    } else {
      lua_rawgeti(L, LUA_REGISTRYINDEX, matrices ? mat_entry : vec_entry);
      if (matrices) {
        PushMatrix(L, Global("m1"));
        PushMatrix(L, Global("m2"));
      }
      double peer = lua_pcall(L, matrices ? 2 : 0, 1, 0) == 0 ? lua_tonumber(L, -1) : -1e30;
      lua_pop(L, 1);
      if (!(fabs(ours - peer) <= 1e-4 * fabs(peer) + 1e-4)) error = "result differs from ours";
    }
    std::string name = std::string("script/structures ") + run.label;
    benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& st) {
      for (auto _ : st) fn->floatExecute(nullptr, nullptr);
      if (SCRIPT_RUNTIME_ERROR) st.SkipWithError(SCRIPT_RUNTIME_ERROR);
    })->Unit(benchmark::kMillisecond);
    std::string peer_name = std::string("script/lua5.4 structures ") + run.label;
    const int entry = matrices ? mat_entry : vec_entry;
    float* m1 = Global("m1");
    float* m2 = Global("m2");
    benchmark::RegisterBenchmark(peer_name.c_str(), [L, entry, error, matrices, m1, m2](benchmark::State& st) {
      if (!error.empty()) {
        st.SkipWithError(error.c_str());
        return;
      }
      for (auto _ : st) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, entry);
        if (matrices) {
          PushMatrix(L, m1);
          PushMatrix(L, m2);
        }
        lua_pcall(L, matrices ? 2 : 0, 1, 0);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
      }
    })->Unit(benchmark::kMillisecond);
    AddPair(std::string("structures ") + run.label + " vs lua5.4", name, peer_name, 1.0);
  }
}

BenchSetup setup(Setup);

}  // namespace
