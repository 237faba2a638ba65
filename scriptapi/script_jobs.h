// Sleep, pack and awake jobs on scene objects, each run by a worker thread of
// a small fixed set (or at once in the temporary-files mode of sleeping
// objects), the wait for every worker and the wait for one object's job.
// Jobs are queued, waited for and joined from one thread, the script's: the
// queuing detaches what the job works on (the object then reads as asleep),
// the worker touches only that, and its result is attached back on the
// script's thread when the job is reaped.
#pragma once

#include <atomic>

class CObject3D;
class QEL;

// One job: the object's index in its table, the worker slot, the mode, the
// scene, and the detached object the worker acts on (null: the scene's).
struct SPA {
  int index;
  int slot;
  int mode;
  QEL* scene;
  CObject3D* body = nullptr;
};

// Modes: awake, sleep and pack an added object (1 to 3) or a world object (4 to 6).
enum {
  SPA_AWAKE_ADDED = 1,
  SPA_SLEEP_ADDED = 2,
  SPA_PACK_ADDED = 3,
  SPA_AWAKE_WORLD = 4,
  SPA_SLEEP_WORLD = 5,
  SPA_PACK_WORLD = 6,
  SPA_SLOTS = 16
};

// Worker slots in use: -1 until the first queued job sets it from the processor count.
extern int SPANB;
// 1 while a worker runs in that slot.
extern std::atomic<int> SPAFlags[SPA_SLOTS];

// The processor count the worker slots follow (getNumCores unless a test replaces it).
extern int (*ScriptJobProcessors)();
// What a worker runs on a job (DoSPA unless a test replaces it).
extern void (*ScriptJobBody)(SPA* job);
// How the queuing thread waits for a busy worker (until one ends, 200 microseconds at most,
// unless a test replaces it).
extern void (*ScriptJobYield)();

// Worker slots for a processor count: the count, at least 2 and at most 12.
int ScriptJobWorkers(int processors);

// Runs the job on its detached body, or else on the scene's object (nothing
// for a mode outside 1 to 6, an index outside the scene's table or an empty
// entry), and deletes the job (not the body).
void DoSPA(SPA* job);

// Runs the job on the calling thread in temporary-files mode; otherwise hands it
// to the first free worker slot, yielding while all are busy. A job still
// running on the same object is waited for first, so that no two workers hold
// one object's bytes. Nothing for an object that is not there.
void AddToProcess(QEL* scene, int index, int mode);

// Returns when no worker is busy (at once in temporary-files mode), the
// finished workers joined and their results attached.
void WaitWorkTerminated();

// Returns when no worker holds obj (a job on it queued before), its result
// attached.
void WaitObjectJob(const CObject3D* obj);

// Joins the workers that have finished and attaches their results (the
// frame's upkeep); the busy ones go on.
void ScriptAttachFinishedJobs();
// A worker is busy.
bool ScriptJobsBusy();
