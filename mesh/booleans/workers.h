// One call's work split over a few threads. Every thread started is joined
// before the call returns, and each task writes only its own results, so the
// output is the same with any number of workers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>  // Required for: std::exception_ptr
#include <functional>
#include <memory>  // Required for: std::unique_ptr
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Threads a boolean or a coplanar merge may use, the calling one included.
inline std::atomic<int> BooleanWorkerCount{[] {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n < 4 ? int(n) : 4;
}()};
inline void SetBooleanWorkers(int n) { BooleanWorkerCount.store(n < 1 ? 1 : n > 64 ? 64 : n); }
inline int BooleanWorkers() { return BooleanWorkerCount.load(std::memory_order_relaxed); }

// For tests: a pool starts at most this many threads, as if the system
// refused the rest (-1: no limit).
inline std::atomic<int> WorkerPoolStartLimit{-1};

// Threads kept for the length of one call: each run of tasks is handed out
// by number to the pool's threads and the calling one; a thread waiting for
// its run takes tasks of the others meanwhile.
class CWorkerPool {
 public:
  // Starts workers - 1 threads (fewer when the system refuses more).
  explicit CWorkerPool(int workers) {
    const int limit = WorkerPoolStartLimit.load();
    for (int w = 1; w < workers; ++w) {
      if (limit >= 0 && w > limit) break;
      try {
        threads_.emplace_back([this] { Loop(); });
      } catch (const std::exception&) {
        break;
      }
    }
  }
  ~CWorkerPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  CWorkerPool(const CWorkerPool&) = delete;
  CWorkerPool& operator=(const CWorkerPool&) = delete;

  // Runs task(k) for k = 0 .. count - 1; an exception of a task is thrown
  // again here once every task has run.
  void Run(int count, const std::function<void(int)>& task) {
    Job job;
    job.task = &task;
    job.count = count;
    std::unique_lock<std::mutex> lock(mutex_);
    jobs_.push_back(&job);
    changed_.notify_all();
    // Its own tasks first, then the others' until the last of its own ends.
    Execute(&job, lock);
    while (job.finished < count || job.users > 0) {
      if (Job* other = Open()) Execute(other, lock);
      else changed_.wait(lock);
    }
    for (size_t i = 0; i < jobs_.size(); ++i)
      if (jobs_[i] == &job) {
        jobs_.erase(jobs_.begin() + long(i));
        break;
      }
    lock.unlock();
    if (job.error) std::rethrow_exception(job.error);
  }

  // The pool of the call running on this thread, if any.
  static CWorkerPool*& Current() {
    thread_local CWorkerPool* pool = nullptr;
    return pool;
  }

 private:
  struct Job {
    const std::function<void(int)>* task = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    int finished = 0;  // tasks ended, under the mutex
    int users = 0;     // threads taking its tasks, under the mutex
    std::exception_ptr error;
  };

  // A run with tasks not yet taken, the latest first (under the mutex).
  Job* Open() {
    for (size_t i = jobs_.size(); i-- > 0;)
      if (jobs_[i]->next.load() < jobs_[i]->count) return jobs_[i];
    return nullptr;
  }

  // Takes tasks of job until none is left; called and returning with lock held.
  void Execute(Job* job, std::unique_lock<std::mutex>& lock) {
    ++job->users;
    lock.unlock();
    int done = 0;
    std::exception_ptr error;
    for (int k; (k = job->next.fetch_add(1)) < job->count; ++done) {
      try {
        (*job->task)(k);
      } catch (...) {
        if (!error) error = std::current_exception();
      }
    }
    lock.lock();
    if (error && !job->error) job->error = error;
    job->finished += done;
    --job->users;
    changed_.notify_all();
  }

  void Loop() {
    Current() = this;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (Job* job = Open()) Execute(job, lock);
      else if (stop_) return;
      else changed_.wait(lock);
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Job*> jobs_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// Workers for the work at hand: the current call's pool, or none (this
// thread alone).
inline int SharedWorkers() { return CWorkerPool::Current() ? BooleanWorkers() : 1; }

// A pool for the length of a scope, unless this thread already works for one.
class CWorkerScope {
 public:
  explicit CWorkerScope(int workers) {
    if (CWorkerPool::Current() || workers <= 1) return;
    own_.reset(new CWorkerPool(workers));
    CWorkerPool::Current() = own_.get();
  }
  ~CWorkerScope() {
    if (own_) CWorkerPool::Current() = nullptr;
  }

 private:
  std::unique_ptr<CWorkerPool> own_;
};

// Runs task(k) for k = 0 .. count - 1: on the current pool, or handed out in
// order to up to workers threads started here (the calling one among them). A
// thread that cannot be started leaves its share to the others; an exception
// of a task is thrown again here once every thread has stopped.
template <class Task>
void RunTasks(int count, int workers, Task task) {
  if (count <= 0) return;
  if (count == 1 || workers <= 1) {
    for (int k = 0; k < count; ++k) task(k);
    return;
  }
  if (CWorkerPool* pool = CWorkerPool::Current()) {
    pool->Run(count, std::function<void(int)>(task));
    return;
  }
  if (workers > count) workers = count;
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr error;
  std::atomic_flag taken = ATOMIC_FLAG_INIT;
  auto work = [&] {
    for (int k; !stop.load(std::memory_order_relaxed) && (k = next.fetch_add(1)) < count;) {
      try {
        task(k);
      } catch (...) {
        if (!taken.test_and_set()) error = std::current_exception();
        stop = true;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int w = 1; w < workers; ++w) {
    try {
      threads.emplace_back(work);
    } catch (const std::exception&) {
      break;
    }
  }
  work();
  for (std::thread& t : threads) t.join();
  if (error) std::rethrow_exception(error);
}

// Splits [0, count) into at most parts contiguous ranges of at least least
// items each (one thread each) and runs range(part, begin, end) for each.
template <class Range>
void RunRanges(int count, int parts, int least, Range range) {
  if (count <= 0) return;
  if (least < 1) least = 1;
  if (parts > count / least) parts = count / least;
  if (parts < 1) parts = 1;
  RunTasks(parts, parts, [&](int k) {
    range(k, int(long(count) * k / parts), int(long(count) * (k + 1) / parts));
  });
}
