// Fuzzes the scene file reader: QEL::Load from a memory image (no renderer,
// effects not rebuilt, textures dropped), the scene emptied between runs.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "foundation/globals.h"
#include "scene/qel.h"
#include "scene/sceneio.h"  // Required for: SceneKeyCap

namespace {

QEL* TheScene() {
  static QEL* scene = new QEL;  // building one takes a while: one for the process
  return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  QEL* q = TheScene();
  q->Renderer = nullptr;
  q->ImportFlag = 0;
  SceneKeyCap = 16;  // every key costs 590 KB in the record
  memset(&q->Header, 0, sizeof q->Header);
  std::vector<char> image(data, data + size);
  SetQELTemporaryFile(image.empty() ? nullptr : image.data(), (int)image.size());
  q->Load("fuzz.qel", 0x400 | 0x10000);
  MyFILEBuffer = nullptr;
  return 0;
}
