// Fuzzes the point-cloud reader on a memory image: the input is the file, read
// into a fresh model under a name with an extension. An accepted cloud then
// goes through one Delaunay re-meshing at resolution 10 (mode 0).
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "formats/basic3d.h"
#include "formats/xyzuv.h"
#include "mesh/object/object3d.h"
#include "modelling/scene/remodelize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BASIC3D model;
  if (!XYZUV_LoadMemory(data, size, "fuzz/cloud.xyzuv", &model)) return 0;
  if (model.meshes.Count() != 1) abort();
  CObject3D* o = model.GetMeshByKey(0)->object;
  if (!o) abort();
  DeleteObject(ReModelizeObjectTriangulate(o, 10, 0, 0));
  return 0;
}
