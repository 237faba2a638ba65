// Uniform scaling of a metaball object and the clearing of its tags.
#include "mesh/volumes/scaleobj.h"

#include <math.h>  // Required for: isfinite()

#include "mesh/object/object3d.h"

void ScaleObj(CObject3D* obj, float factor) {
  if (!obj || !isfinite(factor)) return;
  for (int i = 0; obj->Vertices && i < obj->nVertices; ++i) obj->Vertices[i].Stok = obj->Vertices[i].Stok * factor;
  // The radius is measured again from the vertices when next asked.
  obj->Radius = -1;
  obj->Modified = 1;
}

void ResetRefTagA(CObject3D* obj) {
  if (!obj) return;
  for (int i = 0; obj->Vertices && i < obj->nVertices; ++i) {
    obj->Vertices[i].tag = 0;
    obj->Vertices[i].tag2 = 0;
  }
  for (int i = 0; obj->Faces && i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.tag = 0;
    f.tag2 = 0;
    f.ref = 0;
  }
}
