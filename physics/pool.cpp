// The worker pool of the physics step.
#include "physics/pool.h"

#include <algorithm>
#include <chrono>

#include <sched.h>  // Required for: sched_getaffinity

namespace {

// Polls done() for up to `micros` before the caller goes to sleep; the
// threads taking part are no more than the processors, so polling takes time
// from no one of the pool.
template <class Done>
bool PoolSpin(int micros, Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
  for (;;) {
    for (int k = 0; k < 64; ++k) {
      if (done()) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (std::chrono::steady_clock::now() >= until) return done();
  }
}

// Lists per worker: a thread done with its own takes over the last lists of
// a thread that is slower or late.
constexpr int kListsPerWorker = 8;
// How long a worker polls for the next pass, and the calling thread for the
// end of its pass, before sleeping.
constexpr int kWorkerSpin = 200;
constexpr int kCallerSpin = 2000;

}  // namespace

PhysicThread::PhysicThread(CPhysic* p, int workers) : physic(p) {
  poolSize = workers < 1 ? 1 : workers > PHYSIC_SLOTS ? PHYSIC_SLOTS : workers;
  lists = poolSize == 1 ? 1 : std::min(static_cast<int>(PHYSIC_SLOTS), poolSize * kListsPerWorker);
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  // More threads than processors would only wait for each other.
  threadCount = std::max(1, std::min(poolSize, cpus));
  threads.reserve(static_cast<size_t>(threadCount));
  for (int t = 1; t < threadCount; ++t) threads.emplace_back(&PhysicThread::Work, this, t);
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
  jobs[kind - 1].clear();
  cuts[kind - 1].clear();
}

void PhysicThread::Weigh(int kind, const std::vector<int>& weights) {
  const size_t count = jobs[kind - 1].size();
  std::vector<size_t>& cut = cuts[kind - 1];
  cut.assign(static_cast<size_t>(lists) + 1, count);
  if (weights.size() != count) {
    cut.clear();
    return;
  }
  long long total = 0;
  for (int w : weights) total += std::max(w, 0);
  // List l starts at the first entry whose weight before it reaches l
  // shares of the whole.
  long long before = 0;
  size_t k = 0;
  for (int l = 0; l < lists; ++l) {
    const long long want = total * l / lists;
    while (k < count && before + std::max(weights[k], 0) <= want) before += std::max(weights[k], 0), ++k;
    cut[static_cast<size_t>(l)] = l == 0 ? 0 : std::max(k, cut[static_cast<size_t>(l) - 1]);
  }
  cut[static_cast<size_t>(lists)] = count;
}

void PhysicThread::Post(int kind, int index) { jobs[kind - 1].push_back(index); }

void PhysicThread::RunHere(int kind, Job job) {
  const std::vector<int>& entries = jobs[kind - 1];
  for (int l = 0; l < lists; ++l)
    for (size_t k = Begin(kind, l), end = Begin(kind, l + 1); k < end; ++k) (physic->*job)(entries[k], l);
}

void PhysicThread::Run(int kind, Job job, int fewest) {
  const size_t entries = jobs[kind - 1].size();
  // Waking the workers would cost more than the work.
  if (entries < static_cast<size_t>(std::max(fewest, 2)) || threadCount == 1) {
    RunHere(kind, job);
    return;
  }
  ++pass;
  woken.store(woken.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  passJob = job;
  passKind = kind;
  current.store(pass);
  // Set before a worker sleeps and read after the pass is published: a
  // worker either sees the pass or is woken.
  if (sleepers.load() > 0) {
    { std::lock_guard<std::mutex> g(lock); }
    posted.notify_all();
  }
  int mine = 0;
  int list;
  while (Take(0, pass, true, list)) RunList(list), ++mine;
  for (int t = 1; t < threadCount; ++t)
    while (Take(t, pass, false, list)) RunList(list), ++mine;
  if (PoolSpin(kCallerSpin, [&] { return AllDone(mine); })) return;
  std::unique_lock<std::mutex> g(lock);
  callerAsleep.store(true);
  finished.wait(g, [&] { return AllDone(mine); });
  callerAsleep.store(false);
}

bool PhysicThread::AllDone(int mine) const {
  const unsigned long long tag = static_cast<unsigned long long>(pass);
  int all = mine;
  for (int t = 1; t < threadCount; ++t) {
    const unsigned long long v = finishedLists[t].value.load();
    if ((v >> 16) == tag) all += static_cast<int>(v & 0xffff);
  }
  return all == lists;
}

bool PhysicThread::Take(int thread, long number, bool front, int& list) {
  std::atomic<unsigned long long>& run = runs[thread].value;
  const unsigned long long tag = static_cast<unsigned long long>(number);
  unsigned long long v = run.load(std::memory_order_acquire);
  for (;;) {
    // A thread late for an earlier pass takes nothing of a later one.
    if ((v >> 16) > tag) return false;
    // A run not yet begun in this pass holds all the thread's lists.
    int first = First(thread), end = First(thread + 1);
    if ((v >> 16) == tag) first = static_cast<int>((v >> 8) & 0xff), end = static_cast<int>(v & 0xff);
    if (first >= end) return false;
    const int taken = front ? first : end - 1;
    if (front)
      ++first;
    else
      --end;
    const unsigned long long next = tag << 16 | static_cast<unsigned long long>(first) << 8 |
                                    static_cast<unsigned long long>(end);
    if (run.compare_exchange_weak(v, next, std::memory_order_acq_rel, std::memory_order_acquire)) {
      list = taken;
      return true;
    }
  }
}

void PhysicThread::RunList(int list) {
  const Job job = passJob;
  const std::vector<int>& entries = jobs[passKind - 1];
  for (size_t k = Begin(passKind, list), end = Begin(passKind, list + 1); k < end; ++k)
    (physic->*job)(entries[k], list);
}

void PhysicThread::Drain(long number, int thread) {
  int count = 0, list;
  while (Take(thread, number, true, list)) RunList(list), ++count;
  for (int v = 1; v < threadCount; ++v)
    while (Take((thread + v) % threadCount, number, false, list)) RunList(list), ++count;
  // Once, when nothing is left to take: the caller polls these words, and
  // each store takes the line from it. Stored before the caller's sleep is
  // read, as the caller marks its sleep before reading the counts: one of
  // the two sees the other.
  finishedLists[thread].value.store(static_cast<unsigned long long>(number) << 16 | static_cast<unsigned long long>(count));
  if (callerAsleep.load()) {
    { std::lock_guard<std::mutex> g(lock); }
    finished.notify_one();
  }
}

void PhysicThread::Work(int thread) {
  long seen = 0;
  for (;;) {
    const auto ready = [&] { return current.load() != seen || !alive.load(); };
    if (!PoolSpin(kWorkerSpin, ready)) {
      std::unique_lock<std::mutex> g(lock);
      sleepers.fetch_add(1);
      posted.wait(g, ready);
      sleepers.fetch_sub(1);
    }
    if (!alive.load()) return;
    seen = current.load();
    Drain(seen, thread);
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
