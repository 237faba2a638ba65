// The lower box of an object.
#include "world/boundsdown.h"

#include "mesh/object/object3d.h"

void BoundsDown(CObject3D* obj, int texture) {
  if (!obj) return;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
  for (int f = 0; f < obj->nFaces; ++f) {
    const CFace& face = obj->Faces[f];
    if (face.nT == texture || !FaceCornersValid(*obj, face)) continue;
    obj->Vertices[face.v0].tag = obj->Vertices[face.v1].tag = obj->Vertices[face.v2].tag = 1;
  }
  float top = -10000000.0f;
  for (int i = 0; i < obj->nVertices; ++i)
    if (obj->Vertices[i].tag && obj->Vertices[i].Stok.y > top) top = obj->Vertices[i].Stok.y;
  float* b = obj->Bounds;
  b[0] = b[2] = b[4] = 10000000.0f;
  b[1] = b[3] = b[5] = -10000000.0f;
  for (int i = 0; i < obj->nVertices; ++i) {
    if (!obj->Vertices[i].tag) continue;
    const CVector& p = obj->Vertices[i].Stok;
    if (p.y < b[2]) b[2] = p.y;
    if (p.y > b[3]) b[3] = p.y;
    if (p.y > top - 1.5f) {
      if (p.x < b[0]) b[0] = p.x;
      if (p.x > b[1]) b[1] = p.x;
      if (p.z < b[4]) b[4] = p.z;
      if (p.z > b[5]) b[5] = p.z;
    }
  }
}
