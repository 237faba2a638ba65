// Fuzzes the scene file read as a model: the input is a scene file image loaded
// into the temporary scene, whose objects, trees and texture slots go into a
// fresh model; the temporary scene is freed after each input.
#include <stddef.h>
#include <stdint.h>

#include "formats/basic3d.h"
#include "formats/qelmodel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BASIC3D model;
  QEL_LoadMemory(data, size, &model);
  QEL_FreeTemporary();
  return 0;
}
