// Fuzzes the COLLADA reader on the input bytes: every face of the model must name
// vertices of its own object; the bone trees are freed with the model.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "formats/basic3d.h"
#include "formats/collada.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BASIC3D model;
  LOAD_DAE_Bytes(data, size, &model);
  for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext()) {
    const CObject3D* o = m->object;
    if (o)
      for (int i = 0; i < o->nFaces; i++) {
        const CFace& f = o->Faces[i];
        if (f.v0 < 0 || f.v1 < 0 || f.v2 < 0 || f.v0 >= o->nVertices || f.v1 >= o->nVertices || f.v2 >= o->nVertices)
          abort();
      }
    if (m->tree) {
      m->tree->Free();
      m->tree->FreeMatrices();
      delete m->tree;
      m->tree = nullptr;
    }
  }
  return 0;
}
