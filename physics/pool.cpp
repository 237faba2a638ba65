// The worker pool of the physics step.
#include "physics/pool.h"

PhysicThread::PhysicThread(CPhysic* p, int workers) : physic(p) {
  poolSize = workers < 1 ? 1 : workers > PHYSIC_SLOTS ? PHYSIC_SLOTS : workers;
  threads.reserve(static_cast<size_t>(poolSize));
  for (int w = 0; w < poolSize; ++w) threads.emplace_back(&PhysicThread::Work, this, w);
}

PhysicThread::~PhysicThread() {
  {
    std::lock_guard<std::mutex> g(lock);
    alive = false;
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
  std::unique_lock<std::mutex> g(lock);
  int busy = 0;
  for (int w = 0; w < poolSize; ++w) {
    const std::vector<int>& list = jobs[kind - 1][w];
    listNow[w] = list.empty() ? nullptr : &list;
    if (!list.empty()) ++busy;
  }
  if (busy == 0) return;
  jobNow = job;
  pending = busy;
  ++generation;
  posted.notify_all();
  finished.wait(g, [this] { return pending == 0; });
}

void PhysicThread::Work(int worker) {
  long seen = 0;
  std::unique_lock<std::mutex> g(lock);
  for (;;) {
    posted.wait(g, [&] { return !alive || generation != seen; });
    if (!alive) return;
    seen = generation;
    const std::vector<int>* list = listNow[worker];
    if (!list) continue;
    listNow[worker] = nullptr;
    const Job job = jobNow;
    g.unlock();
    for (int index : *list) (physic->*job)(index, worker);
    g.lock();
    if (--pending == 0) finished.notify_one();
  }
}

void CPhysic::StopPool() {
  delete pool;
  pool = nullptr;
}
