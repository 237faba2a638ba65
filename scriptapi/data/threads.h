// Script threads: a scene script runs one of its functions on a thread of its
// own, once or every so many milliseconds, stops it and waits for it. Each
// scene tab owns a table of 128 slots; the play stop stops and joins every
// thread of the current table before CLOSE runs.
#pragma once

#include <stdint.h>

#include <atomic>

class Program;
struct Variable;

enum { SCRIPT_THREAD_SLOTS = 128 };

// One slot's running state: bit 0 alive (the thread has not finished), bit 1
// run (a periodic thread shall go on). Free when 0.
enum { SCRIPT_THREAD_ALIVE = 1, SCRIPT_THREAD_RUN = 2 };

// 0 to 127 or -1 (no such function, no free slot, or the table stopping).
int script_create_thread(Variable* args);
int script_create_thread_ms(Variable* args);
// Clears the run bit of slot th: the thread ends after its current run and
// sleep. 0; -1 with the Overbounds message outside the table.
int script_stop_thread(Variable* args);
// Returns when slot n's thread has finished (or a stop ends the wait), the
// thread joined: 0. -1 at once on the calling thread's own slot, or with the
// Overbounds message outside the table.
int script_thread_join(Variable* args);
// The processor count once a script has started, -1 before.
int script_nb_thread(Variable* args);

// The play start: the current table's slots free; the thread count set.
void ScriptInitThreads();
// The play stop: every slot of the current table stopped, and every thread
// started from it joined. Other tables' threads and the calling thread run on.
void ScriptKillThreads();
// Every table's slots stopped and their threads joined, whichever tab owns them.
void ScriptKillEveryThread();
// The editor's exit, before any tab's programs and scenes go: every script
// thread of every tab, every object job and every compile thread of a
// secondary scene ended and joined.
void ScriptEndEveryThread();
// Stops and joins, in every table, the threads that run a function of program
// (before it is released or replaced).
void ScriptStopProgramThreads(const Program* program);
// Threads started from the current table and not yet joined.
int ScriptThreadsStarted();
// The slot's running state (bits above), 0 outside the table.
int ScriptThreadState(int slot);

// Installs the play start (the threads' table freed, the searches' registrations
// forgotten), stop and the exit (INITTHREADSQELHook, KILLTHREADSQELHook,
// ENDTHREADSQELHook).
void InstallScriptThreadHooks();

// The tab part: each tab's table, swapped by pointer.
long ScriptThreadsTabBytes();
void SaveScriptThreadsTab(void* block);
void LoadScriptThreadsTab(const void* block, int flag);
void ReleaseScriptThreadsTab(void* block);
