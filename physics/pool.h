// The worker pool of the physics step: up to 32 workers that run the body-wise
// passes. Each pass gives every worker its own list of body indices; worker w
// runs its list with w as the slot, and the pass returns once every posted
// list is done. The calling thread is worker 0; the others are threads that
// wait between passes (briefly spinning, then asleep) and live until the pool
// is destroyed. One pool serves the process: an environment's step binds it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "physics/physic.h"

// Job kinds of a pass.
enum {
  PHYSIC_JOB_COLLISIONS = 1,
  PHYSIC_JOB_STATE = 2,
  PHYSIC_JOB_TIME = 3,
  PHYSIC_JOB_JOINTS = 4,
  PHYSIC_JOB_KINDS = 4,
};

class PhysicThread {
 public:
  typedef void (CPhysic::*Job)(int index, int slot);

  // A pool of that many workers (clamped to 1..32) for the environment.
  PhysicThread(CPhysic* physic, int workers);
  // Asks every worker to end and joins them.
  ~PhysicThread();
  PhysicThread(const PhysicThread&) = delete;
  PhysicThread& operator=(const PhysicThread&) = delete;

  int Size() const { return poolSize; }
  // The environment whose passes the next runs call.
  void Bind(CPhysic* p) { physic = p; }
  // Empties every list of the kind.
  void Clear(int kind);
  // Appends index to the list of worker index modulo the pool size.
  void Post(int kind, int index);
  // Runs job on every posted entry of the kind, worker w over its list in
  // order with slot w, and returns when all are done. The lists stay. A pass
  // of fewer than kSmallPass entries runs every list here, each with its slot.
  void Run(int kind, Job job);
  static constexpr int kSmallPass = 64;
  // Passes that handed work to the other workers.
  long WokenPasses() const { return woken; }

 private:
  // What one worker is asked to do; written only while it is idle.
  struct alignas(64) Task {
    std::atomic<long> posted{0};  // the pass it was last given work in
    const std::vector<int>* list = nullptr;
    Job job = nullptr;
  };
  void Work(int worker);

  CPhysic* physic;
  int poolSize;
  bool spin = false;  // poll before sleeping (no more workers than processors)
  std::vector<int> jobs[PHYSIC_JOB_KINDS][PHYSIC_SLOTS];
  Task tasks[PHYSIC_SLOTS];
  std::vector<std::thread> threads;
  long pass = 0;
  std::atomic<long> woken{0};
  std::atomic<int> pending{0};  // workers of the current pass still running
  std::atomic<bool> alive{true};
  std::mutex lock;
  std::condition_variable posted, finished;
};

// Passes of the process's pool that handed work to its other workers (0
// without a pool).
long PhysicPoolWokenPasses();
