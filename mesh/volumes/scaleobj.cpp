// Uniform scaling of a metaball object.
#include "mesh/volumes/scaleobj.h"

#include <math.h>  // Required for: isfinite()

#include "mesh/object/object3d.h"

void ScaleObj(CObject3D* obj, float factor) {
  if (!obj || !isfinite(factor)) return;
  for (int i = 0; obj->Vertices && i < obj->nVertices; ++i) obj->Vertices[i].Stok = obj->Vertices[i].Stok * factor;
  const int keys = KeyCount(obj);
  for (int k = 0; k < keys; ++k)
    for (int i = 0; obj->Keys[k] && i < obj->nVertices; ++i) obj->Keys[k][i].Stok = obj->Keys[k][i].Stok * factor;
  // The radius is measured again from the vertices when next asked.
  obj->Radius = -1;
  obj->Modified = 1;
}
