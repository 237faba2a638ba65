// Hover picking: the segment test of one face; the search is not done yet.
#include "editor/viewport/hoverpick.h"

#include <math.h>

#include "mesh/object/object3d.h"

int TempGetObjectMouseCloser() { return -1; }

bool IntersectFaceSigned(CObject3D* obj, float, CVector& a, CVector& b, CFace* face) {
  if (!obj || !face || !face->v[0] || !face->v[1] || !face->v[2]) return false;
  const CVector N = face->NormCalc;
  const CVector c[3] = {face->v[0]->Calc, face->v[1]->Calc, face->v[2]->Calc};
  const float d = N.dot(c[0]);
  const float da = N.dot(a) - d, db = N.dot(b) - d;
  if (!(da * db < 0)) return false;  // one side, an end on the plane, or NaN
  const float t = da / (da - db);
  const CVector P = a + (b - a) * t;
  for (int k = 0; k < 3; ++k) {
    const CVector& u = c[k];
    const CVector& w = c[(k + 1) % 3];
    CVector x;
    x.cross(P - u, w - u);
    const float e = x.dot(N);
    if (!(e >= 0)) return false;
  }
  obj->HitPoint = P;
  obj->HitRatio = t;
  obj->HitNormal = N;
  return true;
}

int GetObjectMouseCloserPOZ() { return -1; }

void PoseGreenVegetalsDraw() {}
