// Running the six programs by tree walk beside Lua 5.4 and CPython running
// the same programs in-process (targets: at most 2x Lua 5.4 and 0.5x CPython
// on every program), the same in byte-code mode (at most 1.0x Lua 5.4 on the
// loop, the multiply-add and the array sum, 1.5x on fib and the calls, 0.5x
// CPython on all), and read + prepare + compile of the 2,000-line script
// beside Lua 5.4's luaL_loadbuffer of the same program (at most 10x).
#include <Python.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include "lua_runs.h"
#include "script/program.h"

namespace {

void RegisterCompile() {
  // The peer is read_bench.cpp's luaL_loadbuffer of the Lua text.
  RegisterLongScriptCompile("script/read+prepare+compile 2000 lines", SCRIPT_COMPILE_TREE);
  AddPair("script read+prepare+compile 2,000 lines vs luaL_loadbuffer", "script/read+prepare+compile 2000 lines",
          "script/lua load 2000 lines", 10.0);
}

void RegisterPythonRuns() {
  Py_Initialize();
  PyObject* main = PyImport_AddModule("__main__");
  PyObject* globals = main ? PyModule_GetDict(main) : nullptr;
  PyObject* loaded = globals ? PyRun_String(kRunPython, Py_file_input, globals, globals) : nullptr;
  for (int k = 0; k < 6; k++) {
    std::string error;
    PyObject* fn = loaded ? PyDict_GetItemString(globals, kRunPrograms[k].entry) : nullptr;
    if (!fn) {
      error = "python refused the programs";
    } else {
      PyObject* r = PyObject_CallNoArgs(fn);
      double peer_result = r ? PyFloat_AsDouble(r) : -1e30;
      Py_XDECREF(r);
      if (!RunResultsAgree(k, OurRunResult(k), peer_result)) error = "result differs from ours";
    }
    std::string name = std::string("script/python3 ") + kRunPrograms[k].name;
    benchmark::RegisterBenchmark(name.c_str(), [fn, error](benchmark::State& st) {
      if (!error.empty()) {
        st.SkipWithError(error.c_str());
        return;
      }
      for (auto _ : st) Py_XDECREF(PyObject_CallNoArgs(fn));
    })->Unit(benchmark::kMillisecond);
    AddPair("run " + std::string(kRunPrograms[k].name) + " vs python3", OurRunName(k), name, 0.5);
  }
  Py_XDECREF(loaded);
}

void RegisterByteCodePairs() {
  if (!RegisterOurByteCodeRuns()) return;
  const double lua_targets[6] = {1.5, 1.0, 1.0, 1.0, 1.5, 1.5};
  for (int k = 0; k < 6; k++) {
    std::string name = kRunPrograms[k].name;
    AddPair("run bytecode " + name + " vs lua5.4", OurByteCodeRunName(k), "script/lua5.4 " + name, lua_targets[k]);
    AddPair("run bytecode " + name + " vs python3", OurByteCodeRunName(k), "script/python3 " + name, 0.5);
  }
}

void Setup() {
  RegisterCompile();
  if (!RegisterOurRuns()) return;
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  RegisterLuaRuns(L, "lua5.4", 2.0);
  RegisterPythonRuns();
  RegisterByteCodePairs();
}

BenchSetup setup(Setup);

}  // namespace
