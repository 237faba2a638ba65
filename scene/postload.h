// The light-map workers of a load: their shared cells (release and acquire
// between the loading thread and the workers) and the worker entry.
#pragma once

#include <atomic>
#include <thread>

#include "scene/qel.h"

extern QEL* LM_SC;
extern int LM_NBTH;
extern std::atomic<int> LM_obj_num[SCENE_THREADS];  // job cells: a world-object slot, -1 free
extern std::atomic<int> LM_TH_EXIT[SCENE_THREADS];  // set by a worker as it ends
extern int LM_indexth[SCENE_THREADS];
extern std::atomic<int> LM_THREADS;  // 1 while the pool runs
extern std::thread LM_th[SCENE_THREADS];

// Largest number of light-map workers a load starts (tests and the fuzzer lower
// it); with 0 the loading thread computes the light maps itself.
extern int SceneLightmapWorkerCap;
// Objects with more faces get no light-map coordinates at load (the fuzzer lowers it).
extern int SceneBakeFaceCap;

// Worker k: takes the slots written to its job cell until LM_THREADS is 0.
void LM_ThreadObj(int* index);
