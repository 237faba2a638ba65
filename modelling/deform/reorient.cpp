// Re-orientation of an object on the axes of its oriented bounding box.
#include "modelling/deform/reorient.h"

#include "foundation/matrix.h"
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB, CPhysicObject::FreePob()

void OrientationHighVertical(CObject3D* obj) {
  if (!obj) return;
  obj->awake();
  if (!AllFaceCornersValid(*obj)) return;
  obj->Calculate();
  obj->Modified = 1;
  obj->Set();  // local positions (and key frames) become world positions
  obj->Coo = obj->Center();
  obj->Centered();

  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  CPOBGenerator generator;
  CPOB* box = generator.POBFrom2(obj, 0, 0);
  if (!box) return;
  const float e0 = box->extentMax[0], e1 = box->extentMax[1], e2 = box->extentMax[2];
  int first = 0;  // the box axis that becomes local x; the later test wins ties
  if (e0 >= e1 && e0 >= e2) first = 0;
  if (e1 >= e0 && e1 >= e2) first = 1;
  if (e2 >= e0 && e2 >= e1) first = 2;
  CMatrix M;
  M.Id();
  for (int r = 0; r < 3; ++r) {
    const CVector& a = box->axis[(first + r) % 3];
    M.m[4 * r + 0] = a.x;
    M.m[4 * r + 1] = a.y;
    M.m[4 * r + 2] = a.z;
  }
  obj->Physic.FreePob(box);
  // Euler angles hold turns only: a mirrored frame has its last axis reversed.
  if (M.Determinant3x3() < 0.0f)
    for (int c = 0; c < 3; ++c) M.m[8 + c] = -M.m[8 + c];

  CVector r;
  M.EulersDegrees(&r.x, &r.y, &r.z);
  obj->Rot = r;
  // Near a quarter turn about y the angles only approach M: the vertices take
  // the inverse of the turn they give, so that the object looks as before.
  CMatrix R;
  R.Id();
  R.RotationDegre(r);
  CMatrix inv = R.Inverse4x4();
  obj->Apply(inv, inv);
  obj->CalculateNormals(-1);
}
