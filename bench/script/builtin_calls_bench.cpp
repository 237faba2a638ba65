// The cost of a call of an object built-in: a LOOP calling getWorldXYZ(k, v)
// 1,000,000 times, then getX(k) 1,000,000 times, prepared against the
// editor's API table and run on a scene of world objects as the editor runs
// LOOP, in each executor; beside Lua 5.4 calling registered C functions that
// do the same work on the same scene object (the index checked, the three
// floats written into a table, one number returned), as a Lua binding writes
// them. Every side's result is checked against Lua's before timing, which
// also makes the first call of every side before its timed ones. Goals:
// native at most 1.0x Lua 5.4, byte code at most 2.0x; the tree walk printed.
#include <benchmark/benchmark.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>
#include <math.h>    // Required for: NAN
#include <stdio.h>   // Required for: printf()
#include <string.h>  // Required for: strlen()

#include <string>

#include "editor_script.h"
#include "lua_runs.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/qel.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"

namespace {

const char kLabel[] = "1M getWorldXYZ(k, v) then 1M getX(k)";

const char kScript[] =
    "{\n"
    "float res;\n"
    "void OPEN()\n{\n}\n"
    "void LOOP()\n{\nint i;\nint n;\nint k;\nfloat s;\nvector v;\nn = 1000000;\nk = 1;\ns = 0;\n"
    "for (i=0;i<n;i++)\n{\ngetWorldXYZ(k, v);\n}\n"
    "for (i=0;i<n;i++)\n{\ns = s + getX(k);\n}\n"
    "res = s + v.x + v.y + v.z;\n}\n"
    "void CLOSE()\n{\n}\n"
    "}\n";

// As Lua programmers write it: the built-ins taken into locals, the vector a
// table of its three fields.
const char kLua[] =
    "local getWorldXYZ, getX = getWorldXYZ, getX\n"
    "return function()\n"
    "  local k = 1\n  local s = 0.0\n  local v = {x = 0.0, y = 0.0, z = 0.0}\n"
    "  for i = 1, 1000000 do getWorldXYZ(k, v) end\n"
    "  for i = 1, 1000000 do s = s + getX(k) end\n"
    "  return s + v.x + v.y + v.z\n"
    "end\n";

// The world object at argument 1 of the acting scene, or a Lua error.
const CObject3D* LuaWorldObject(lua_State* L) {
  const lua_Integer n = luaL_checkinteger(L, 1);
  const QEL* scene = ActualScene;
  luaL_argcheck(L, scene && n >= 0 && n < scene->nbWorld && n < SCENE_OBJECTS, 1, "no such world object");
  const CObject3D* o = scene->World[n];
  luaL_argcheck(L, o != nullptr, 1, "no such world object");
  return o;
}

int LuaGetWorldXYZ(lua_State* L) {
  const CObject3D* o = LuaWorldObject(L);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_pushnumber(L, o->Coo.x);
  lua_setfield(L, 2, "x");
  lua_pushnumber(L, o->Coo.y);
  lua_setfield(L, 2, "y");
  lua_pushnumber(L, o->Coo.z);
  lua_setfield(L, 2, "z");
  return 0;
}

int LuaGetX(lua_State* L) {
  lua_pushnumber(L, LuaWorldObject(L)->Coo.x);
  return 1;
}

// Three world objects; the loops read object 1, whose sum is exact in single
// precision: 1,000,000 x 0.5 + 0.5 + 1.25 - 2.
void BuildScene() {
  const float places[3][3] = {{3, 4, 5}, {0.5f, 1.25f, -2}, {-7, 8, 9}};
  for (const float* p : places) {
    CObject3D* o = new CObject3D;
    o->Coo.Init(p[0], p[1], p[2]);
    Scene.World[Scene.nbWorld++] = o;
  }
  ActualScene = &Scene;
}

void Setup() {
  BuildScene();
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_register(L, "getWorldXYZ", LuaGetWorldXYZ);
  lua_register(L, "getX", LuaGetX);
  int entry = LUA_NOREF;
  if (luaL_loadbuffer(L, kLua, strlen(kLua), "builtins") == 0 && lua_pcall(L, 0, 1, 0) == 0 && lua_isfunction(L, -1))
    entry = luaL_ref(L, LUA_REGISTRYINDEX);
  else
    lua_pop(L, 1);
  const double peer = entry != LUA_NOREF ? LuaEntryResult(L, entry) : NAN;
  const std::string peer_name = std::string("script/lua5.4 ") + kLabel;
  RegisterLuaEntry(L, peer_name, entry, peer == 499999.75 ? "" : "lua's result is not 499999.75");
  RegisterEditorScriptModes(kScript, "builtins", "built-in calls", kLabel, peer, peer_name);
}

BenchSetup setup(Setup);

}  // namespace
