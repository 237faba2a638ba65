// The worker pool of the physics step.
#include "physics/pool.h"

#include <algorithm>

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

namespace {

// Lists per worker: the calling thread takes over the lists of a worker that
// is slow to start.
constexpr int kListsPerWorker = 4;

}  // namespace

PhysicThread::PhysicThread(CPhysic* p, int workers) : physic(p) {
  poolSize = workers < 1 ? 1 : workers > PHYSIC_SLOTS ? PHYSIC_SLOTS : workers;
  lists = poolSize == 1 ? 1 : std::min(static_cast<int>(PHYSIC_SLOTS), poolSize * kListsPerWorker);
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
  for (int w = 0; w < lists; ++w) jobs[kind - 1][w].clear();
}

void PhysicThread::Post(int kind, int index) {
  jobs[kind - 1][index % lists].push_back(index);
}

void PhysicThread::RunHere(int kind, Job job) {
  for (int w = 0; w < lists; ++w)
    for (int index : jobs[kind - 1][w]) (physic->*job)(index, w);
}

void PhysicThread::Run(int kind, Job job, int fewest) {
  size_t entries = 0;
  for (int w = 0; w < lists; ++w) entries += jobs[kind - 1][w].size();
  // Waking the workers would cost more than the work.
  if (entries < static_cast<size_t>(std::max(fewest, 2)) || poolSize == 1) {
    RunHere(kind, job);
    return;
  }
  ++pass;
  ++woken;
  passJob = job;
  passKind = kind;
  done.store(0, std::memory_order_relaxed);
  claim.store(static_cast<unsigned long long>(pass & 0xffffffffL) << 32, std::memory_order_release);
  current.store(pass, std::memory_order_release);
  // Taking the lock orders the post before any sleeper's next look.
  { std::lock_guard<std::mutex> g(lock); }
  posted.notify_all();
  Drain(pass);
  const auto all = [this] { return done.load(std::memory_order_acquire) == lists; };
  if (PoolSpin(spin, all)) return;
  std::unique_lock<std::mutex> g(lock);
  finished.wait(g, all);
}

void PhysicThread::Drain(long number) {
  const unsigned long long tag = static_cast<unsigned long long>(number & 0xffffffffL);
  for (;;) {
    unsigned long long c = claim.load(std::memory_order_acquire);
    if ((c >> 32) != tag) return;
    const int list = static_cast<int>(c & 0xffffffffULL);
    if (list >= lists) return;
    if (!claim.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
    const Job job = passJob;
    for (int index : jobs[passKind - 1][list]) (physic->*job)(index, list);
    if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == lists) {
      { std::lock_guard<std::mutex> g(lock); }
      finished.notify_one();
    }
  }
}

void PhysicThread::Work(int) {
  long seen = 0;
  for (;;) {
    const auto ready = [&] {
      return current.load(std::memory_order_acquire) != seen || !alive.load(std::memory_order_acquire);
    };
    if (!PoolSpin(spin, ready)) {
      std::unique_lock<std::mutex> g(lock);
      posted.wait(g, ready);
    }
    if (!alive.load(std::memory_order_acquire)) return;
    seen = current.load(std::memory_order_acquire);
    Drain(seen);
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
