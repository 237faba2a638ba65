// The searches and threads of scene scripts beside their peers. Tic-tac-toe
// searched from the empty board by callAlphaBeta with script callbacks, in
// each executor, beside idiomatic Lua 5.4 doing the same negamax search with
// the same move order: the root value and the callback counts checked equal
// before timing (goal: native at most 2.0x Lua; byte code and tree walk
// printed). And 200 thread starts and joins of an empty script function by
// createThread and threadJoin, in each executor, beside pthread_create and
// pthread_join of an empty C function (goal 1.5x in each executor).
#include <benchmark/benchmark.h>
#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "editor_script.h"
#include "lua_runs.h"
#include "scriptapi/data/searches.h"
#include "scriptapi/data/threads.h"

namespace {

// The board of each depth (9 cells) and its moves; res = 4 x (every callback
// call) + the root value, which both sides compute alike.
const char kSearch[] =
    "{\n"
    "int board[100];\nint moves[100];\nint calls;\nfloat res;\n"
    "int wins(int d, int p)\n{\nint b;\nb = 9 * d;\n"
    "if (board[b] == p && board[b + 1] == p && board[b + 2] == p)\n{\nreturn 1;\n}\n"
    "if (board[b + 3] == p && board[b + 4] == p && board[b + 5] == p)\n{\nreturn 1;\n}\n"
    "if (board[b + 6] == p && board[b + 7] == p && board[b + 8] == p)\n{\nreturn 1;\n}\n"
    "if (board[b] == p && board[b + 3] == p && board[b + 6] == p)\n{\nreturn 1;\n}\n"
    "if (board[b + 1] == p && board[b + 4] == p && board[b + 7] == p)\n{\nreturn 1;\n}\n"
    "if (board[b + 2] == p && board[b + 5] == p && board[b + 8] == p)\n{\nreturn 1;\n}\n"
    "if (board[b] == p && board[b + 4] == p && board[b + 8] == p)\n{\nreturn 1;\n}\n"
    "if (board[b + 2] == p && board[b + 4] == p && board[b + 6] == p)\n{\nreturn 1;\n}\n"
    "return 0;\n}\n"
    "int score()\n{\ncalls = calls + 1;\nif (wins(ALPHABETA_DEPTH, 1) == 1)\n{\nreturn 1;\n}\n"
    "if (wins(ALPHABETA_DEPTH, 2) == 1)\n{\nreturn -1;\n}\nreturn 0;\n}\n"
    "int listmoves()\n{\nint d;\nint c;\nint n;\ncalls = calls + 1;\nd = ALPHABETA_DEPTH;\n"
    "if (wins(d, 1) == 1 || wins(d, 2) == 1)\n{\nreturn 0;\n}\nn = 0;\n"
    "for (c = 0; c < 9; c++)\n{\nif (board[9 * d + c] == 0)\n{\nmoves[9 * d + n] = c;\nn = n + 1;\n}\n}\n"
    "return n;\n}\n"
    "int domove()\n{\nint d;\nint c;\ncalls = calls + 1;\nd = ALPHABETA_DEPTH;\n"
    "for (c = 0; c < 9; c++)\n{\nboard[9 * d + 9 + c] = board[9 * d + c];\n}\n"
    "board[9 * d + 9 + moves[9 * d + ALPHABETA_NUMBER]] = ALPHABETA_COLOR + 1;\nreturn 0;\n}\n"
    "int bestmove()\n{\ncalls = calls + 1;\nreturn 0;\n}\n"
    "int nomove()\n{\ncalls = calls + 1;\n"
    "if (wins(ALPHABETA_DEPTH, 1) == 1 || wins(ALPHABETA_DEPTH, 2) == 1)\n{\nreturn -1;\n}\nreturn 0;\n}\n"
    "void OPEN()\n{\n}\n"
    "void LOOP()\n{\nint c;\nint v;\nfor (c = 0; c < 9; c++)\n{\nboard[c] = 0;\n}\ncalls = 0;\n"
    "registerAlphaBeta(\"score\", \"listmoves\", \"domove\", \"bestmove\", \"nomove\");\n"
    "v = callAlphaBeta(0, 9);\nres = 4 * calls + v;\n}\n"
    "void CLOSE()\n{\n}\n"
    "}\n";

const char kSearchLua[] =
    "local LINES = {{1,2,3},{4,5,6},{7,8,9},{1,4,7},{2,5,8},{3,6,9},{1,5,9},{3,5,7}}\n"
    "local board, moves, calls = {}, {}, 0\n"
    "for d = 1, 11 do board[d] = {0,0,0,0,0,0,0,0,0}; moves[d] = {} end\n"
    "local function wins(b, p)\n"
    "  for _, l in ipairs(LINES) do\n"
    "    if b[l[1]] == p and b[l[2]] == p and b[l[3]] == p then return true end\n"
    "  end\n"
    "  return false\n"
    "end\n"
    "local function score(d)\n"
    "  calls = calls + 1\n"
    "  local b = board[d]\n"
    "  if wins(b, 1) then return 1 elseif wins(b, 2) then return -1 end\n"
    "  return 0\n"
    "end\n"
    "local function listmoves(d)\n"
    "  calls = calls + 1\n"
    "  local b, m = board[d], moves[d]\n"
    "  if wins(b, 1) or wins(b, 2) then return 0 end\n"
    "  local n = 0\n"
    "  for c = 1, 9 do if b[c] == 0 then n = n + 1; m[n] = c end end\n"
    "  return n\n"
    "end\n"
    "local function domove(d, color, i)\n"
    "  calls = calls + 1\n"
    "  local from, to = board[d], board[d + 1]\n"
    "  for c = 1, 9 do to[c] = from[c] end\n"
    "  to[moves[d][i]] = color + 1\n"
    "end\n"
    "local function nomove(d)\n"
    "  calls = calls + 1\n"
    "  local b = board[d]\n"
    "  if wins(b, 1) or wins(b, 2) then return -1 end\n"
    "  return 0\n"
    "end\n"
    "local function search(maxdepth, depth, color, alpha, beta)\n"
    "  local d = depth + 1\n"
    "  if depth == maxdepth then\n"
    "    local v = score(d)\n"
    "    if color == 1 then return -v end\n"
    "    return v\n"
    "  end\n"
    "  local n = listmoves(d)\n"
    "  if alpha >= beta or n <= 0 then return nomove(d) end\n"
    "  local best = alpha\n"
    "  for i = 1, n do\n"
    "    domove(d, color, i)\n"
    "    local v = -search(maxdepth, depth + 1, 1 - color, -beta, -best)\n"
    "    if v > best then calls = calls + 1; best = v end\n"
    "    if best >= beta then break end\n"
    "  end\n"
    "  return best\n"
    "end\n"
    "return function()\n"
    "  for c = 1, 9 do board[1][c] = 0 end\n"
    "  calls = 0\n"
    "  local v = search(9, 0, 0, -100000, 100000)\n"
    "  return 4 * calls + v\n"
    "end\n";

// 200 starts and joins.
const char kThreads[] =
    "{\n"
    "float res;\n"
    "int empty()\n{\nreturn 0;\n}\n"
    "void OPEN()\n{\n}\n"
    "void LOOP()\n{\nint i;\nint t;\nint n;\nn = 0;\n"
    "for (i = 0; i < 200; i++)\n{\nt = createThread(\"empty\");\nif (threadJoin(t) == 0)\n{\nn = n + 1;\n}\n}\n"
    "res = n;\n}\n"
    "void CLOSE()\n{\n}\n"
    "}\n";

void* Empty(void*) { return nullptr; }

int PthreadStarts() {
  int n = 0;
  for (int i = 0; i < 200; ++i) {
    pthread_t t;
    if (pthread_create(&t, nullptr, Empty, nullptr) != 0) continue;
    if (pthread_join(t, nullptr) == 0) ++n;
  }
  return n;
}

void Setup() {
  ScriptSearchRestartTimerHook = nullptr;  // no frame timer here
  ScriptInitThreads();
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  int entry = LUA_NOREF;
  if (luaL_loadbuffer(L, kSearchLua, strlen(kSearchLua), "search") == 0 && lua_pcall(L, 0, 1, 0) == 0 &&
      lua_isfunction(L, -1))
    entry = luaL_ref(L, LUA_REGISTRYINDEX);
  else
    lua_pop(L, 1);
  auto start = std::chrono::steady_clock::now();
  const double peer = entry != LUA_NOREF ? LuaEntryResult(L, entry) : -1;
  if (entry != LUA_NOREF) printf("alphabeta, first call: lua5.4 %.3f ms\n", MillisSince(start));
  // 4 x (3276 + 15021 + 18296 + 8554 + 4054) + 0, the counts of the python transcription.
  const double expected = 4.0 * (3276 + 15021 + 18296 + 8554 + 4054);
  const std::string lua_name = "script/lua5.4 tic-tac-toe alpha-beta";
  RegisterLuaEntry(L, lua_name, entry, peer == expected ? "" : "lua's count is not the transcription's");
  const double search_goals[3] = {2.0, 1000.0, 1000.0};  // byte code and tree walk printed
  RegisterEditorScriptModes(kSearch, "alphabeta", "alpha-beta", "tic-tac-toe", peer, lua_name, "lua5.4",
                            search_goals);

  const std::string c_name = "threads/pthread 200 starts and joins";
  start = std::chrono::steady_clock::now();
  const bool joined = PthreadStarts() == 200;
  printf("threads, first call: pthread %.3f ms\n", MillisSince(start));
  benchmark::RegisterBenchmark(c_name.c_str(), [joined](benchmark::State& st) {
    if (!joined) {
      st.SkipWithError("pthread did not start and join 200 threads");
      return;
    }
    for (auto _ : st) benchmark::DoNotOptimize(PthreadStarts());
  })->Unit(benchmark::kMillisecond);
  const double thread_goals[3] = {1.5, 1.5, 1.5};
  RegisterEditorScriptModes(kThreads, "threads", "threads", "200 starts and joins", 200, c_name, "pthread",
                            thread_goals);
}

BenchSetup setup(Setup);

}  // namespace
