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

}  // namespace generator
