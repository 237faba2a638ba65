// A 10 MB text read line by line: a LOOP opening it with fileOpen and reading
// every line with fileGetS into a string global (counting the lines and their
// bytes with strlen), prepared against the editor's API table, in each
// executor; beside Lua 5.4 counting the same lines and bytes over io.lines.
// The text has no empty line and no carriage return, so both sides read the
// same lines. Before timing, every side's line count and byte total are
// checked against the text's own. Warm loops, and for the byte code first
// calls (one call in a forked child that has handed its free heap back; the
// file itself is in the page cache for both sides). Goal: byte code at most
// 1.5x Lua, warm and first call; native and tree walk printed.
#include <benchmark/benchmark.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "editor_script.h"
#include "first_call.h"
#include "foundation/globals.h"      // Required for: parentdir
#include "foundation/scriptfiles.h"  // Required for: ScriptFilesOpen()
#include "lua_runs.h"
#include "pairs.h"
#include "temp_files.h"
#include "scene/savestate.h"  // Required for: str_directory_qel

namespace {

const char kLabel[] = "10 MB text, fileGetS line by line";
const char kPeerLabel[] = "10 MB text, io.lines";

const char kScript[] =
    "{\n"
    "char line[512];\nint count;\nint bytes;\nfloat res;\n"
    "void OPEN()\n{\n}\n"
    "void LOOP()\n{\nint t;\nint n;\ncount = 0;\nbytes = 0;\n"
    "t = fileOpen(\"lines.txt\", READ);\n"
    "fileGetS(t, \"line\");\nn = strlen(line);\n"
    "while (n > 0)\n{\ncount = count + 1;\nbytes = bytes + n;\nfileGetS(t, \"line\");\nn = strlen(line);\n}\n"
    "fileClose(t);\nres = count;\n}\n"
    "void CLOSE()\n{\n}\n"
    "}\n";

// As Lua programmers write it; the count and the byte total in one number.
const char kLua[] =
    "local path = ...\n"
    "return function()\n"
    "  local n, b = 0, 0\n"
    "  for l in io.lines(path) do n = n + 1; b = b + #l end\n"
    "  return n * 16777216 + b\n"
    "end\n";

struct Text {
  std::string folder;
  int lines = 0;
  long long bytes = 0;  // without the line ends
};

// lines.txt of 10 MiB in a scene folder of its own: lines of 1 to 160
// printable characters (spaces among them), each ended by "\n".
Text MakeText() {
  Text t;
  char base[] = "/tmp/velmora_file_lines_XXXXXX";
  if (!mkdtemp(base)) return t;
  t.folder = base;
  RemoveAtExit(t.folder);
  const std::string scene = t.folder + "/scene", user = t.folder + "/user";
  mkdir(scene.c_str(), 0700);
  mkdir(user.c_str(), 0700);
  std::string text;
  unsigned state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  while (text.size() < 10u * 1024 * 1024) {
    const int n = 1 + int(next() % 160);
    for (int i = 0; i < n; ++i) text += char(32 + next() % 95);
    text += '\n';
    t.lines++;
    t.bytes += n;
  }
  FILE* f = fopen((scene + "/lines.txt").c_str(), "wb");
  if (!f || fwrite(text.data(), 1, text.size(), f) != text.size()) t.lines = -1;
  if (f) fclose(f);
  return t;
}

void Setup() {
  const Text text = MakeText();
  const std::string scene = text.folder + "/scene", user = text.folder + "/user";
  snprintf(str_directory_qel, sizeof str_directory_qel, "%s", scene.c_str());
  snprintf(parentdir, sizeof parentdir, "%s", user.c_str());
  const bool roots = text.lines > 0 && ScriptFilesOpen(scene.c_str(), user.c_str());
  const double expected = double(text.lines) * 16777216.0 + double(text.bytes);

  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  const std::string path = scene + "/lines.txt";
  int entry = LUA_NOREF;
  if (luaL_loadbuffer(L, kLua, strlen(kLua), "lines") == 0) {
    lua_pushstring(L, path.c_str());
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_isfunction(L, -1))
      entry = luaL_ref(L, LUA_REGISTRYINDEX);
    else
      lua_pop(L, 1);
  }
  const double peer = entry != LUA_NOREF ? LuaEntryResult(L, entry) : -1;
  printf("file lines: %d lines, %lld bytes (lua: %.0f lines, %.0f bytes)\n", text.lines, text.bytes,
         double(int64_t(peer) >> 24), double(int64_t(peer) & 0xffffff));
  const std::string peer_name = std::string("script/lua5.4 ") + kPeerLabel;
  RegisterLuaEntry(L, peer_name, entry,
                   !roots ? "the text was not made" : peer == expected ? "" : "lua's count differs from the text's");
  const std::string peer_first = peer_name + ", first call";
  auto peer_call = [L, entry, expected] { return LuaEntryResult(L, entry) == expected; };

  const ScriptBenchMode modes[] = {
      {SCRIPT_COMPILE_NATIVE, "native", "native (reported)", 1000.0},
      {SCRIPT_COMPILE_BYTECODE, "bytecode", "bytecode", 1.5},
      {SCRIPT_COMPILE_TREE, "tree", "tree walk (reported)", 1000.0},
  };
  for (const ScriptBenchMode& m : modes) {
    Program* p = roots ? PrepareEditorScript(kScript, m.mode, "file lines") : nullptr;
    const Variable* res = p ? &p->globals[p->FindGlobal("res")] : nullptr;
    const Variable* count = p ? &p->globals[p->FindGlobal("count")] : nullptr;
    const Variable* bytes = p ? &p->globals[p->FindGlobal("bytes")] : nullptr;
    auto run = [p, res, count, bytes, text] {
      return RunEditorLoop(p, res) == double(text.lines) && count->ival == text.lines && bytes->ival == text.bytes;
    };
    std::string error = p ? "" : std::string(m.label) + ": the script did not prepare in its mode";
    const auto start = std::chrono::steady_clock::now();
    if (p && !run()) error = std::string(m.label) + ": the lines or bytes differ from the text's";
    if (p)
      printf("file lines, first run: %s %.3f ms, %d lines, %d bytes\n", m.label, MillisSince(start), count->ival,
             bytes->ival);
    const std::string name = std::string("script/file lines ") + m.label + " " + kLabel;
    RegisterEditorLoop(name, p, res, error);
    AddPair(std::string("file lines ") + m.pair + ", " + kLabel + " vs lua5.4 io.lines", name, peer_name, m.goal);
    if (!error.empty() || m.mode != SCRIPT_COMPILE_BYTECODE) continue;
    AddFirstCallPair(std::string("file lines ") + m.pair + ", " + kLabel + ", first call vs lua5.4 io.lines", name +
                     ", first call", run, peer_first, peer_call, m.goal);
  }
}

BenchSetup setup(Setup);

}  // namespace
