// Fuzzes the scene file reader: QEL::Load from a memory image (no renderer,
// effects not rebuilt, textures dropped), the scene emptied between runs. The
// steps after the sections run too, light maps computed at load included, on
// two workers and for objects of at most 4096 faces.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "foundation/globals.h"
#include "scene/postload.h"  // Required for: SceneLightmapWorkerCap, SceneBakeFaceCap
#include "scene/qel.h"
#include "scene/sceneio.h"   // Required for: SceneKeyCap, SceneLoadCap
#include "scene_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kFuzzSceneBytes) return 0;
  QEL* q = FuzzScene();
  q->Renderer = nullptr;
  q->ImportFlag = 0;
  SceneKeyCap = 16;  // every key costs 590 KB in the record
  SceneLoadCap = 256ll << 20;  // a load within the harness's memory limit
  SceneLightmapWorkerCap = 2;
  SceneBakeFaceCap = 4096;
  q->DayLightMode = (int)(size & 1);  // coordinates fitted to the pages in half the runs
  memset(&q->Header, 0, sizeof q->Header);
  std::vector<char> image;
  FuzzSceneImage(image, data, size);
  q->Load("fuzz.qel", 0x400 | 0x10000);
  MyFILEBuffer = nullptr;
  return 0;
}
