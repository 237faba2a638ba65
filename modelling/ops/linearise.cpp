// Linearised copies of objects and the dispatch of mapping coordinates.
#include "modelling/ops/linearise.h"

#include "foundation/vector.h"  // Required for: SMALLF2
#include "mesh/object/object3d.h"

CObject3D* ConvertLinear(CObject3D* obj, float tol, float tol2) {
  if (!obj) return nullptr;
  // The welder reads its mapping tolerance from SMALLF2.
  const float kept = SMALLF2;
  SMALLF2 = tol2;
  CObject3D* r = obj->ConvertLinear(tol);
  SMALLF2 = kept;
  return r;
}

CObject3D* ConvertLinearSel(CObject3D*, float, float) { return nullptr; }

CObject3D* DispatchMapCoord(CObject3D*, int) { return nullptr; }
