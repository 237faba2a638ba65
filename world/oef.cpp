// The object epuration.
#include "world/oef.h"

#include <string.h>  // Required for: memcpy()

#include "foundation/matrix.h"
#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"  // Required for: ConvertLinear()

namespace {

void Scale(CObject3D* o, float s) {
  CMatrix m, r;
  m.Id();
  m.Scaling(s, s, s);
  r.Id();
  o->Apply(m, r);
}

}  // namespace

CObject3D* OEF_Function(CObject3D* obj, float factor) {
  if (!obj || !(factor > 0) || !AllFaceCornersValid(*obj)) return nullptr;
  CObject3D* d = obj->Duplicate2();
  if (!d) return nullptr;
  Scale(d, 1.0f / factor);
  CObject3D* a = ConvertLinear(d, SMALLF, SMALLF2 * 0.1f, 1);
  DeleteObject(d);
  if (!a) return nullptr;
  CObject3D* b = a->OptimizeMeshBoolean_simple();
  DeleteObject(a);
  if (!b) return nullptr;
  Scale(b, factor);
  CObject3D* v = ConvertLinear(b, SMALLF, SMALLF2 * 0.1f, 1);
  DeleteObject(b);
  if (!v) return nullptr;
  ResetWO(v);
  memcpy(v->Name, obj->Name, OBJECT_NAME_SIZE);
  CopyObjectValues(v, obj);
  return v;
}
