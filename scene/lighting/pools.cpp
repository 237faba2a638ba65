// The light-map and vertex-buffer worker pools.
#include "scene/lighting/pools.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "render/api.h"  // Required for: getNumCores()

QEL* LM_SC = nullptr;
int LM_NBTH = 0;
std::atomic<int> LM_obj_num[SCENE_THREADS];
std::atomic<int> LM_TH_EXIT[SCENE_THREADS];
int LM_indexth[SCENE_THREADS];
std::atomic<int> LM_THREADS{0};
std::thread LM_th[SCENE_THREADS];

QEL* TH_SC = nullptr;
int NBTH = 0;
std::atomic<int> obj_num[SCENE_THREADS];
std::atomic<int> TH_EXIT[SCENE_THREADS];
int indexth[SCENE_THREADS];
std::atomic<int> THREADS_LIGHTING{0};
std::thread th[SCENE_THREADS];

namespace {

// One pool's cells; both pools are the same design over their own globals.
struct Pool {
  QEL*& scene;
  int& workers;
  std::atomic<int>* cells;
  std::atomic<int>* exits;
  int* index;
  std::atomic<int>& run;
  std::thread* threads;
  void (*entry)(int*);
  void (*wait)();
  void (*job)(QEL*, int, int);
};

void YieldOnce() { sched_yield(); }
void SleepOnce() { usleep(1); }

void LightmapJob(QEL* scene, int k, int i) { scene->CreateLightmapWorldObject2(k, i); }

Pool& LightmapPool();
Pool& BufferPool();

void Serve(Pool& p, int k) {
  if (p.run.load(std::memory_order_acquire)) {
    for (;;) {
      const int job = p.cells[k].load(std::memory_order_acquire);
      if (job < 0) {
        p.wait();
        if (!p.run.load(std::memory_order_acquire)) break;
        continue;
      }
      p.job(p.scene, k, job);
      p.cells[k].store(-1, std::memory_order_release);
      if (!p.run.load(std::memory_order_acquire)) break;
    }
  }
  p.exits[k].store(1, std::memory_order_release);
}

int Start(Pool& p, QEL* scene, int workers) {
  if (workers < 0) workers = 0;
  if (workers > SCENE_THREADS) workers = SCENE_THREADS;
  p.scene = scene;
  for (int k = 0; k < SCENE_THREADS; ++k) {
    p.cells[k].store(-1, std::memory_order_relaxed);
    p.exits[k].store(0, std::memory_order_relaxed);
    p.index[k] = k;
  }
  p.workers = workers;
  p.run.store(1, std::memory_order_release);
  int started = 0;
  for (; started < workers; ++started) {
    try {
      p.threads[started] = std::thread(p.entry, &p.index[started]);
    } catch (const std::system_error&) {
      break;
    }
  }
  // Cells past the last started worker are never served.
  p.workers = started;
  return started;
}

int Busy(Pool& p) {
  if (p.workers <= 0) return -1;
  for (;;) {
    for (int k = 0; k < p.workers; ++k)
      if (p.cells[k].load(std::memory_order_acquire) < 0) return k;
    p.wait();
  }
}

void Give(Pool& p, int i) {
  if (p.workers <= 0) {
    p.job(p.scene, 0, i);
    return;
  }
  p.cells[Busy(p)].store(i, std::memory_order_release);
}

void Finish(Pool& p) {
  for (;;) {
    bool free = true;
    for (int k = 0; k < p.workers && free; ++k) free = p.cells[k].load(std::memory_order_acquire) < 0;
    p.wait();
    if (free) return;
  }
}

void WaitThreads(Pool& p) {
  for (;;) {
    bool left = true;
    for (int k = 0; k < p.workers && left; ++k) left = p.exits[k].load(std::memory_order_acquire) != 0;
    p.wait();
    if (left) break;
  }
  for (int k = 0; k < p.workers; ++k)
    if (p.threads[k].joinable()) p.threads[k].join();
}

Pool& LightmapPool() {
  static Pool p{LM_SC, LM_NBTH, LM_obj_num, LM_TH_EXIT, LM_indexth, LM_THREADS, LM_th, LM_ThreadObj, YieldOnce,
                LightmapJob};
  return p;
}

Pool& BufferPool() {
  static Pool p{TH_SC, NBTH, obj_num, TH_EXIT, indexth, THREADS_LIGHTING, th, ThreadObj, SleepOnce, VertexBufferJob};
  return p;
}

}  // namespace

int PoolProcessorOverride = 0;

int PoolProcessorCount() { return PoolProcessorOverride > 0 ? PoolProcessorOverride : getNumCores(); }

int LightmapWorkerCount(int cores) {
  if (cores < 1) cores = 1;
  return 2 * cores > SCENE_THREADS ? SCENE_THREADS : 2 * cores;
}

int VertexBufferWorkerCount(int cores) {
  if (cores < 3) return 2;
  return cores > SCENE_THREADS ? SCENE_THREADS : cores;
}

std::vector<int> LightmapJobOrder(const QEL* scene, const int* objects, int count) {
  std::vector<int> order(objects, objects + (count > 0 ? count : 0));
  auto sets = [scene](int i) { return i >= 0 && i < SCENE_OBJECTS ? scene->WorldLightGroup[i][1] : 0; };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sets(a) > sets(b); });
  return order;
}

void VertexBufferJob(QEL* scene, int k, int w) {
  if (scene->ShadowsInLightmaps)
    scene->CreateVertexBuffer(w, 0);
  else
    scene->CreateVertexBuffer(w, 1, scene->LightBSPCopies[k], scene->DayLightBSPCopies[k], &scene->Generators[k]);
}

void LM_ThreadObj(int* index) { Serve(LightmapPool(), *index); }
void ThreadObj(int* index) { Serve(BufferPool(), *index); }
int LM_THStart(QEL* scene, int workers) { return Start(LightmapPool(), scene, workers); }
int THStart(QEL* scene, int workers) { return Start(BufferPool(), scene, workers); }
int LM_THBusy() { return Busy(LightmapPool()); }
int THBusy() { return Busy(BufferPool()); }
void LM_THGive(int i) { Give(LightmapPool(), i); }
void THGive(int i) { Give(BufferPool(), i); }
void LM_THFinish() { Finish(LightmapPool()); }
void THFinish() { Finish(BufferPool()); }
void LM_THWaitThreads() { WaitThreads(LightmapPool()); }
void THWaitThreads() { WaitThreads(BufferPool()); }
