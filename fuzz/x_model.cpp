// Fuzzes the .x text reader on the input bytes: the model it fills is checked
// for faces that point outside their mesh, then freed.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "formats/basic3d.h"
#include "formats/xfile.h"
#include "mesh/object/object3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BASIC3D model;
  X_Load(data, size, &model);
  for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext()) {
    const CObject3D* o = m->object;
    if (!o) continue;
    for (int i = 0; i < o->nFaces; i++) {
      const CFace& f = o->Faces[i];
      if (f.v0 < 0 || f.v1 < 0 || f.v2 < 0 || f.v0 >= o->nVertices || f.v1 >= o->nVertices || f.v2 >= o->nVertices)
        abort();
    }
  }
  return 0;
}
