// The light-map stage of a loaded scene, timed by its phases: the shadow BSPs,
// the reservation of the world objects' maps, the bake on the light-map pool
// and the upload; the bytes of a scene's light maps and buffers, to compare.
#pragma once

#include <chrono>
#include <vector>

#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/lighting/pools.h"
#include "scene/qel.h"

inline double SecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The stage's seconds as the load runs it: the shadow trees and the
// light-map coordinates computed together on as many threads as the pool has
// workers, the copies of the trees for those workers, the light-map pool (the
// objects with the most sets given first) and the upload; given phases (five),
// those of the trees with the reservation, the copies with the workers'
// preparation, the pool up to its last job, the upload and the joins.
inline double TimedLightmapStage(QEL* q, int workers, double* phases) {
  const auto start = std::chrono::steady_clock::now();
  q->InitLightmaps();
  std::vector<int> objects;
  for (int i = 0; i < q->nbWorld; ++i) objects.push_back(i);
  q->CalculeShadowTreesAndReserve(true, 0, 1, workers, objects.data(), (int)objects.size());
  const double bsps = SecondsSince(start);
  q->DuplicateBaseBSP(workers);
  q->PrepareLightmapWorkers();
  const double reserved = SecondsSince(start);
  LM_THStart(q, workers);
  for (int i : LightmapJobOrder(q, objects.data(), (int)objects.size())) LM_THGive(i);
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

// Every light map's RGBA copy, each ended by a boundary byte.
inline std::vector<unsigned char> LightmapBytes(const C3DAPIBASE* api) {
  std::vector<unsigned char> out;
  if (!api->lightmaps) return out;
  for (int i = 0; i < api->lightmaps->Count(); ++i) {
    const CLightmap* m = (*api->lightmaps)[i];
    if (m->backupRGBA) out.insert(out.end(), m->backupRGBA, m->backupRGBA + m->backupBytes);
    out.push_back(0xff);  // a map boundary
  }
  return out;
}

inline void PutBytes(std::vector<unsigned char>& out, const void* p, size_t n) {
  if (p) out.insert(out.end(), (const unsigned char*)p, (const unsigned char*)p + n);
}

// Every world object's buffers: counts, format and uploaded vertex and index bytes.
inline std::vector<unsigned char> WorldBufferBytes(const QEL* q, long* buffers, long* triangles) {
  std::vector<unsigned char> out;
  *buffers = *triangles = 0;
  for (int w = 0; w < q->nbWorld; ++w)
    for (const CVertexBuffer* vb : {q->WorldVB[w], q->WorldEdgesVB[w] == q->WorldVB[w] ? nullptr : q->WorldEdgesVB[w],
                                    q->WorldDynamicVB[w]}) {
      const int head[4] = {w, vb ? vb->format : -1, vb ? vb->vertex_count : 0, vb ? vb->index_count : 0};
      PutBytes(out, head, sizeof head);
      if (!vb) continue;
      ++*buffers;
      *triangles += vb->index_count / 3;
      int size = 0;
      const unsigned char* bytes = vb->vertex_slot >= 0 ? DuzodBufferBytes(vb->vertex_slot, &size) : nullptr;
      PutBytes(out, bytes, (size_t)size);
      size = 0;
      bytes = vb->index_slot >= 0 ? DuzodBufferBytes(vb->index_slot, &size) : nullptr;
      PutBytes(out, bytes, (size_t)size);
    }
  return out;
}
