// Sleep, pack and awake jobs on scene objects and their worker threads.
#include "scriptapi/script_jobs.h"

#include <sched.h>  // Required for: sched_yield

#include <system_error>
#include <thread>

#include "mesh/object/object3d.h"
#include "mesh/object/objectblock.h"  // Required for: TemporaryFilesProtocol()
#include "render/api.h"               // Required for: getNumCores()
#include "scene/qel.h"

int SPANB = -1;
std::atomic<int> SPAFlags[SPA_SLOTS];
int (*ScriptJobProcessors)() = getNumCores;
void (*ScriptJobBody)(SPA* job) = DoSPA;
void (*ScriptJobYield)() = [] { sched_yield(); };

namespace {

// The queuing thread's view of each slot: its thread and the object it holds.
std::thread Workers[SPA_SLOTS];
const CObject3D* Held[SPA_SLOTS];

bool Added(int mode) { return mode >= SPA_AWAKE_ADDED && mode <= SPA_PACK_ADDED; }

CObject3D* JobObject(const QEL* scene, int index, int mode) {
  if (!scene || mode < SPA_AWAKE_ADDED || mode > SPA_PACK_WORLD || index < 0 || index >= SCENE_OBJECTS) return nullptr;
  const int count = Added(mode) ? scene->nbAdded : scene->nbWorld;
  if (index >= count) return nullptr;
  return Added(mode) ? scene->Added[index] : scene->World[index];
}

void Worker(SPA* job) {
  const int slot = job->slot;
  ScriptJobBody(job);
  SPAFlags[slot].store(0, std::memory_order_release);
}

int Slots() { return SPANB < 0 ? 0 : SPANB > SPA_SLOTS ? SPA_SLOTS : SPANB; }

// Joins the finished worker of a free slot.
void Reap(int k) {
  if (SPAFlags[k].load(std::memory_order_acquire) != 0) return;
  if (Workers[k].joinable()) Workers[k].join();
  Held[k] = nullptr;
}

}  // namespace

int ScriptJobWorkers(int processors) { return processors < 2 ? 2 : processors > 12 ? 12 : processors; }

void DoSPA(SPA* job) {
  if (CObject3D* o = JobObject(job->scene, job->index, job->mode)) {
    switch (job->mode) {
      case SPA_AWAKE_ADDED:
      case SPA_AWAKE_WORLD:
        o->awake();
        break;
      case SPA_SLEEP_ADDED:
      case SPA_SLEEP_WORLD:
        o->sleep();
        break;
      default:
        o->pack();
    }
  }
  delete job;
}

void WaitObjectJob(const CObject3D* obj) {
  if (!obj) return;
  for (int k = 0; k < SPA_SLOTS; ++k)
    while (Held[k] == obj && SPAFlags[k].load(std::memory_order_acquire) != 0) ScriptJobYield();
}

void AddToProcess(QEL* scene, int index, int mode) {
  const CObject3D* o = JobObject(scene, index, mode);
  if (!o) return;
  WaitObjectJob(o);
  if (TemporaryFilesProtocol()) {
    ScriptJobBody(new SPA{index, 0, mode, scene});
    return;
  }
  if (SPANB < 0) SPANB = ScriptJobWorkers(ScriptJobProcessors());
  SPA* job = new SPA{index, -1, mode, scene};
  for (;;) {
    const int slots = Slots();
    for (int k = 0; k < slots; ++k) {
      if (SPAFlags[k].load(std::memory_order_acquire) != 0) continue;
      Reap(k);
      job->slot = k;
      Held[k] = o;
      SPAFlags[k].store(1, std::memory_order_release);
      try {
        Workers[k] = std::thread(Worker, job);
      } catch (const std::system_error&) {
        Worker(job);  // no thread to be had: the job runs here
      }
      return;
    }
    ScriptJobYield();
  }
}

void WaitWorkTerminated() {
  if (TemporaryFilesProtocol()) {
    for (int k = 0; k < SPA_SLOTS; ++k) Reap(k);
    return;
  }
  for (;;) {
    if (Slots() <= 0) {
      sched_yield();
      break;
    }
    bool busy = false;
    for (int k = 0; k < Slots(); ++k) busy = busy || SPAFlags[k].load(std::memory_order_acquire) != 0;
    ScriptJobYield();
    if (!busy) break;
  }
  for (int k = 0; k < SPA_SLOTS; ++k) Reap(k);
}
