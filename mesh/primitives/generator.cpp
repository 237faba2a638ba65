// Steps shared by the primitive generators.
#include "mesh/primitives/generator.h"

#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strncpy()

#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"

namespace generator {

void Clear(CObject3D* o) {
  // A sleeping object wakes first, so that what it keeps comes back and no
  // later awakening puts the old geometry over the new.
  if (o->Packed || o->TempFile >= 0) {
    o->Asleep = 0;
    o->SetForm(0);
  }
  delete[] o->Vertices;
  delete[] o->Faces;
  o->Vertices = nullptr;
  o->Faces = nullptr;
  o->nVertices = o->nFaces = 0;
  // Whatever is sized for, or indexes, the old vertices and faces goes with them.
  for (int k = 0; k < KeyCount(o); ++k) {
    delete[] o->Keys[k];
    o->Keys[k] = nullptr;
  }
  if (o->nKeys > 0) {
    // With key frames the text holds their names.
    free(o->AnimString);
    o->AnimString = nullptr;
  }
  o->nKeys = 0;
  delete[] o->Cloth1;
  delete[] o->Cloth2;
  o->Cloth1 = o->Cloth2 = nullptr;
  o->FreeMCV();
  if (o->EdgesD) {
    o->EdgesD->Free();
    delete o->EdgesD;
    o->EdgesD = nullptr;
  }
  FreeVB(o->VB);
  FreeVB(o->VB2);
  o->VB = o->VB2 = nullptr;
  o->F012 = 0;
  o->Modified = 1;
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
