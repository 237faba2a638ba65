// Face marks and flat bump maps of the objects and slots the editor creates.
#include "editor/state/objectmarks.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"

void CleanTags(CObject3D* object) {
  if (!object || !object->Faces) return;
  for (int i = 0; i < object->nFaces; i++) {
    object->Faces[i].tag = 0;
    object->Faces[i].tag2 = 0;
    object->Faces[i].tag3 = 0;
  }
}

void BumpMapZero(int slot) { Scene.BumpMapVoid(slot); }
