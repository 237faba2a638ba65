#include "editor/textcommands/replacement.h"

#include <string.h>  // Required for: memcpy()

#include "editor/textcommands/lines.h"  // Required for: ActiveObject(), ReplaceActive()
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "scene/qel.h"

CObject3D* ReplaceByCopy(QEL* scene, int i, CObject3D* source, bool reversed) {
  CObject3D* old = ActiveObject(scene, i);
  if (!old || !source) return nullptr;
  CObject3D* made = reversed ? source->Inverse2() : source->Duplicate2();
  if (!made) return nullptr;
  memcpy(made->Name, old->Name, sizeof made->Name);
  made->Name[sizeof made->Name - 1] = 0;
  made->Coo = old->Coo;
  made->Rot = old->Rot;
  made->Status = old->Status;
  made->Layer = old->Layer;
  ReplaceActive(scene, i, made);
  made->Modified = 1;
  resetobjecttags(made);
  return made;
}
