// Face centres and radii from the corners' local positions.
#include "modelling/mapping/precalc.h"

#include "foundation/vector.h"
#include "mesh/object/object3d.h"

void PrecalcDistFaces(CObject3D* obj) {
  if (!obj || !obj->Faces || obj->nFaces <= 0) return;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    if (!FaceCornersValid(*obj, f)) {
      f.Center.Init(0, 0, 0);
      f.coef = -1.0f;
      continue;
    }
    const CVector& a = obj->Vertices[f.v0].Stok;
    const CVector& b = obj->Vertices[f.v1].Stok;
    const CVector& c = obj->Vertices[f.v2].Stok;
    f.Center = (a + b + c) / 3.0f;
    float r = (a - f.Center).Norme();
    const float rb = (b - f.Center).Norme(), rc = (c - f.Center).Norme();
    if (rb > r) r = rb;
    if (rc > r) r = rc;
    f.coef = r;
  }
}
