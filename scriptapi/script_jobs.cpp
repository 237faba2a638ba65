// Sleep, pack and awake jobs on scene objects and their worker threads.
#include "scriptapi/script_jobs.h"

#include <sched.h>  // Required for: sched_yield

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "mesh/object/object3d.h"
#include "mesh/object/objectblock.h"  // Required for: TemporaryFilesProtocol()
#include "render/api.h"               // Required for: getNumCores()
#include "scene/qel.h"

int SPANB = -1;
std::atomic<int> SPAFlags[SPA_SLOTS];
int (*ScriptJobProcessors)() = getNumCores;
void (*ScriptJobBody)(SPA* job) = DoSPA;
namespace {

// Rung by each worker that ends, so that a waiting queue wakes at once.
std::mutex EndedLock;
std::condition_variable Ended;

// Sleeps until a worker ends, or 200 microseconds at most.
void AwaitWorker() {
  std::unique_lock<std::mutex> hold(EndedLock);
  Ended.wait_for(hold, std::chrono::microseconds(200));
}

}  // namespace

void (*ScriptJobYield)() = AwaitWorker;

namespace {

// The queuing thread's view of each slot: its thread and the job it holds.
struct Held {
  CObject3D* object = nullptr;  // the scene's object, detached while its job runs
  CObject3D* body = nullptr;    // what the worker acts on (the object's fields)
  QEL* scene = nullptr;
  int index = -1, mode = 0;
};
std::thread Workers[SPA_SLOTS];
Held Jobs[SPA_SLOTS];

bool Added(int mode) { return mode >= SPA_AWAKE_ADDED && mode <= SPA_PACK_ADDED; }
bool Waking(int mode) { return mode == SPA_AWAKE_ADDED || mode == SPA_AWAKE_WORLD; }

CObject3D* JobObject(const QEL* scene, int index, int mode) {
  if (!scene || mode < SPA_AWAKE_ADDED || mode > SPA_PACK_WORLD || index < 0 || index >= SCENE_OBJECTS) return nullptr;
  const int count = Added(mode) ? scene->nbAdded : scene->nbWorld;
  if (index >= count) return nullptr;
  return Added(mode) ? scene->Added[index] : scene->World[index];
}

void Swap(CObject3D* a, CObject3D* b) {
  std::swap(*static_cast<CObject3DFields*>(a), *static_cast<CObject3DFields*>(b));
}

// Moves the object's fields into a body of their own for the worker, the
// object left empty and asleep; a sleep or pack releases the buffers here, on
// the drawing thread. Null when the job would change nothing: a wake of an
// object not asleep, a sleep of one already asleep.
CObject3D* Detach(CObject3D* o, int mode) {
  if (Waking(mode) ? o->Asleep != 1 : (o->Asleep || o->Packed || o->TempFile >= 0)) return nullptr;
  CObject3D* body = new CObject3D;
  Swap(o, body);
  o->Asleep = 1;
  if (!Waking(mode)) {
    CVertexBuffer** const buffers[] = {&body->VB, &body->VB2, &body->BoneColours, &body->EdgeLines};
    for (CVertexBuffer** b : buffers)
      if (*b) {
        FreeVB(*b);
        *b = nullptr;
      }
    if (body->Approximation) {
      DeleteObject(body->Approximation);
      body->Approximation = nullptr;
    }
  }
  return body;
}

// The worker's result back into its object, when the scene still holds it
// there; otherwise what the body holds is freed.
void Attach(Held& h) {
  if (h.body) {
    if (JobObject(h.scene, h.index, h.mode) == h.object) Swap(h.object, h.body);
    h.body->Free();
    delete h.body;
  }
  h = Held();
}

void Worker(SPA* job) {
  const int slot = job->slot;
  ScriptJobBody(job);
  std::lock_guard<std::mutex> hold(EndedLock);
  SPAFlags[slot].store(0, std::memory_order_release);
  Ended.notify_all();
}

int Slots() { return SPANB < 0 ? 0 : SPANB > SPA_SLOTS ? SPA_SLOTS : SPANB; }

// Joins the finished worker of a free slot and attaches its result.
void Reap(int k) {
  if (SPAFlags[k].load(std::memory_order_acquire) != 0) return;
  if (Workers[k].joinable()) Workers[k].join();
  Attach(Jobs[k]);
}

}  // namespace

int ScriptJobWorkers(int processors) { return processors < 2 ? 2 : processors > 12 ? 12 : processors; }

void DoSPA(SPA* job) {
  if (CObject3D* o = job->body ? job->body : JobObject(job->scene, job->index, job->mode)) {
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
  for (int k = 0; k < SPA_SLOTS; ++k) {
    if (Jobs[k].object != obj) continue;
    while (SPAFlags[k].load(std::memory_order_acquire) != 0) ScriptJobYield();
    Reap(k);
  }
}

void ScriptAttachFinishedJobs() {
  for (int k = 0; k < SPA_SLOTS; ++k) Reap(k);
}

bool ScriptJobsBusy() {
  for (int k = 0; k < SPA_SLOTS; ++k)
    if (SPAFlags[k].load(std::memory_order_acquire) != 0) return true;
  return false;
}

void AddToProcess(QEL* scene, int index, int mode) {
  CObject3D* o = JobObject(scene, index, mode);
  if (!o) return;
  WaitObjectJob(o);
  if (TemporaryFilesProtocol()) {
    ScriptJobBody(new SPA{index, 0, mode, scene});
    return;
  }
  if (SPANB < 0) SPANB = ScriptJobWorkers(ScriptJobProcessors());
  CObject3D* body = Detach(o, mode);
  if (!body) return;
  SPA* job = new SPA{index, -1, mode, scene, body};
  for (;;) {
    const int slots = Slots();
    for (int k = 0; k < slots; ++k) {
      if (SPAFlags[k].load(std::memory_order_acquire) != 0) continue;
      Reap(k);
      job->slot = k;
      Jobs[k] = Held{o, body, scene, index, mode};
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
