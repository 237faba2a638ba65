// The worker pools: their sizes for a processor count, and a pool given no job.
#include <gtest/gtest.h>

#include "scene/lighting/pools.h"

namespace {

TEST(WorkerPools, SizesForAProcessorCount) {
  const struct {
    int cores, lightmaps, buffers;
  } cases[] = {{0, 2, 2}, {1, 2, 2}, {2, 4, 2}, {3, 6, 3}, {15, 30, 15}, {16, 32, 16}, {32, 32, 32}, {40, 32, 32}};
  for (const auto& c : cases) {
    EXPECT_EQ(LightmapWorkerCount(c.cores), c.lightmaps) << c.cores;
    EXPECT_EQ(VertexBufferWorkerCount(c.cores), c.buffers) << c.cores;
  }
}

// No job: the finish returns at once and every worker leaves after its first
// wait; the threads are joined.
TEST(WorkerPools, ThreadsWithNoJobLeave) {
  QEL* scene = new QEL;
  for (int workers : {1, 3, 32}) {
    SCOPED_TRACE(workers);
    ASSERT_EQ(LM_THStart(scene, workers), workers);
    ASSERT_EQ(THStart(scene, workers), workers);
    EXPECT_EQ(LM_THBusy(), 0);
    EXPECT_EQ(THBusy(), 0);
    LM_THFinish();
    THFinish();
    LM_THREADS.store(0);
    THREADS_LIGHTING.store(0);
    LM_THWaitThreads();
    THWaitThreads();
    for (int k = 0; k < workers; ++k) {
      EXPECT_EQ(LM_TH_EXIT[k].load(), 1);
      EXPECT_EQ(TH_EXIT[k].load(), 1);
      EXPECT_FALSE(LM_th[k].joinable());
      EXPECT_FALSE(th[k].joinable());
      EXPECT_EQ(LM_obj_num[k].load(), -1);
    }
  }
  // Without workers there is no free cell to hand out.
  ASSERT_EQ(THStart(scene, 0), 0);
  EXPECT_EQ(THBusy(), -1);
  THREADS_LIGHTING.store(0);
  THWaitThreads();
  delete scene;
}

}  // namespace
