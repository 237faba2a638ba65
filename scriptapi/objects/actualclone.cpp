#include "scriptapi/objects/actualclone.h"

#include "mesh/object/object3d.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/objects/bonechain.h"

int script_get_actual_clone_index(Variable*) { return ActualScene ? ActualScene->actualCloneIndex : -1; }

int script_get_actual_clone_coo(Variable* a) {
  float* v = ArgVector(a, 0, "getActualCloneCoo");
  if (v && ActualScene) ScriptPut(v, ActualScene->actualClonePosition);
  return 0;
}

int script_get_actual_clone_rot(Variable* a) {
  float* v = ArgVector(a, 0, "getActualCloneRot");
  if (v && ActualScene) ScriptPut(v, ActualScene->actualCloneRotation);
  return 0;
}

float script_distance_to_added(Variable* a) {
  const CObject3D* o = ScriptAddedObject(ArgInt(a, 0), "distanceToAdded");
  if (!o) return 0.0f;
  const CVector d{o->Coo.x - ArgFloat(a, 1), o->Coo.y - ArgFloat(a, 2), o->Coo.z - ArgFloat(a, 3)};
  return d.Norme();
}

float script_distance_added_to_added(Variable* a) {
  const char* name = "distanceAddedToAdded";
  const CObject3D* p = ScriptAddedObject(ArgInt(a, 0), name);
  const CObject3D* q = p ? ScriptAddedObject(ArgInt(a, 1), name) : nullptr;
  if (!q) return 0.0f;
  const CVector d{p->Coo.x - q->Coo.x, p->Coo.y - q->Coo.y, p->Coo.z - q->Coo.z};
  return d.Norme();
}

CVector GetRelativeVector(int n, const CVector& v, const CMatrix& m) {
  CVector base{0, 0, 0};
  const QEL* q = ActualScene;
  if (q && q->anim && n >= 0 && n < q->nbWorld && n < SCENE_OBJECTS) base = q->anim->startPosition[n];
  return GetRelativeVectorR(CVector{v.x - base.x, v.y - base.y, v.z - base.z}, m);
}

CVector GetRelativeVectorR(const CVector& v, const CMatrix& m) { return v * m.Inverse4x4(); }
