// Clearing the face marks the editing tools leave on an object.
#include "modelling/objecttags.h"

#include "mesh/object/object3d.h"

void resetobjecttags(CObject3D* obj) {
  if (!obj || !obj->Faces) return;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    if (f.ref > 2) f.ref = 0;
    f.tag = 0;
    f.tag2 = 0;
  }
}
