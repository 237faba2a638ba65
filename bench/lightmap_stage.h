// The light-map stage of a loaded scene, timed by its phases: the shadow BSPs,
// the reservation of the world objects' maps, the bake on the light-map pool
// and the upload.
#pragma once

#include <chrono>

#include "render/api.h"
#include "scene/lighting/pools.h"
#include "scene/qel.h"

inline double SecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The stage's seconds; given phases (five), those of the BSPs, the
// reservation, the pool up to its last job, the upload and the joins.
inline double TimedLightmapStage(QEL* q, int workers, double* phases) {
  const auto start = std::chrono::steady_clock::now();
  q->CalculeBSPDayLight(0);
  for (int l = 0; l < q->Renderer->lightCount; ++l) q->CalculeBSPLight(l, 1, 1);
  q->DuplicateBaseBSP();
  const double bsps = SecondsSince(start);
  q->InitLightmaps();
  for (int i = 0; i < q->nbWorld; ++i) q->CreateLightmapWorldObject1(i);
  q->PrepareLightmapWorkers();
  const double reserved = SecondsSince(start);
  LM_THStart(q, workers);
  for (int i = 0; i < q->nbWorld; ++i) LM_THGive(i);
  LM_THFinish();
  const double pooled = SecondsSince(start);
  LM_THREADS.store(0);
  LM_THWaitThreads();
  const double baked = SecondsSince(start);
  q->UploadLightmapWorldObjects();
  const double s = SecondsSince(start);
  q->CleanGenerators();
  if (phases) {
    phases[0] = bsps;
    phases[1] = reserved - bsps;
    phases[2] = pooled - reserved;
    phases[3] = s - baked;
    phases[4] = baked - pooled;
  }
  return s;
}
