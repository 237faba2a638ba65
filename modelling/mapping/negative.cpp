// Radial inversion of a mesh.
#include "modelling/mapping/negative.h"

#include <math.h>  // Required for: sqrtf()

#include "mesh/object/object3d.h"

CObject3D* NegativeMesh(CObject3D* obj) {
  if (!obj) return nullptr;
  const int nv = obj->Vertices && obj->nVertices > 0 ? obj->nVertices : 0;
  const int nf = obj->Faces && obj->nFaces > 0 ? obj->nFaces : 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    if ((unsigned)f.v0 >= (unsigned)nv || (unsigned)f.v1 >= (unsigned)nv || (unsigned)f.v2 >= (unsigned)nv)
      return nullptr;
  }
  CObject3D* r = obj->Inverse2();
  const float R = r->CalculateRadius();
  float m = R;
  for (int i = 0; i < r->nVertices; ++i) {
    CVertex& v = r->Vertices[i];
    const float l2 = v.Stok.x * v.Stok.x + v.Stok.y * v.Stok.y + v.Stok.z * v.Stok.z;
    v.coef = l2 < 1.1754944e-38f ? 0.0f : sqrtf(l2);
    if (v.coef < m) m = v.coef;
  }
  // One distance for every vertex leaves nothing to invert.
  if (!(R - m > 0.0f)) return r;
  for (int i = 0; i < r->nVertices; ++i) {
    CVertex& v = r->Vertices[i];
    const float l = v.coef;
    if (!(l > 0.0f)) continue;  // no direction: the origin stays where it is
    const float o = (R - l) / (R - m) + m;
    v.Stok *= o / l;
  }
  return r;
}
