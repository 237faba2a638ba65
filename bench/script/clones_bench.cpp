// The clone table from a LOOP: each frame 16,384 x (setClonePositionV,
// setCloneRotation, getClonePosition) on a scene of 16,384 clones, prepared
// against the editor's API table and run as the editor runs LOOP, in each
// executor; beside Lua 5.4 calling registered C functions that store and read
// the same clone records (the index checked against the count, the position
// read from and written into a table of three fields), as a Lua binding writes
// them. Every side's result is checked against Lua's before timing, which also
// makes the first call of every side before its timed ones; that first call's
// wall-clock time is printed beside the warm timings. Goals: native at most 1.0x
// Lua 5.4, byte code at most 2.0x; the tree walk printed.
#include <benchmark/benchmark.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>
#include <math.h>    // Required for: NAN
#include <stdio.h>   // Required for: printf()
#include <string.h>  // Required for: strlen()

#include <chrono>
#include <string>

#include "editor_script.h"
#include "elapsed.h"
#include "lua_runs.h"
#include "scene/qel.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"

namespace {

const char kLabel[] = "16384 x (setClonePositionV, setCloneRotation, getClonePosition)";

// The sum read back is exact in single precision: 16,384 x (1 + 2) + 8,191.5.
const double kResult = 57343.5;

const char kScript[] =
    "{\n"
    "float res;\n"
    "void OPEN()\n{\n}\n"
    "void LOOP()\n{\nint i;\nint n;\nfloat s;\nvector v;\nvector w;\nn = 16384;\ns = 0;\n"
    "for (i=0;i<n;i++)\n{\nv.x = i * 0.5;\nv.y = 1;\nv.z = 2;\nsetClonePositionV(i, v);\n"
    "setCloneRotation(i, 0, i, 0);\ngetClonePosition(i, w);\ns = s + w.y + w.z;\n}\n"
    "res = s + w.x;\n}\n"
    "void CLOSE()\n{\n}\n"
    "}\n";

// As Lua programmers write it: the built-ins taken into locals, the vectors
// tables of three fields.
const char kLua[] =
    "local setClonePositionV, setCloneRotation, getClonePosition = setClonePositionV, setCloneRotation, "
    "getClonePosition\n"
    "return function()\n"
    "  local s = 0.0\n"
    "  local v = {x = 0.0, y = 0.0, z = 0.0}\n"
    "  local w = {x = 0.0, y = 0.0, z = 0.0}\n"
    "  for i = 0, 16383 do\n"
    "    v.x = i * 0.5\n    v.y = 1.0\n    v.z = 2.0\n"
    "    setClonePositionV(i, v)\n"
    "    setCloneRotation(i, 0.0, i, 0.0)\n"
    "    getClonePosition(i, w)\n"
    "    s = s + w.y + w.z\n"
    "  end\n"
    "  return s + w.x\n"
    "end\n";

// The clone at argument 1 of the acting scene, or a Lua error.
Clone* LuaClone(lua_State* L) {
  const lua_Integer n = luaL_checkinteger(L, 1);
  QEL* scene = ActualScene;
  luaL_argcheck(L, scene && n >= 0 && n < scene->nbClones && n < SCENE_CLONES, 1, "no such clone");
  return &scene->Clones[n];
}

float Field(lua_State* L, int table, const char* name) {
  lua_getfield(L, table, name);
  const float f = (float)luaL_checknumber(L, -1);
  lua_pop(L, 1);
  return f;
}

int LuaSetClonePositionV(lua_State* L) {
  Clone* c = LuaClone(L);
  luaL_checktype(L, 2, LUA_TTABLE);
  c->Position = CVector{Field(L, 2, "x"), Field(L, 2, "y"), Field(L, 2, "z")};
  lua_pushinteger(L, 0);
  return 1;
}

int LuaSetCloneRotation(lua_State* L) {
  Clone* c = LuaClone(L);
  c->Rotation = CVector{(float)luaL_checknumber(L, 2), (float)luaL_checknumber(L, 3), (float)luaL_checknumber(L, 4)};
  lua_pushinteger(L, 0);
  return 1;
}

int LuaGetClonePosition(lua_State* L) {
  const Clone* c = LuaClone(L);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_pushnumber(L, c->Position.x);
  lua_setfield(L, 2, "x");
  lua_pushnumber(L, c->Position.y);
  lua_setfield(L, 2, "y");
  lua_pushnumber(L, c->Position.z);
  lua_setfield(L, 2, "z");
  lua_pushinteger(L, 0);
  return 1;
}

// 16,384 clones of one added object.
void BuildScene() {
  Scene.Added[Scene.nbAdded++] = new CObject3D;
  Scene.resetClones();
  for (int c = 0; c < SCENE_CLONES; ++c) {
    Scene.Clones[c].Source = 0;
    Scene.Clones[c].CloneKind = 2;
  }
  Scene.nbClones = SCENE_CLONES;
  ActualScene = &Scene;
}

void Setup() {
  BuildScene();
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_register(L, "setClonePositionV", LuaSetClonePositionV);
  lua_register(L, "setCloneRotation", LuaSetCloneRotation);
  lua_register(L, "getClonePosition", LuaGetClonePosition);
  int entry = LUA_NOREF;
  if (luaL_loadbuffer(L, kLua, strlen(kLua), "clones") == 0 && lua_pcall(L, 0, 1, 0) == 0 && lua_isfunction(L, -1))
    entry = luaL_ref(L, LUA_REGISTRYINDEX);
  else
    lua_pop(L, 1);
  const auto start = std::chrono::steady_clock::now();
  const double peer = entry != LUA_NOREF ? LuaEntryResult(L, entry) : NAN;
  printf("clones, first call: lua5.4 %.3f ms\n", MillisSince(start));
  const std::string peer_name = std::string("script/lua5.4 ") + kLabel;
  RegisterLuaEntry(L, peer_name, entry, peer == kResult ? "" : "lua's result is not 57343.5");
  RegisterEditorScriptModes(kScript, "clones", "clone table", kLabel, peer, peer_name);
}

BenchSetup setup(Setup);

}  // namespace
