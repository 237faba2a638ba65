// The media decode pool: workers bounded and joined, decode steps on workers
// only, results applied on the calling thread in finishing order, queued jobs
// counted, waited for and dropped, and the frame step's slot.
#include "scriptapi/media/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "scriptapi/script_textures.h"

namespace {

// Holds decode steps until opened.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  int entered = 0;
  void Pass() {
    std::unique_lock<std::mutex> hold(m);
    ++entered;
    cv.notify_all();
    cv.wait(hold, [this] { return open; });
  }
  void WaitEntered(int n) {
    std::unique_lock<std::mutex> hold(m);
    cv.wait(hold, [&] { return entered >= n; });
  }
  void Open() {
    std::lock_guard<std::mutex> hold(m);
    open = true;
    cv.notify_all();
  }
};

class MediaDecodeThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    MediaPoolShutdown();
    MediaFinishedJobsHook = nullptr;
    PendingTextureOperationHook = nullptr;
  }
  void TearDown() override {
    gate.Open();
    MediaPoolShutdown();
    MediaFinishedJobsHook = nullptr;
  }

  // A job that copies its input doubled, after the gate when gated.
  std::unique_ptr<MediaJob> Job(int id, bool gated, std::vector<int>* applied) {
    auto j = std::make_unique<MediaJob>();
    j->kind = MEDIA_JOB_IMAGE;
    j->slot = id;
    j->input = {static_cast<unsigned char>(id)};
    j->decode = [this, gated](MediaJob& job) {
      if (gated) gate.Pass();
      job.output = {static_cast<unsigned char>(job.input[0] * 2)};
      job.ok = std::this_thread::get_id() != main ? 1 : 0;
    };
    j->apply = [this, applied](MediaJob& job) {
      EXPECT_EQ(std::this_thread::get_id(), main);
      EXPECT_EQ(job.ok, 1) << "decoded on the main thread";
      ASSERT_EQ(job.output.size(), 1u);
      EXPECT_EQ(job.output[0], job.slot * 2);
      applied->push_back(job.slot);
    };
    return j;
  }

  // Waits until no job is queued or decoding.
  static void Drain() { MediaPoolWaitBelow(nullptr, 0); }

  Gate gate;
  std::thread::id main = std::this_thread::get_id();
};

TEST_F(MediaDecodeThreads, WorkersAreBoundedStartOnUseAndAreJoined) {
  int n = MediaPoolThreads();
  unsigned hw = std::thread::hardware_concurrency();
  EXPECT_EQ(n, static_cast<int>(hw == 0 ? 1 : std::min(hw, 8u)));
  EXPECT_EQ(MediaPoolRunningThreads(), 0);
  std::vector<int> applied;
  // Every worker held at once: as many decode together as there are threads.
  for (int i = 0; i < n + 3; ++i) ASSERT_TRUE(MediaPoolSubmit(Job(i, true, &applied)));
  gate.WaitEntered(n);
  EXPECT_EQ(MediaPoolRunningThreads(), n);
  EXPECT_EQ(MediaPoolInFlight(), n + 3);
  gate.Open();
  Drain();
  EXPECT_EQ(MediaPoolInFlight(), 0);
  EXPECT_TRUE(applied.empty()) << "applied before the main thread asked";
  EXPECT_EQ(MediaPoolApplyFinished(), n + 3);
  EXPECT_EQ(static_cast<int>(applied.size()), n + 3);
  EXPECT_EQ(MediaPoolApplyFinished(), 0);
  MediaPoolShutdown();
  EXPECT_EQ(MediaPoolRunningThreads(), 0);
  // The next job starts the workers again.
  ASSERT_TRUE(MediaPoolSubmit(Job(7, false, &applied)));
  Drain();
  EXPECT_EQ(MediaPoolApplyFinished(), 1);
  EXPECT_EQ(applied.back(), 7);
}

TEST_F(MediaDecodeThreads, ResultsComeInFinishingOrderAndAJobWithoutDecodeIsRefused) {
  EXPECT_FALSE(MediaPoolSubmit(nullptr));
  EXPECT_FALSE(MediaPoolSubmit(std::make_unique<MediaJob>()));
  std::vector<int> applied;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(MediaPoolSubmit(Job(i, false, &applied)));
    Drain();  // one at a time: finishing order is submission order
  }
  EXPECT_EQ(MediaPoolApplyFinished(), 20);
  ASSERT_EQ(applied.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(applied[i], i);
}

TEST_F(MediaDecodeThreads, CountsWaitsAndDropsByTheJobsTarget) {
  std::vector<int> applied;
  int n = MediaPoolThreads();
  // n held decoding, then two more of slot 100 queued behind them.
  for (int i = 0; i < n; ++i) ASSERT_TRUE(MediaPoolSubmit(Job(i, true, &applied)));
  gate.WaitEntered(n);
  ASSERT_TRUE(MediaPoolSubmit(Job(100, false, &applied)));
  ASSERT_TRUE(MediaPoolSubmit(Job(100, false, &applied)));
  auto slot100 = [](const MediaJob& j) { return j.slot == 100; };
  auto slot0 = [](const MediaJob& j) { return j.slot == 0; };
  EXPECT_EQ(MediaPoolInFlight(slot100), 2);
  EXPECT_EQ(MediaPoolInFlight(slot0), 1);
  // Queued ones dropped, the decoding one goes on.
  EXPECT_EQ(MediaPoolDiscard(slot100), 2);
  EXPECT_EQ(MediaPoolDiscard(slot0), 0);
  EXPECT_EQ(MediaPoolInFlight(slot100), 0);
  gate.Open();
  MediaPoolWaitBelow(slot0, 0);
  EXPECT_EQ(MediaPoolInFlight(slot0), 0);
  Drain();
  // A finished one can still be dropped before it is applied.
  EXPECT_EQ(MediaPoolDiscard(slot0), 1);
  EXPECT_EQ(MediaPoolApplyFinished(), n - 1);
  for (int s : applied) EXPECT_NE(s, 0);
  EXPECT_EQ(static_cast<int>(applied.size()), n - 1);
}

TEST_F(MediaDecodeThreads, ShutdownDropsQueuedJobsUndecoded) {
  std::vector<int> applied;
  int n = MediaPoolThreads();
  std::atomic<int> late{0};
  for (int i = 0; i < n; ++i) ASSERT_TRUE(MediaPoolSubmit(Job(i, true, &applied)));
  gate.WaitEntered(n);
  auto j = std::make_unique<MediaJob>();
  j->decode = [&late](MediaJob&) { late = 1; };
  ASSERT_TRUE(MediaPoolSubmit(std::move(j)));
  // Opened once the shutdown dropped the queued job (the count falls to n).
  std::thread opener([this, n] {
    while (MediaPoolInFlight() > n) std::this_thread::yield();
    gate.Open();
  });
  MediaPoolShutdown();  // waits for the n decoding, drops the queued one
  opener.join();
  EXPECT_EQ(late.load(), 0);
  EXPECT_EQ(MediaPoolApplyFinished(), 0);
  EXPECT_TRUE(applied.empty());
}

TEST_F(MediaDecodeThreads, FrameStepAppliesThroughTheInstalledSlotFirst) {
  std::vector<int> applied, order;
  ASSERT_TRUE(MediaPoolSubmit(Job(3, false, &applied)));
  Drain();
  UPDATEMEGAZOB();  // nothing installed: the result waits
  EXPECT_TRUE(applied.empty());
  MediaPoolInstall();
  EXPECT_EQ(MediaFinishedJobsHook, &MediaPoolApplyFinished);
  static std::vector<int>* seen;
  static std::vector<int>* results;
  seen = &order;
  results = &applied;
  PendingTextureOperationHook = [] { seen->push_back(static_cast<int>(results->size())); };
  UPDATEMEGAZOB();
  PendingTextureOperationHook = nullptr;
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], 3);
  // The pending operation saw the result already applied.
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], 1);
}

}  // namespace
