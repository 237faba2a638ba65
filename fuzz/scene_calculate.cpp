// Fuzzes the scene calculation: a scene file loaded as scene_load loads it (16
// keys, 256 MB, two load workers, objects of at most 4096 faces baked at load),
// bound to an interface over the recording back end, then the whole pass with
// two workers in each pool and light maps of 4 or 8 texels a side (bit 0 of the
// input size), then a second pass aborted when its light-map stage starts.
// Scenes with more faces than a pass can take quickly are loaded only. After
// each pass every world object's buffers must name vertices they hold.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "scene/lighting/calculate.h"
#include "scene/lighting/pools.h"
#include "scene/postload.h"  // Required for: SceneLightmapWorkerCap, SceneBakeFaceCap
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "scene/sceneio.h"  // Required for: SceneKeyCap, SceneLoadCap
#include "scene_fuzz.h"
#include "shader/vertexprogram.h"

namespace {

// A pass over more than this stays too slow for a fuzzer.
constexpr long long kCalculatedFaces = 4096;
constexpr int kCalculatedObjects = 64;

void AbortAtLightmaps(float) { EXITTH = 1; }

// Every face of a drawing copy names one of its vertices.
void CheckCopies(QEL* q) {
  for (int i = 0; i < q->nbWorld && i < SCENE_OBJECTS; ++i) {
    const CObject3D* o = q->WorldParts[i];
    if (!o) continue;
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& F = o->Faces[f];
      if (F.v0 < 0 || F.v1 < 0 || F.v2 < 0 || F.v0 >= o->nVertices || F.v1 >= o->nVertices || F.v2 >= o->nVertices)
        __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kFuzzSceneBytes) return 0;
  C3DAPI* api = FuzzRecordingRenderer();
  QEL* q = FuzzScene();
  DuzodClearLog();
  FuzzEmptyScene(q, api);
  api->ReleaseLightmaps();
  api->lightCount = 0;

  memset(&q->Header, 0, sizeof q->Header);
  std::vector<char> image;
  FuzzSceneImage(image, data, size);
  q->Load("fuzz.qel", 0x400 | 0x10000);
  MyFILEBuffer = nullptr;

  const bool small = q->nbWorld <= kCalculatedObjects && q->nbAdded <= kCalculatedObjects &&
                     FuzzFaces(q->World, q->nbWorld) + FuzzFaces(q->Added, q->nbAdded) <= kCalculatedFaces;
  if (small) {
    q->LightmapSize = (size & 1) ? 8 : 4;
    CalculationScene = q;
    PoolProcessorOverride = 1;  // two workers in each pool
    THREADSCALC = 1;
    SetProgressBar1Hook = SetProgressBar2Hook = SetProgressBar3Hook = nullptr;
    SetResultInfosHook = nullptr;
    InitThreadProcessing();
    if (processing_world_illumination != -1 || q->SuperRendu != 1) __builtin_trap();
    CheckCopies(q);
    SetProgressBar2Hook = AbortAtLightmaps;
    InitThreadProcessing();
    SetProgressBar2Hook = nullptr;
    if (processing_world_illumination != -1 || EXITTH != 1) __builtin_trap();
    CheckCopies(q);
    CalculationScene = &Scene;
    PoolProcessorOverride = 0;
  }

  q->Clean();
  api->ReleaseLightmaps();
  return 0;
}
