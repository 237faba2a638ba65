// Fuzzes the 3DS import on its memory entry. The chunk walk must refuse every
// file lib3ds would give up on part-way, so a refusal by lib3ds after the walk
// passed the file aborts; an accepted read must give sound objects.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "formats/ds3.h"
#include "mesh/object/object3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int refusals = Read3DSLibraryRefusals();
  const bool read = Read3DSMemory(data, size);
  if (Read3DSLibraryRefusals() != refusals) {
    fprintf(stderr, "lib3ds refused a file the chunk walk accepted\n");
    abort();
  }
  if (read) {
    for (int i = 0; i < READ3DS_nObjects; ++i) {
      const CObject3D& o = READ3DS_Objects[i];
      for (int f = 0; f < o.nFaces; ++f) {
        const CFace& face = o.Faces[f];
        if (face.v0 >= o.nVertices || face.v1 >= o.nVertices || face.v2 >= o.nVertices) abort();
        if (face.nT < -1 || face.nT >= nMaterials) abort();
      }
    }
    for (int m = 0; m < nMaterials; ++m)
      if (!Materials[m].name || !Materials[m].texture || GetMaterialNumber(Materials[m].name) > m) abort();
  }
  Release3DSObjects();
  return 0;
}
