// Fuzzes the texture and bump-map sections through the scene file reader with
// the slots decoded: QEL::Load from a memory image without a renderer, the PNG,
// JPEG 2000 and packed streams decoded on the decoding pool, or (inputs of odd
// length) behind placeholders by the deferred threads, stepped to the end.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "foundation/globals.h"
#include "scene/qel.h"
#include "scene/sceneio.h"  // Required for: SceneKeyCap, SceneLoadCap
#include "scene/texturepool.h"
#include "scene_fuzz.h"

namespace {

int TwoProcessors() { return 2; }  // two pool workers, one deferred thread

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kFuzzSceneBytes) return 0;
  QEL* q = FuzzScene();
  TextureProcessorCount = TwoProcessors;
  q->Renderer = nullptr;
  q->ImportFlag = 0;
  SceneKeyCap = 16;
  SceneLoadCap = 256ll << 20;  // a load within the harness's memory limit
  memset(&q->Header, 0, sizeof q->Header);
  std::vector<char> image;
  FuzzSceneImage(image, data, size);
  const bool deferred = size & 1;
  q->Load("fuzz.qel", 0x400 | (deferred ? LOAD_DEFERRED : 0));
  MyFILEBuffer = nullptr;
  for (int step = 0; step < 4 * SCENE_SLOTS && q->ProcessDeferredTextures(); ++step) q->WaitDeferredTextures();
  q->WaitThreads();
  return 0;
}
