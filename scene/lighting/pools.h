// The two worker pools of the scene calculation: the light maps of the world
// objects and their drawing buffers. Each has 32 job cells (a world-object
// index, -1 free), one per worker; the main thread fills them in table order and
// each worker empties its own. Cells, exit flags and run flags are released by
// their writer and acquired by every poll.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "scene/qel.h"

// Light-map pool: jobs are CreateLightmapWorldObject2 of LM_SC.
extern QEL* LM_SC;
extern int LM_NBTH;
extern std::atomic<int> LM_obj_num[SCENE_THREADS];
extern std::atomic<int> LM_TH_EXIT[SCENE_THREADS];
extern int LM_indexth[SCENE_THREADS];
extern std::atomic<int> LM_THREADS;
extern std::thread LM_th[SCENE_THREADS];

// Vertex-buffer pool: jobs are the drawing buffers of TH_SC's world objects.
extern QEL* TH_SC;
extern int NBTH;
extern std::atomic<int> obj_num[SCENE_THREADS];
extern std::atomic<int> TH_EXIT[SCENE_THREADS];
extern int indexth[SCENE_THREADS];
extern std::atomic<int> THREADS_LIGHTING;
extern std::thread th[SCENE_THREADS];

// The processor count the pools are sized by: getNumCores, unless a test or
// the fuzzer sets PoolProcessorOverride above 0.
extern int PoolProcessorOverride;
int PoolProcessorCount();

// Worker counts for a processor count: the light-map pool min(2 x cores, 32),
// the vertex-buffer pool 2 below three cores, else the cores, at most 32.
int LightmapWorkerCount(int cores);
int VertexBufferWorkerCount(int cores);

// The order in which the count objects' light-map jobs are given: the most
// light-map sets first, so that the longest jobs start first and the others
// fill around them; ties in list order. Each job writes only its object, so
// the maps are those of any order.
std::vector<int> LightmapJobOrder(const QEL* scene, const int* objects, int count);

// Worker i serves its cell until the run flag is 0, then sets its exit flag.
void LM_ThreadObj(int* index);
void ThreadObj(int* index);

// Clears the cells and exit flags, sets the run flag and starts `workers`
// threads. A thread the system refuses lowers the count; the number started is
// the pool's worker count (0: the caller runs the jobs itself).
int LM_THStart(QEL* scene, int workers);
int THStart(QEL* scene, int workers);

// The lowest free cell (polls until one is free); the caller stores the job.
int LM_THBusy();
int THBusy();
// Hands object i to the pool, or runs it on the calling thread when the pool
// has no worker.
void LM_THGive(int i);
void THGive(int i);
// Returns when every cell is free.
void LM_THFinish();
void THFinish();
// Returns when every worker has set its exit flag, and joins them. The run flag
// must be 0.
void LM_THWaitThreads();
void THWaitThreads();

// One vertex-buffer job: world object w on worker k (the light-map shadows
// switch decides between the plain copy and the shadows cut with worker k's
// trees and generator).
void VertexBufferJob(QEL* scene, int k, int w);
