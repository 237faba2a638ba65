// The worker pool of the physics step.
#include "physics/pool.h"

#include <sched.h>  // Required for: sched_getaffinity

namespace {

// Polls done() a short while before the caller goes to sleep; with more
// workers than processors, polling only takes time from the others.
template <class Done>
bool PoolSpin(bool spin, Done done) {
  if (!spin) return done();
  for (int k = 0; k < 2000; ++k) {
    if (done()) return true;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  for (int k = 0; k < 20; ++k) {
    if (done()) return true;
    std::this_thread::yield();
  }
  return done();
}

}  // namespace

PhysicThread::PhysicThread(CPhysic* p, int workers) : physic(p) {
  poolSize = workers < 1 ? 1 : workers > PHYSIC_SLOTS ? PHYSIC_SLOTS : workers;
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  spin = poolSize <= cpus;
  threads.reserve(static_cast<size_t>(poolSize));
  for (int w = 1; w < poolSize; ++w) threads.emplace_back(&PhysicThread::Work, this, w);
}

PhysicThread::~PhysicThread() {
  {
    std::lock_guard<std::mutex> g(lock);
    alive.store(false);
  }
  posted.notify_all();
  for (std::thread& t : threads) t.join();
}

void PhysicThread::Clear(int kind) {
  for (int w = 0; w < poolSize; ++w) jobs[kind - 1][w].clear();
}

void PhysicThread::Post(int kind, int index) {
  jobs[kind - 1][index % poolSize].push_back(index);
}

void PhysicThread::Run(int kind, Job job) {
  size_t entries = 0;
  for (int w = 0; w < poolSize; ++w) entries += jobs[kind - 1][w].size();
  // Waking the workers would cost more than the work.
  if (entries < static_cast<size_t>(kSmallPass)) {
    for (int w = 0; w < poolSize; ++w)
      for (int index : jobs[kind - 1][w]) (physic->*job)(index, w);
    return;
  }
  ++pass;
  int busy = 0;
  for (int w = 1; w < poolSize; ++w)
    if (!jobs[kind - 1][w].empty()) ++busy;
  pending.store(busy);
  if (busy > 0) {
    ++woken;
    for (int w = 1; w < poolSize; ++w) {
      const std::vector<int>& list = jobs[kind - 1][w];
      if (list.empty()) continue;
      tasks[w].list = &list;
      tasks[w].job = job;
      tasks[w].posted.store(pass, std::memory_order_release);
    }
    // Taking the lock orders the posts before any sleeper's next look.
    { std::lock_guard<std::mutex> g(lock); }
    posted.notify_all();
  }
  for (int index : jobs[kind - 1][0]) (physic->*job)(index, 0);
  if (busy == 0) return;
  const auto done = [this] { return pending.load(std::memory_order_acquire) == 0; };
  if (PoolSpin(spin, done)) return;
  std::unique_lock<std::mutex> g(lock);
  finished.wait(g, done);
}

void PhysicThread::Work(int worker) {
  Task& task = tasks[worker];
  long seen = 0;
  for (;;) {
    const auto ready = [&] {
      return task.posted.load(std::memory_order_acquire) != seen || !alive.load(std::memory_order_acquire);
    };
    if (!PoolSpin(spin, ready)) {
      std::unique_lock<std::mutex> g(lock);
      posted.wait(g, ready);
    }
    if (!alive.load(std::memory_order_acquire)) return;
    seen = task.posted.load(std::memory_order_acquire);
    const Job job = task.job;
    for (int index : *task.list) (physic->*job)(index, worker);
    if (pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      { std::lock_guard<std::mutex> g(lock); }
      finished.notify_one();
    }
  }
}

namespace {

// The process's pool, the environments that stepped on it, and whether a
// step holds it now.
std::mutex poolLock;
PhysicThread* processPool = nullptr;
int poolUsers = 0;
bool poolBusy = false;

}  // namespace

long PhysicPoolWokenPasses() {
  std::lock_guard<std::mutex> g(poolLock);
  return processPool ? processPool->WokenPasses() : 0;
}

PhysicThread* CPhysic::TakePool(int workers) {
  std::lock_guard<std::mutex> g(poolLock);
  if (poolBusy) return nullptr;
  if (!poolHeld) {
    poolHeld = true;
    ++poolUsers;
  }
  if (processPool && processPool->Size() != workers && poolUsers == 1) {
    delete processPool;
    processPool = nullptr;
  }
  if (!processPool) processPool = new PhysicThread(this, workers);
  processPool->Bind(this);
  poolBusy = true;
  pool = processPool;
  return pool;
}

void CPhysic::GivePoolBack() {
  std::lock_guard<std::mutex> g(poolLock);
  if (pool) poolBusy = false;
  pool = nullptr;
}

void CPhysic::StopPool() {
  GivePoolBack();
  std::lock_guard<std::mutex> g(poolLock);
  if (!poolHeld) return;
  poolHeld = false;
  if (--poolUsers == 0 && !poolBusy) {
    delete processPool;
    processPool = nullptr;
  }
}
