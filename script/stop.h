// Stopping a running script from outside it: a request that any thread may
// set (the host, when the user closes the window), which the executors check
// at every backward jump and every call; and the host's poll, which a long run
// on the host's own thread calls every few milliseconds so that the host still
// sees the window close while its thread is inside the script.
#pragma once

#include <stdint.h>

// Bit 0: a stop is requested; bit 1: the host's poll is due; bit 2: some
// thread's own stop word may be set. Read and written with the atomic builtins only.
enum { SCRIPT_STOP_REQUESTED = 1, SCRIPT_POLL_DUE = 2, SCRIPT_WORD_STOPS = 4 };
extern int32_t script_interrupt;

// The run-time error of a stopped run.
extern const char SCRIPT_STOPPED[];

// Sets and clears the request; safe from any thread and from a signal handler.
// The request stays until cleared: every run started meanwhile stops at once.
void ScriptRequestStop();
void ScriptClearStop();
bool ScriptStopRequested();

// The executors' check: cheap when nothing is pending. A pending request
// raises "Script stopped." (the run ends at its next operation, as on any
// run-time error).
void ScriptInterrupted();
inline void ScriptCheckStop() {
  if (__builtin_expect(__atomic_load_n(&script_interrupt, __ATOMIC_RELAXED) != 0, 0)) ScriptInterrupted();
}
inline bool ScriptInterruptPending() { return __atomic_load_n(&script_interrupt, __ATOMIC_RELAXED) != 0; }

// A stop for some threads only: each thread may watch a word of its own
// (null: none). While the word is set and the stops are raised, the runs of
// the threads that watch it stop as on a stop request; other threads run on.
// Raise and lower are counted, so nested raises stay raised.
void ScriptWatchStopWord(const int32_t* word);
void ScriptRaiseWordStops();
void ScriptLowerWordStops();

// The host's poll: called on the thread that installs it, every 20 ms or so
// while a script runs on that thread, from inside the run; it may call
// ScriptRequestStop. Null removes it.
void ScriptSetStopPoll(void (*poll)());
// The outermost run of a thread begins and ends (the executors call these).
void ScriptOuterRun(bool running);
