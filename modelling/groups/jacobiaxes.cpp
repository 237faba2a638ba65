// Principal axes of an object, from one oriented box fitted to all its faces.
#include "modelling/groups/jacobiaxes.h"

#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB, CPhysicObject::FreePob()

void CalcJacobiAxes(CObject3D* obj, CVector& A, CVector& B, CVector& C) {
  A = B = C = CVector{0, 0, 0};
  if (!obj) return;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  CPOBGenerator generator;
  CPOB* box = generator.POBFrom2(obj, 0, 0);
  if (!box) return;
  const float e0 = box->extentMax[0], e1 = box->extentMax[1], e2 = box->extentMax[2];
  const CVector* axis = box->axis;
  // The three tests run in turn; with ties the later one stands.
  if (e0 >= e1 && e0 >= e2) B = axis[0] * e0, C = axis[1] * e1, A = axis[2] * e2;
  if (e1 >= e0 && e1 >= e2) B = axis[1] * e1, C = axis[2] * e2, A = axis[0] * e0;
  if (e2 >= e0 && e2 >= e1) B = axis[2] * e2, C = axis[0] * e0, A = axis[1] * e1;
  obj->Physic.FreePob(box);
}
