// Fuzzes the OBJ reader with its material library: the input is split at its
// first 0xFF byte into the OBJ text and the MTL text (no library without one).
// Nothing is looked for or written on disk.
#include <stdint.h>
#include <string.h>

#include "formats/basic3d.h"
#include "formats/obj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* cut = size ? (const uint8_t*)memchr(data, 0xFF, size) : nullptr;
  const size_t objSize = cut ? (size_t)(cut - data) : size;
  const uint8_t* mtl = cut ? cut + 1 : nullptr;
  const size_t mtlSize = cut ? size - objSize - 1 : 0;
  BASIC3D model;
  OBJ_LoadBytes(data, objSize, &model, nullptr, mtl, mtlSize);
  return 0;
}
