// Twist about an axis: two rotations blended with the unturned position along it.
#include "modelling/deform/twist.h"

#include <math.h>  // Required for: isfinite()

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"

namespace {

// p·A + t·(p·B - p·A).
CVector Blend(const CVector& p, const CMatrix& A, const CMatrix& B, float t) {
  const CVector a = p * A;
  return a + t * (p * B - a);
}

}  // namespace

void Twist(CObject3D* obj, float first, float second, CVector axis) {
  if (!obj) return;
  obj->Modified = 1;
  obj->awake();
  if (obj->nVertices <= 0 || !obj->Vertices) return;
  if (!isfinite(axis.x) || !isfinite(axis.y) || !isfinite(axis.z)) return;
  CVector k = axis;
  k.Normalise();
  if (!(k.Norme() > 0.5f)) return;

  CVertex* V = obj->Vertices;
  float smin = 0.0f, smax = 0.0f, reach = 0.0f;
  bool any = false;
  for (int i = 0; i < obj->nVertices; ++i) {
    const float s = V[i].Stok.dot(axis);
    V[i].coef = s;
    if (!isfinite(s)) continue;
    if (!any || s < smin) smin = s;
    if (!any || s > smax) smax = s;
    const float d = V[i].Stok.Norme();
    if (d > reach) reach = d;
    any = true;
  }
  // One position along the axis (up to rounding of the products): no twist.
  const float spread = smax - smin;
  if (!any || !(spread > 1e-6f * reach * axis.Norme()) || !isfinite(2.0f / spread)) return;

  CMatrix R0, R1, R2;
  R0.Id();
  R0.RotationAngleVecteurDegre(k, first);
  R1.Id();
  R2.Id();
  R2.RotationAngleVecteurDegre(k, second);
  const int keys = KeyCount(obj);
  for (int i = 0; i < obj->nVertices; ++i) {
    const float u = (V[i].coef - smin) * (2.0f / spread);
    if (!isfinite(u)) continue;
    const bool upper = u > 1.0f;
    const CMatrix& A = upper ? R1 : R0;
    const CMatrix& B = upper ? R2 : R1;
    const float t = upper ? u - 1.0f : u;
    V[i].Stok = Blend(V[i].Stok, A, B, t);
    for (int j = 0; j < keys; ++j)
      if (obj->Keys[j]) obj->Keys[j][i].Stok = Blend(obj->Keys[j][i].Stok, A, B, t);
  }
}
