// The media decode pool: its workers, the waiting and finished queues under
// one lock, and their application on the main thread.
#include "scriptapi/media/pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "scriptapi/script_textures.h"  // Required for: MediaFinishedJobsHook

namespace {

struct Pool {
  std::mutex lock;
  std::condition_variable wake;  // a job was queued, or the pool stops
  std::condition_variable done;  // a job left the decoding set
  std::deque<std::unique_ptr<MediaJob>> waiting;
  std::vector<MediaJob*> decoding;
  std::deque<std::unique_ptr<MediaJob>> finished;
  std::vector<std::thread> workers;
  bool stopping = false;

  ~Pool() { Stop(); }

  void Run() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      wake.wait(hold, [this] { return stopping || !waiting.empty(); });
      if (stopping) return;
      std::unique_ptr<MediaJob> job = std::move(waiting.front());
      waiting.pop_front();
      decoding.push_back(job.get());
      hold.unlock();
      job->decode(*job);
      hold.lock();
      decoding.erase(std::find(decoding.begin(), decoding.end(), job.get()));
      finished.push_back(std::move(job));
      done.notify_all();
    }
  }

  void Stop() {
    std::vector<std::thread> joining;
    {
      std::lock_guard<std::mutex> hold(lock);
      stopping = true;
      waiting.clear();
      joining.swap(workers);
    }
    wake.notify_all();
    for (std::thread& t : joining) t.join();
    {
      std::lock_guard<std::mutex> hold(lock);
      finished.clear();
      stopping = false;
    }
    done.notify_all();
  }
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

int MediaPoolThreads() {
  unsigned n = std::thread::hardware_concurrency();
  return static_cast<int>(std::max(1u, std::min(n, static_cast<unsigned>(MEDIA_POOL_MAX_THREADS))));
}

bool MediaPoolSubmit(std::unique_ptr<MediaJob> job) {
  if (!job || !job->decode) return false;
  Pool& p = ThePool();
  {
    std::lock_guard<std::mutex> hold(p.lock);
    while (static_cast<int>(p.workers.size()) < MediaPoolThreads()) p.workers.emplace_back([&p] { p.Run(); });
    p.waiting.push_back(std::move(job));
  }
  p.wake.notify_one();
  return true;
}

int MediaPoolApplyFinished() {
  Pool& p = ThePool();
  std::deque<std::unique_ptr<MediaJob>> ready;
  {
    std::lock_guard<std::mutex> hold(p.lock);
    ready.swap(p.finished);
  }
  for (std::unique_ptr<MediaJob>& job : ready)
    if (job->apply) job->apply(*job);
  return static_cast<int>(ready.size());
}

namespace {

int CountLocked(Pool& p, const std::function<bool(const MediaJob&)>& match) {
  int n = 0;
  for (const std::unique_ptr<MediaJob>& j : p.waiting) n += !match || match(*j);
  for (const MediaJob* j : p.decoding) n += !match || match(*j);
  return n;
}

}  // namespace

int MediaPoolInFlight(const std::function<bool(const MediaJob&)>& match) {
  Pool& p = ThePool();
  std::lock_guard<std::mutex> hold(p.lock);
  return CountLocked(p, match);
}

void MediaPoolWaitBelow(const std::function<bool(const MediaJob&)>& match, int limit) {
  Pool& p = ThePool();
  std::unique_lock<std::mutex> hold(p.lock);
  p.done.wait(hold, [&] { return CountLocked(p, match) < std::max(limit, 1); });
}

int MediaPoolDiscard(const std::function<bool(const MediaJob&)>& match) {
  Pool& p = ThePool();
  std::deque<std::unique_ptr<MediaJob>> dropped;
  {
    std::lock_guard<std::mutex> hold(p.lock);
    for (auto* q : {&p.waiting, &p.finished}) {
      auto keep = std::stable_partition(q->begin(), q->end(), [&](const auto& j) { return !match(*j); });
      for (auto it = keep; it != q->end(); ++it) dropped.push_back(std::move(*it));
      q->erase(keep, q->end());
    }
  }
  p.done.notify_all();
  return static_cast<int>(dropped.size());
}

void MediaPoolShutdown() { ThePool().Stop(); }

int MediaPoolRunningThreads() {
  Pool& p = ThePool();
  std::lock_guard<std::mutex> hold(p.lock);
  return static_cast<int>(p.workers.size());
}

void MediaPoolInstall() { MediaFinishedJobsHook = MediaPoolApplyFinished; }
