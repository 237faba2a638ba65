// Clearing the face marks the editing tools leave on an object, flooding a
// tag over a connected part, and turning the tagged faces over.
#include "modelling/objecttags.h"

#include <vector>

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

void TagCloseToClose(CObject3D* obj, int face, int tag) {
  if (!obj || !obj->Faces || face < 0 || face >= obj->nFaces || tag == 0 || obj->Faces[face].tag != 0) return;
  obj->Faces[face].tag = tag;
  std::vector<int> stack(1, face);
  while (!stack.empty()) {
    const CFace& f = obj->Faces[stack.back()];
    stack.pop_back();
    for (int n : {f.f01, f.f12, f.f20}) {
      if (n < 0 || n >= obj->nFaces || obj->Faces[n].tag != 0) continue;
      obj->Faces[n].tag = tag;
      stack.push_back(n);
    }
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
