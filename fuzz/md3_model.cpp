// Fuzzes the MD3 reader on its memory entry, then walks the frames of what
// it read with the frame queries: every name, a pose by name and by number
// (also outside the frames) and a blend of the first and last frames.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "formats/md3.h"
#include "mesh/object/object3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CObject3D* o = MD3_LoadMemory(data, size, 0.05f);
  if (!o) return 0;
  std::string first, last;
  for (int n = -1; n <= o->nKeys; ++n) {
    const char* name = MD3_GetPosName(o, n);
    if (n == 0) first = name;
    if (n == o->nKeys - 1) last = name;
  }
  MD3_GetPos(o, last.c_str());
  MD3_GetPos(o, o->nKeys);
  MD3_GetPos(o, 0);
  MD3_GetAnimState(o, first.c_str(), last.c_str(), 0.5f);
  DeleteObject(o);
  return 0;
}
