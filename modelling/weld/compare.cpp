// Equality of two mesh objects.
#include "modelling/weld/compare.h"

#include "mesh/object/object3d.h"

bool OBJ_Compare(CObject3D* a, CObject3D* b) {
  if (!a || !b) return false;
  if (a->Env != b->Env || a->nFaces != b->nFaces || a->nVertices != b->nVertices) return false;
  if ((a->nFaces > 0 && (!a->Faces || !b->Faces)) || (a->nVertices > 0 && (!a->Vertices || !b->Vertices)))
    return a == b;
  for (int i = 0; i < a->nFaces; ++i) {
    const CFace& f = a->Faces[i];
    const CFace& g = b->Faces[i];
    if (f.v0 != g.v0 || f.v1 != g.v1 || f.v2 != g.v2 || f.nT != g.nT) return false;
  }
  for (int i = 0; i < a->nVertices; ++i) {
    const CVector& p = a->Vertices[i].Stok;
    const CVector& q = b->Vertices[i].Stok;
    if (p.x != q.x || p.y != q.y || p.z != q.z) return false;
  }
  return true;
}
