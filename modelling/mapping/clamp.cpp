// Wrapping mapping coordinates into 0..1.
#include "modelling/mapping/clamp.h"

#include <math.h>  // Required for: fmodf(), isfinite()

#include "mesh/object/object3d.h"

namespace {

float ClampToZeroOne(float x) {
  if (!isfinite(x)) return 0.0f;
  // fmodf is exact and needs no conversion to an integer type.
  const float f = fmodf(x, 1.0f);
  return x > 0.0f ? f : f + 1.0f;
}

}  // namespace

void ClampObjectToZeroOne(CObject3D* obj) {
  if (!obj) return;
  if (obj->Vertices)
    for (int i = 0; i < obj->nVertices; ++i) {
      CVector2& m = obj->Vertices[i].Map;
      m.x = ClampToZeroOne(m.x);
      m.y = ClampToZeroOne(m.y);
    }
  obj->Modified = 1;
}
