// The worker pool of the physics step: up to 32 workers that run the body-wise
// passes. A pass's entries are posted in order and cut into numbered lists of
// consecutive entries (by count, or by the weights given), a few per worker;
// each list runs in order with its number as the slot. Every thread taking
// part (the calling thread is the first) owns a run of neighbouring lists and
// takes them from its front, so that a body stays with the thread that ran it
// in the passes before; a thread done with its own run takes lists from the
// back of the others' runs. The pass returns once every list is done. No more
// threads take part than the process has processors: with more workers, the
// lists of the others are shared among them. Between passes the workers poll
// a short while, then sleep, and live until the pool is destroyed; each
// thread's words of a pass lie on cache lines of their own, and each thread
// publishes once a pass how many lists it ran. One pool serves the process:
// an environment's step binds it.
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
  PHYSIC_JOB_CELLS = 6,
  PHYSIC_JOB_MESH = 7,
  PHYSIC_JOB_KINDS = 7,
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
  // The lists a pass is cut into, and so the slots it uses.
  int Lists() const { return lists; }
  // Threads that run a pass, the calling thread included.
  int Threads() const { return threadCount; }
  // The environment whose passes the next runs call.
  void Bind(CPhysic* p) { physic = p; }
  // Empties the entries of the kind.
  void Clear(int kind);
  // Appends index to the entries of the kind.
  void Post(int kind, int index);
  // Cuts the posted entries of the kind into the lists by weight (one a
  // posted entry) rather than by count, until the kind is cleared: each list
  // as near its share of the whole weight as whole entries allow.
  void Weigh(int kind, const std::vector<int>& weights);
  // The posted entries of the kind.
  const std::vector<int>& Entries(int kind) const { return jobs[kind - 1]; }
  // The first entry of the list (list = Lists(): the entry count).
  size_t Begin(int kind, int list) const {
    const std::vector<size_t>& cut = cuts[kind - 1];
    if (cut.size() == static_cast<size_t>(lists) + 1) return cut[static_cast<size_t>(list)];
    return jobs[kind - 1].size() * static_cast<size_t>(list) / static_cast<size_t>(lists);
  }
  // Runs job on every posted entry of the kind, each list in order with its
  // number as the slot, and returns when all are done. The entries stay. A
  // pass of fewer than kSmallPass entries runs every list here, each with its
  // slot.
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
  // Takes the next list of the thread's run for the pass numbered number,
  // from its front (the thread's own) or its back (a thread helping it);
  // false once the run is empty.
  bool Take(int thread, long number, bool front, int& list);
  void RunList(int list);
  // The lists of the thread: from First(t) to First(t + 1).
  int First(int thread) const { return thread * lists / threadCount; }
  // Runs the lists of the pass numbered number that no one took yet: the
  // thread's own first, then the others' from their ends.
  void Drain(long number, int thread);
  // Lists of the pass the other threads ran, once it is all of them.
  bool AllDone(int mine) const;
  void Work(int thread);

  CPhysic* physic;
  int poolSize;
  int lists;            // a few per worker, at most one per slot
  int threadCount = 1;  // at most the processors
  std::vector<int> jobs[PHYSIC_JOB_KINDS];
  std::vector<size_t> cuts[PHYSIC_JOB_KINDS];  // the lists' first entries, when weighed
  std::vector<std::thread> threads;
  long pass = 0;
  // The pass being run: its job and kind, written before it is published.
  Job passJob = nullptr;
  int passKind = 1;
  // Each thread's words on lines of their own, written by it but for the
  // lists others take over: its run of lists left in the pass (the pass
  // number above the front and back lists), and how many lists it finished
  // (the pass number above the count).
  struct alignas(64) Word {
    std::atomic<unsigned long long> value{0};
  };
  Word runs[PHYSIC_SLOTS];
  Word finishedLists[PHYSIC_SLOTS];
  alignas(64) std::atomic<long> current{0};  // the last pass published to the workers
  alignas(64) std::atomic<long> woken{0};
  // Read by the workers: whether someone sleeps and must be woken.
  alignas(64) std::atomic<int> sleepers{0};
  std::atomic<bool> callerAsleep{false};
  std::atomic<bool> alive{true};
  std::mutex lock;
  std::condition_variable posted, finished;
};

// Passes of the process's pool that handed work to its other workers (0
// without a pool).
long PhysicPoolWokenPasses();
