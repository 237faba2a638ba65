#include "scriptapi/objects/transfers.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/objects/objecthooks.h"
#include "scriptapi/sceneobjects.h"

namespace {

// Object n of the scene's table, or null with the table's message.
CObject3D* Source(QEL* scene, int table, int n, const char* name) {
  const int count = table == SCRIPT_WORLD_TABLE ? scene->nbWorld : scene->nbAdded;
  CObject3D* o = n >= 0 && n < count && n < SCENE_OBJECTS
                     ? (table == SCRIPT_WORLD_TABLE ? scene->World[n] : scene->Added[n])
                     : nullptr;
  if (!o) ScriptRefuse(name, table == SCRIPT_WORLD_TABLE ? kScriptWorldOverpassed : kScriptAddedOverpassed);
  return o;
}

// A copy of o as it enters a table: status 0, the added status word of the
// table, no environment mapping, marked changed.
CObject3D* Copy(CObject3D* o, int table) {
  CObject3D* c = o->Duplicate2();
  if (!c) return nullptr;
  c->Status = 0;
  c->Status2 = table == SCRIPT_ADDED_TABLE ? 2 : 0;
  c->Env = 0;
  c->Modified = 1;
  return c;
}

bool Full(const QEL* scene, int table) {
  return (table == SCRIPT_WORLD_TABLE ? scene->nbWorld : scene->nbAdded) >= SCENE_OBJECTS;
}

// Copies object wo of from's source table to the end of to's destination
// table: the new index, or -1 when refused.
int Append(QEL* from, int source_table, QEL* to, int table, Variable* args, const char* name) {
  CObject3D* o = Source(from, source_table, ArgInt(args, 0), name);
  if (!o) return -1;
  if (Full(to, table)) {
    ScriptRefuse(name, table == SCRIPT_WORLD_TABLE ? kScriptWorldOverpassed : kScriptAddedOverpassed);
    return -1;
  }
  CObject3D* c = Copy(o, table);
  if (!c) return -1;
  const int n = ScriptAppendObject(to, table, c, name);
  if (n < 0) DeleteObject(c);
  return n;
}

// Replaces object dest of the editor's table with a copy of the acting
// scene's added object wo: 1, or 0 when refused.
int Replace(int table, Variable* args, const char* name) {
  CObject3D* o = Source(ActualScene, SCRIPT_ADDED_TABLE, ArgInt(args, 0), name);
  if (!o) return 0;
  const int dest = ArgInt(args, 1);
  const int count = table == SCRIPT_WORLD_TABLE ? Scene.nbWorld : Scene.nbAdded;
  if (dest < 0 || dest >= count || dest >= SCENE_OBJECTS) return 0;
  CObject3D* c = Copy(o, table);
  if (!c) return 0;
  CObject3D** entries = table == SCRIPT_WORLD_TABLE ? Scene.World : Scene.Added;
  CObject3D* old = entries[dest];
  entries[dest] = c;
  ScriptReleaseObject(&Scene, table, dest, old);
  return 1;
}

}  // namespace

int script_uploadadded(Variable* a) {
  return Append(ActualScene, SCRIPT_ADDED_TABLE, &Scene, SCRIPT_WORLD_TABLE, a, "uploadAddedToScene");
}
int script_uploadadded2(Variable* a) {
  return Append(ActualScene, SCRIPT_ADDED_TABLE, &Scene, SCRIPT_ADDED_TABLE, a, "uploadAddedToSceneAdditionnals");
}
int script_replaceadded(Variable* a) { return Replace(SCRIPT_WORLD_TABLE, a, "replaceAddedToScene"); }
int script_replaceadded2(Variable* a) { return Replace(SCRIPT_ADDED_TABLE, a, "replaceAddedToSceneAdditionnals"); }
int script_downloadadded(Variable* a) {
  return Append(&Scene, SCRIPT_ADDED_TABLE, ActualScene, SCRIPT_WORLD_TABLE, a, "downloadAddedToScene");
}
int script_downloadadded2(Variable* a) {
  return Append(&Scene, SCRIPT_ADDED_TABLE, ActualScene, SCRIPT_ADDED_TABLE, a, "downloadAddedToSceneAdditionnals");
}
int script_downloadworld(Variable* a) {
  return Append(&Scene, SCRIPT_WORLD_TABLE, ActualScene, SCRIPT_WORLD_TABLE, a, "downloadWorldToScene");
}
int script_downloadworld2(Variable* a) {
  return Append(&Scene, SCRIPT_WORLD_TABLE, ActualScene, SCRIPT_ADDED_TABLE, a, "downloadWorldToSceneAdditionnals");
}

int script_gettextureindex(Variable*) {
  return SCRIPT_OBJECTS_HOOKS.TextureWindowSlot ? SCRIPT_OBJECTS_HOOKS.TextureWindowSlot() : 0;
}
