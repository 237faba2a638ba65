// The registered searches: the step loop and the alpha-beta search.
#include "scriptapi/data/searches.h"

#include <limits.h>

#include <utility>

#include "platform/duzod/startup.h"  // Required for: TimeInit()
#include "script/execute.h"          // Required for: function_in_execution
#include "script/expression.h"       // Required for: SCRIPT_RUNTIME_ERROR
#include "script/registryvars.h"     // Required for: RECURSIVE_DEPTH, ALPHABETA_DEPTH, ALPHABETA_COLOR, ALPHABETA_NUM
#include "script/stop.h"             // Required for: ScriptCheckStop()
#include "scriptapi/builtin.h"
#include "scriptapi/tabstore.h"

void (*ScriptSearchRestartTimerHook)() = TimeInit;
int ScriptRecursiveStepLimit = INT_MAX;

namespace {

enum { ALPHA = -100000, BETA = 100000, MAX_DEPTH = 512 };

// A registered callback: none before a registration; a null function once
// registered stands for fn_void.
struct Callback {
  bool set = false;
  Fonction* fn = nullptr;
};

struct Searches {
  Callback term, step, eval, moves, domove, bestmove, nomove;
  int depth = 0, abdepth = 0, abcolor = 0, abnum = 0;
};

Searches S;

Callback Resolve(const Variable* args, int i) {
  Fonction* f = args[i].text ? ScriptFunctionByName(args[i].text) : nullptr;
  if (!f) f = ScriptFunctionByName("fn_void");  // a script's own fn_void, else the built-in
  return {true, f};
}

// The callback's result; 0 for fn_void.
int Run(const Callback& c) {
  if (!c.fn) return 0;
  Fonction* running = function_in_execution;
  const int result = c.fn->intExecute(nullptr, nullptr);
  function_in_execution = running;
  return result;
}

bool Ended() {
  ScriptCheckStop();
  return SCRIPT_RUNTIME_ERROR != nullptr;
}

int Negate(int v) { return int(0u - unsigned(v)); }

void Where(int color, int depth) {
  ALPHABETA_COLOR = color;
  ALPHABETA_DEPTH = depth;
}

int AlphaBeta(int maxdepth, int depth, int color, int alpha, int beta) {
  Where(color, depth);
  if (Ended()) return 0;
  if (depth == maxdepth) {
    const int v = Run(S.eval);
    return color == 1 ? Negate(v) : v;
  }
  const int n = Run(S.moves);
  if (Ended()) return 0;
  if (alpha >= beta || n <= 0) return Run(S.nomove);
  int best = alpha;
  for (int i = 0; i < n; ++i) {
    Where(color, depth);
    ALPHABETA_NUM = i;
    Run(S.domove);
    if (Ended()) return 0;
    const int v = Negate(AlphaBeta(maxdepth, depth + 1, color ^ 1, Negate(beta), Negate(best)));
    if (Ended()) return 0;
    if (v > best) {
      Where(color, depth);
      ALPHABETA_NUM = i;
      Run(S.bestmove);
      best = v;
      if (Ended()) return 0;
    }
    if (best >= beta) break;
  }
  return best;
}

void ExchangeSearches(Searches& other) {
  std::swap(S, other);
  std::swap(RECURSIVE_DEPTH, other.depth);
  std::swap(ALPHABETA_DEPTH, other.abdepth);
  std::swap(ALPHABETA_COLOR, other.abcolor);
  std::swap(ALPHABETA_NUM, other.abnum);
}

using Part = TabPart<Searches, ExchangeSearches>;

}  // namespace

void ScriptResetSearches() {
  Searches fresh;
  ExchangeSearches(fresh);
}

void ScriptForgetSearchesOf(const Program* program) {
  if (!program) return;
  Callback* all[] = {&S.term, &S.step, &S.eval, &S.moves, &S.domove, &S.bestmove, &S.nomove};
  for (Callback* c : all)
    if (c->fn && c->fn->program == program) *c = Callback();
}

int script_fn_void_rec(Variable*) { return 0; }

int script_register_rec_function(Variable* args) {
  S.term = Resolve(args, 0);
  S.step = Resolve(args, 1);
  return 0;
}

int script_rec_call(Variable*) {
  for (int depth = 0; S.term.set && S.step.set; ++depth) {
    if (depth >= ScriptRecursiveStepLimit) {  // the counter goes no further
      ScriptRefuseOverbounds("callRecursiveFunction", depth, ScriptRecursiveStepLimit);
      break;
    }
    RECURSIVE_DEPTH = depth;
    if (Ended() || Run(S.term) != 0 || Ended()) break;
    Run(S.step);
  }
  return 0;
}

int script_register_alphabeta_functions(Variable* args) {
  Callback* targets[] = {&S.eval, &S.moves, &S.domove, &S.bestmove, &S.nomove};
  for (int i = 0; i < 5; ++i) *targets[i] = Resolve(args, i);
  return 0;
}

int script_alphabeta_call(Variable* args) {
  const int co = ArgInt(args, 0), max = ArgInt(args, 1);
  if (max < 0 || max > MAX_DEPTH) {
    ScriptRefuseOverbounds("callAlphaBeta", max, MAX_DEPTH);
    return 0;
  }
  if (!S.eval.set) return 0;  // nothing registered
  const int value = AlphaBeta(max, 0, co, ALPHA, BETA);
  if (ScriptSearchRestartTimerHook) ScriptSearchRestartTimerHook();
  return SCRIPT_RUNTIME_ERROR ? 0 : value;
}

long ScriptSearchesTabBytes() { return Part::Bytes(); }
void SaveScriptSearchesTab(void* block) { Part::Save(block); }
void LoadScriptSearchesTab(const void* block, int flag) { Part::Load(block, flag); }
void ReleaseScriptSearchesTab(void* block) { Part::Release(block); }
