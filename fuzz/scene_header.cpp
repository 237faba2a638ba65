// Fuzzes what the viewer takes from a scene file: the header record (read as
// QEL::ReadHeader reads it from a memory image, and through the bounded reader)
// and the opening sections behind it: comment, thumbnail, scripts, lighting
// modes and links.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "foundation/globals.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "scene_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kFuzzSceneBytes) return 0;
  QEL* q = FuzzScene();
  // The preview's way: field by field from the image, fields past its end kept.
  std::vector<char> image;
  SceneHeader preview;
  memset(&preview, 0, sizeof preview);
  FuzzSceneImage(image, data, size);
  QEL::ReadHeader(&preview, nullptr);
  MyFILEBuffer = nullptr;
  // The reader's way, then the script block and its neighbours; the first
  // byte past the header picks an import (texts read and dropped).
  memset(&q->Header, 0, sizeof q->Header);
  q->ImportFlag = size > SCENE_HEADER_SIZE && (data[SCENE_HEADER_SIZE - 1] & 1);
  SceneReader in;
  in.OpenMemory(data, (long long)size);
  SceneHeaderRead(&q->Header, &in);
  if (!in.Failed()) SceneReadOpening(q, &in);
  q->ImportFlag = 0;
  return 0;
}
