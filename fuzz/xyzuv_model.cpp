// Fuzzes the point-cloud reader on a memory image: the input is the file, read
// into a fresh model under a name with an extension.
#include <stddef.h>
#include <stdint.h>

#include "formats/basic3d.h"
#include "formats/xyzuv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BASIC3D model;
  XYZUV_LoadMemory(data, size, "fuzz/cloud.xyzuv", &model);
  return 0;
}
