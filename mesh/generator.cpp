// Steps shared by the primitive generators.
#include "mesh/generator.h"

#include <string.h>  // Required for: strncpy()

#include "mesh/object3d.h"

namespace generator {

void Clear(CObject3D* o) {
  if (o->MCV) o->FreeMCV();
  o->MCV = nullptr;
  o->Free();
}

void Begin(CObject3D* o, int nv, int nf, const char* name) {
  Clear(o);
  o->Init(nv, nf);
  strncpy(o->Name, name, OBJECT_NAME_SIZE - 1);
  o->Name[OBJECT_NAME_SIZE - 1] = 0;
}

int Count(CObject3D* o, int n, int least, int most) {
  if (n < least) {
    Clear(o);
    return 0;
  }
  return n > most ? most : n;
}

bool KeepFinite(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    if (!__builtin_isfinite(p.x) || !__builtin_isfinite(p.y) || !__builtin_isfinite(p.z)) {
      Clear(o);
      return false;
    }
  }
  return true;
}

void ResetFields(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.ref = 0;
    f.tag = 0;
    f.tag2 = 0;
    f.nT = 0;
    f.nT2 = 0;
    f.nL = 0;
    f.nLV = 0;
  }
}

}  // namespace generator
