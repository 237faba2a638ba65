// Parallel script functions: a start claims the highest free of its
// program's four slots in one compare-exchange and runs the function on a
// detached thread, which frees the slot when the run has returned.
#include <pthread.h>  // Required for: pthread_create(), pthread_attr_*()
#include <sched.h>    // Required for: sched_yield()

#include <atomic>

#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"

namespace {

// Owned by the thread it starts.
struct StartRecord {
  Fonction* fn;
  Program* program;
  int slot;
};

void* ThreadParallel(void* data) {
  StartRecord* start = static_cast<StartRecord*>(data);
  start->fn->floatExecute(nullptr, nullptr);
  // The program may be released as soon as the slot is free: nothing of it
  // is touched afterwards.
  std::atomic<int32_t>& busy = start->program->parallel_running[start->slot];
  delete start;
  busy.store(0, std::memory_order_release);
  return nullptr;
}

void StartParallel(Fonction* caller, OperationScaned* op) {
  Fonction* callee = op && op->tree ? ScriptCallee(caller, op->tree->index) : nullptr;
  if (callee) callee->Run();
}

}  // namespace

int Fonction::Run() {
  Program* p = program;
  if (!p) return 0;
  int slot = -1;
  while (slot < 0) {
    for (int k = PARALLEL_SLOTS - 1; k >= 0 && slot < 0; k--) {
      int32_t expected = 0;
      if (p->parallel_running[k].compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) slot = k;
    }
    if (slot < 0) sched_yield();
  }
  StartRecord* start = new StartRecord{this, p, slot};
  pthread_attr_t attributes;
  pthread_t thread;
  bool started = pthread_attr_init(&attributes) == 0;
  if (started) {
    started = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
              pthread_create(&thread, &attributes, ThreadParallel, start) == 0;
    pthread_attr_destroy(&attributes);
  }
  if (!started) {
    // Not reported: the slot is free again.
    delete start;
    p->parallel_running[slot].store(0, std::memory_order_release);
  }
  return 0;
}

void ScriptInstallParallelHooks() { ScriptRunParallel = StartParallel; }
