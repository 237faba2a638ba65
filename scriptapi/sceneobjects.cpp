#include "scriptapi/sceneobjects.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "script/refuse.h"
#include "scriptapi/script_jobs.h"  // Required for: WaitObjectJob()
#include "scriptapi/script_scenes.h"  // Required for: ScriptForgetSharedObject()

namespace {

enum { kDrops = 16 };
ScriptObjectDrop drops[kDrops];
int ndrops = 0;

}  // namespace

int ScriptAppendObject(QEL* scene, int table, CObject3D* obj, const char* name) {
  if (!scene || !obj) return -1;
  int* count = table == SCRIPT_WORLD_TABLE ? &scene->nbWorld : &scene->nbAdded;
  CObject3D** entries = table == SCRIPT_WORLD_TABLE ? scene->World : scene->Added;
  if (*count < 0 || *count >= SCENE_OBJECTS) {
    ScriptRefuse(name, table == SCRIPT_WORLD_TABLE ? kScriptWorldOverpassed : kScriptAddedOverpassed);
    return -1;
  }
  const int n = *count;
  entries[n] = obj;
  obj->Modified = 1;
  *count = n + 1;
  return n;
}

bool ScriptAddObjectDrop(ScriptObjectDrop drop) {
  if (!drop || ndrops >= kDrops) return false;
  for (int i = 0; i < ndrops; i++)
    if (drops[i] == drop) return false;
  drops[ndrops++] = drop;
  return true;
}

void ScriptReleaseObject(const QEL* scene, int table, int index, CObject3D* obj) {
  if (!obj) return;
  WaitObjectJob(obj);  // a worker sleeping or waking it finishes first
  for (int i = 0; i < ndrops; i++) drops[i](scene, table, index, obj);
  ScriptForgetSharedObject(scene, obj);  // no borrower or lender keeps it
  DeleteObject(obj);
}
