// Fuzzes the PLY reader on its memory entry: an accepted file gives one mesh
// whose faces name its own vertices.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "formats/basic3d.h"
#include "formats/ply.h"
#include "mesh/object/object3d.h"
#include "model_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BASIC3D model;
  const int status = LOAD_PLY_Memory(data, size, "fuzz.ply", &model);
  if (status == 0) {
    if (model.meshes.Count() != 1) abort();
    BASIC3D_Mesh* mesh = model.GetMeshByKey(0);
    const CObject3D* o = mesh->object;
    if (!o || o->nFaces < 1) abort();
    AbortOnBadCorners(o);
  } else if (status != 1 || model.meshes.Count() != 0 || model.materials.Count() != 0) {
    abort();
  }
  return 0;
}
