// The mapping extent of the edges around the selected vertices.
#include "modelling/mapping/distance.h"

#include <math.h>  // Required for: fabsf()

#include "mesh/object/object3d.h"

CVector2 DistanceMapping(CObject3D* obj) {
  CVector2 d{0, 0};
  if (!obj || !obj->Faces || !obj->Vertices) return d;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (!FaceCornersValid(*obj, f)) continue;
    const CVertex* c[3] = {obj->Vertices + f.v0, obj->Vertices + f.v1, obj->Vertices + f.v2};
    if (!c[0]->tag2 && !c[1]->tag2 && !c[2]->tag2) continue;
    for (int e = 0; e < 3; ++e) {
      const CVector2& a = c[e]->Map;
      const CVector2& b = c[(e + 1) % 3]->Map;
      const float du = fabsf(b.x - a.x), dv = fabsf(b.y - a.y);
      if (du > d.x) d.x = du;
      if (dv > d.y) d.y = dv;
    }
  }
  return d;
}
