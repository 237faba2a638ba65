// Clearing the face marks the editing tools leave on an object, and turning
// the tagged faces over.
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

void TurnTaggedFacesOver(CObject3D* obj) {
  if (!obj || !obj->Faces) return;
  bool tagged = false;
  for (int f = 0; f < obj->nFaces && !tagged; ++f) tagged = obj->Faces[f].tag2 != 0;
  for (int f = 0; f < obj->nFaces; ++f) {
    CFace& face = obj->Faces[f];
    if (tagged && !face.tag2) continue;
    ReverseCorners(face);  // the corner mapping follows its corner
  }
  obj->SetFaces();
  obj->CalculateNormals(-1);
  obj->Modified = 1;
}
