// The worker pool of the physics step: up to 32 threads that run the body-wise
// passes. Each pass gives every worker its own list of body indices; a worker
// runs its list with its own index as the slot, and the pass returns once
// every posted list is done. Workers sleep between passes and live until the
// pool is destroyed.
#pragma once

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

  // Starts workers threads (clamped to 1..32) for the environment.
  PhysicThread(CPhysic* physic, int workers);
  // Asks every worker to end and joins them.
  ~PhysicThread();
  PhysicThread(const PhysicThread&) = delete;
  PhysicThread& operator=(const PhysicThread&) = delete;

  int Size() const { return poolSize; }
  // Empties every list of the kind.
  void Clear(int kind);
  // Appends index to the list of worker index modulo the pool size.
  void Post(int kind, int index);
  // Runs job on every posted entry of the kind, worker w over its list in
  // order with slot w, and returns when all are done. The lists stay.
  void Run(int kind, Job job);
  const std::vector<int>& Jobs(int kind, int worker) const { return jobs[kind - 1][worker]; }

 private:
  void Work(int worker);

  CPhysic* physic;
  int poolSize;
  std::vector<int> jobs[PHYSIC_JOB_KINDS][PHYSIC_SLOTS];
  std::vector<std::thread> threads;
  std::mutex lock;
  std::condition_variable posted, finished;
  long generation = 0;  // counts the passes posted
  int pending = 0;      // workers of the current pass still running
  const std::vector<int>* listNow[PHYSIC_SLOTS] = {};  // null: no work in this pass
  Job jobNow = nullptr;
  bool alive = true;
};
