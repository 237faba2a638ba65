// The last collision or intersection result of the scripts' queries.
#include "scriptapi/script_collision.h"

#include "mesh/object/object3d.h"
#include "scriptapi/script_jobs.h"  // Required for: WaitObjectJob()

thread_local CVector script_vpointI = {0, 0, 0}, script_vnormalI = {0, 0, 0}, script_vresultI = {0, 0, 0};
thread_local int script_vfaceI = -1, script_vworldI = -1, script_vaddedI = -1;
thread_local float script_vtI = 0;
thread_local CVector2 TexCoord = {{0}, {0}};
thread_local int TexR = 0, TexG = 0, TexB = 0, TexA = 0;

float RAYON_MINIMAL_COLLIDE = 3.0f;

void ScriptRecordHit(const CObject3D& tested, int face, int world, int added) {
  script_vpointI = tested.HitPoint;
  script_vnormalI = tested.HitNormal;
  script_vfaceI = face;
  script_vworldI = world;
  script_vaddedI = added;
  script_vresultI = {0, 0, 0};
  script_vtI = tested.HitRatio;
}

void ScriptWakeObject(CObject3D* o) {
  if (!o) return;
  WaitObjectJob(o);  // a job sleeping or waking it ends, its result attached, first
  o->awake();
}
