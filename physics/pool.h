// The worker pool of the physics step: up to 32 workers that run the body-wise
// passes. A pass's entries are posted to numbered lists, a few per worker;
// each list runs in order with its number as the slot, on whichever worker
// claims it first, and the pass returns once every list is done. The calling
// thread claims lists as well, so a worker that is slow to wake costs no more
// than the lists it took. The other workers wait between passes (briefly
// spinning, then asleep) and live until the pool is destroyed. One pool
// serves the process: an environment's step binds it.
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
  PHYSIC_JOB_PARTICLES = 5,
  PHYSIC_JOB_KINDS = 5,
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
  // The lists a pass is posted to, and so the slots it uses.
  int Lists() const { return lists; }
  // The environment whose passes the next runs call.
  void Bind(CPhysic* p) { physic = p; }
  // Empties every list of the kind.
  void Clear(int kind);
  // Appends index to the list numbered index modulo the list count.
  void Post(int kind, int index);
  // Runs job on every posted entry of the kind, each list in order with its
  // number as the slot, and returns when all are done. The lists stay. A pass
  // of fewer than kSmallPass entries runs every list here, each with its slot.
  void Run(int kind, Job job) { Run(kind, job, kSmallPass); }
  // The same for passes of heavier entries: from `fewest` entries on, the
  // pass goes to the workers.
  void Run(int kind, Job job, int fewest);
  // Runs every list of the kind here, each with its slot: for passes whose
  // work per entry costs less than waking the workers.
  void RunHere(int kind, Job job);
  static constexpr int kSmallPass = 64;
  // Passes that handed work to the other workers.
  long WokenPasses() const { return woken; }

 private:
  // Runs the lists of the pass numbered current that no one claimed yet.
  void Drain(long current);
  void Work(int worker);

  CPhysic* physic;
  int poolSize;
  int lists;          // a few per worker, at most one per slot
  bool spin = false;  // poll before sleeping (no more workers than processors)
  std::vector<int> jobs[PHYSIC_JOB_KINDS][PHYSIC_SLOTS];
  std::vector<std::thread> threads;
  long pass = 0;
  // The pass being run: its job and kind, written before it is published.
  Job passJob = nullptr;
  int passKind = 1;
  // The pass's number (low 32 bits) above the next list to claim.
  alignas(64) std::atomic<unsigned long long> claim{0};
  alignas(64) std::atomic<long> current{0};  // the last pass published to the workers
  alignas(64) std::atomic<int> done{0};      // lists of the pass finished
  std::atomic<long> woken{0};
  std::atomic<bool> alive{true};
  std::mutex lock;
  std::condition_variable posted, finished;
};

// Passes of the process's pool that handed work to its other workers (0
// without a pool).
long PhysicPoolWokenPasses();
