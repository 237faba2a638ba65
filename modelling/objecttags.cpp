// Clearing the face tags of an object.
#include "modelling/objecttags.h"

#include "mesh/object/object3d.h"

void resetobjecttags(CObject3D* object) {
  if (!object || !object->Faces) return;
  for (int f = 0; f < object->nFaces; ++f) {
    CFace& face = object->Faces[f];
    if (face.ref > 2) face.ref = 0;
    face.tag = 0;
    face.tag2 = 0;
  }
}
