// Searches run by the engine over script callbacks: a repeated step with a
// termination test, and a negamax game search with alpha-beta pruning. The
// callbacks take no arguments; they read where the search stands from
// REC_DEPTH, ALPHABETA_DEPTH, ALPHABETA_COLOR and ALPHABETA_NUMBER.
#pragma once

class Program;
struct Variable;

// 0: the callback that stands for names that are not found.
int script_fn_void_rec(Variable* args);
// Registers the termination test and the step by name (a name that is not one
// of the program's functions stands for fn_void). 0.
int script_register_rec_function(Variable* args);
// Runs the step until the termination test gives other than 0, an error is
// pending or the registration is gone; at depth ScriptRecursiveStepLimit the
// loop stops with the Overbounds message. 0.
int script_rec_call(Variable* args);
// The depth at which the step loop stops: 2^31 - 1, REC_DEPTH's last value
// (tests lower it).
extern int ScriptRecursiveStepLimit;
// Registers eval, moves, domove, bestmove and nomove by name. 0.
int script_register_alphabeta_functions(Variable* args);
// The root's value of a search to depth max with side co to move, alpha
// -100,000 and beta 100,000; 0 with the Overbounds message for max outside
// 0 to 512, and 0 once an error is pending.
int script_alphabeta_call(Variable* args);

// Every registration forgotten (at the play start: a finished run's program
// is gone), the search globals at 0.
void ScriptResetSearches();

// The registrations of program's functions forgotten (they stand for nothing
// found, so the loops end), before it is released.
void ScriptForgetSearchesOf(const Program* program);

// The frame timer restart after a search (TimeInit unless the editor installs
// its own, which also sets the frame's time step to 1).
extern void (*ScriptSearchRestartTimerHook)();

// The tab part: each tab's registrations and search globals.
long ScriptSearchesTabBytes();
void SaveScriptSearchesTab(void* block);
void LoadScriptSearchesTab(const void* block, int flag);
void ReleaseScriptSearchesTab(void* block);
