#include "scriptapi/meshes/current.h"

#include <string.h>  // Required for: memcpy()

#include <new>  // Required for: std::bad_alloc

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "script/program.h"  // Required for: Variable
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/meshes/meshhooks.h"
#include "scriptapi/sceneobjects.h"

CObject3D* object_create = nullptr;
int added_create = -1, world_create = -1;

namespace {

enum { kNoShadow = 8 };

void Clear() {
  object_create = nullptr;
  added_create = world_create = -1;
}

void Drop(const QEL*, int, int, const CObject3D* obj) {
  if (obj && obj == object_create) Clear();
}

bool CountOk(int n, const char* name) {
  if (n >= 0 && n <= SCRIPT_MESH_MAX_COUNT) return true;
  ScriptRefuseOverbounds(name, n, SCRIPT_MESH_MAX_COUNT + 1LL);
  return false;
}

bool Full(int table, const char* name) {
  QEL* q = ActualScene;
  const int count = !q ? SCENE_OBJECTS : table == SCRIPT_WORLD_TABLE ? q->nbWorld : q->nbAdded;
  if (count < SCENE_OBJECTS) return false;
  ScriptRefuse(name, table == SCRIPT_WORLD_TABLE ? kScriptWorldOverpassed : kScriptAddedOverpassed);
  return true;
}

// Makes an object and appends it to the table: its index, or -1.
template <class Make>
int Append(int table, const char* name, Make make) {
  if (Full(table, name)) return -1;
  CObject3D* o = nullptr;
  try {
    o = make();
  } catch (const std::bad_alloc&) {
    o = nullptr;
  }
  if (!o) {
    ScriptRefuse(name, kScriptNotInitialized);
    return -1;
  }
  const int n = ScriptAppendObject(ActualScene, table, o, name);
  if (n < 0) DeleteObject(o);
  return n;
}

// A new object built by build (which may throw std::bad_alloc).
template <class Build>
int AppendNew(int table, const char* name, Build build) {
  return Append(table, name, [&]() -> CObject3D* {
    CObject3D* o = new CObject3D();
    try {
      build(o);
    } catch (const std::bad_alloc&) {
      DeleteObject(o);
      throw;
    }
    return o;
  });
}

int NewEmpty(Variable* a, int table, const char* name) {
  const int nv = ArgInt(a, 0), nf = ArgInt(a, 1);
  if (!CountOk(nv, name) || !CountOk(nf, name)) return -1;
  const int group = ActualScene ? ActualScene->SceneID : 0;
  return AppendNew(table, name, [&](CObject3D* o) {
    o->Init(nv, nf);
    o->SceneID = group;
  });
}

// A copy of src (at the origin when asked), appended to the added objects.
int AppendCopy(CObject3D* src, bool origin, const char* name) {
  return Append(SCRIPT_ADDED_TABLE, name, [&]() -> CObject3D* {
    CObject3D* c = src->Duplicate2();
    if (c && origin) c->Coo.Init(0, 0, 0), c->Rot.Init(0, 0, 0);
    return c;
  });
}

int SetBank(Variable* a, int k, const char* name) {
  CObject3D* o = ScriptAddedObject(ArgInt(a, 0), name);
  if (!o) return 0;
  CObject3D** slot = MeshesBankSlot(k);
  if (!slot) return 0;
  CObject3D* c = o->Duplicate2();
  if (!c) return 0;
  c->Coo.Init(0, 0, 0);
  c->Rot.Init(0, 0, 0);
  DeleteObject(*slot);
  *slot = c;
  return 0;
}

int NewFromBank(int k, const char* name) {
  CObject3D** slot = MeshesBankSlot(k);
  if (!slot || !*slot) return -1;
  return AppendCopy(*slot, true, name);
}

int Select(Variable* a, int table) {
  QEL* q = ActualScene;
  const int n = ArgInt(a, 0);
  const int count = !q ? 0 : table == SCRIPT_WORLD_TABLE ? q->nbWorld : q->nbAdded;
  if (n < 0 || n >= count || n >= SCENE_OBJECTS) return -1;
  CObject3D* o = table == SCRIPT_WORLD_TABLE ? q->World[n] : q->Added[n];
  if (!o) {
    Clear();
    return -1;
  }
  ScriptSetCurrentObject(o, table, n);
  o->Modified = 1;
  return 0;
}

}  // namespace

CObject3D* ScriptCurrentObject() {
  const QEL* q = ActualScene;
  const CObject3D* in_slot = nullptr;
  if (q && added_create >= 0 && added_create < q->nbAdded && added_create < SCENE_OBJECTS)
    in_slot = q->Added[added_create];
  else if (q && world_create >= 0 && world_create < q->nbWorld && world_create < SCENE_OBJECTS)
    in_slot = q->World[world_create];
  if (!object_create || in_slot != object_create) Clear();
  return object_create;
}

void ScriptSetCurrentObject(CObject3D* obj, int table, int index) {
  RegisterCurrentObjectDrop();
  if (!obj) {
    Clear();
    return;
  }
  object_create = obj;
  added_create = table == SCRIPT_ADDED_TABLE ? index : -1;
  world_create = table == SCRIPT_WORLD_TABLE ? index : -1;
}

void ScriptReplaceCurrentObject(CObject3D* replacement) {
  CObject3D* old = ScriptCurrentObject();
  const int slot = added_create;
  if (!old || slot < 0 || !replacement) return;
  ActualScene->Added[slot] = replacement;
  replacement->Modified = 1;
  ScriptReleaseObject(ActualScene, SCRIPT_ADDED_TABLE, slot, old);
  ScriptSetCurrentObject(replacement, SCRIPT_ADDED_TABLE, slot);
}

void RegisterCurrentObjectDrop() { ScriptAddObjectDrop(Drop); }

namespace {

struct CurrentTab {
  CObject3D* object;
  int added, world;
};

}  // namespace

long CurrentObjectTabBytes() { return long(sizeof(CurrentTab)); }

void SaveCurrentObjectTab(void* block) {
  const CurrentTab t{object_create, added_create, world_create};
  memcpy(block, &t, sizeof t);
}

void LoadCurrentObjectTab(const void* block, int flag) {
  CurrentTab t{nullptr, -1, -1};
  if (flag) memcpy(&t, block, sizeof t);
  object_create = t.object, added_create = t.added, world_create = t.world;
}

int script_new_object(Variable* a) { return NewEmpty(a, SCRIPT_ADDED_TABLE, "newObject"); }
int script_new_object_a(Variable* a) { return NewEmpty(a, SCRIPT_ADDED_TABLE, "newObjectAdded"); }
int script_new_object_w(Variable* a) { return NewEmpty(a, SCRIPT_WORLD_TABLE, "newObjectWorld"); }

int script_modify_object(Variable* a) {
  const char* name = "modifyObject";
  const int wo = ArgInt(a, 0), nv = ArgInt(a, 1), nf = ArgInt(a, 2);
  CObject3D* old = ScriptAddedObject(wo, name);
  if (!old || !CountOk(nv, name) || !CountOk(nf, name)) return -1;
  CObject3D* o = nullptr;
  try {
    o = new CObject3D();
    o->Init(nv, nf);
  } catch (const std::bad_alloc&) {
    if (o) DeleteObject(o);
    ScriptRefuse(name, kScriptNotInitialized);
    return -1;
  }
  const bool current = ScriptCurrentObject() == old;
  ActualScene->Added[wo] = o;
  o->Modified = 1;
  ScriptReleaseObject(ActualScene, SCRIPT_ADDED_TABLE, wo, old);
  if (current) ScriptSetCurrentObject(o, SCRIPT_ADDED_TABLE, wo);
  return wo;
}

int script_new_sphere(Variable* a) {
  return AppendNew(SCRIPT_ADDED_TABLE, "newSphere", [&](CObject3D* o) {
    o->OpenSphereTri(ArgFloat(a, 0), ArgInt(a, 1));
    o->InverseOrientation();
  });
}
int script_new_cube(Variable* a) {
  return AppendNew(SCRIPT_ADDED_TABLE, "newCube", [&](CObject3D* o) {
    o->Cube2i(ArgFloat(a, 0), ArgFloat(a, 1), ArgFloat(a, 2));
    o->InverseOrientation();
  });
}
int script_new_grid(Variable* a) {
  return AppendNew(SCRIPT_ADDED_TABLE, "newGrid", [&](CObject3D* o) {
    o->Grid(ArgFloat(a, 0), ArgFloat(a, 1), ArgInt(a, 2));
    o->InverseOrientation();
  });
}
int script_new_tore(Variable* a) {
  return AppendNew(SCRIPT_ADDED_TABLE, "newTore", [&](CObject3D* o) {
    o->Tore(ArgFloat(a, 0), ArgFloat(a, 1), ArgInt(a, 2));
    o->InverseOrientation();
  });
}

int script_new_duplicate(Variable* a) {
  CObject3D* o = ScriptAddedObject(ArgInt(a, 0), "newDuplicate");
  return o ? AppendCopy(o, false, "newDuplicate") : -1;
}

int script_set_object1(Variable* a) { return SetBank(a, 0, "setObjectBank1"); }
int script_set_object2(Variable* a) { return SetBank(a, 1, "setObjectBank2"); }
int script_set_object3(Variable* a) { return SetBank(a, 2, "setObjectBank3"); }
int script_set_object4(Variable* a) { return SetBank(a, 3, "setObjectBank4"); }
int script_set_replicate(Variable* a) { return SetBank(a, 4, "setObjectReplicate"); }
int script_new_object1(Variable*) { return NewFromBank(0, "newObjectBank1"); }
int script_new_object2(Variable*) { return NewFromBank(1, "newObjectBank2"); }
int script_new_object3(Variable*) { return NewFromBank(2, "newObjectBank3"); }
int script_new_object4(Variable*) { return NewFromBank(3, "newObjectBank4"); }
int script_new_replicate(Variable*) { return NewFromBank(4, "newObjectReplicate"); }

int script_scale_add(Variable* a) {
  CObject3D* o = ScriptAddedObject(ArgInt(a, 0), "scaleAdded");
  if (!o) return -1;
  const float sx = ArgFloat(a, 1), sy = ArgFloat(a, 2), sz = ArgFloat(a, 3);
  for (int i = 0; i < o->nVertices; i++) {
    CVector& p = o->Vertices[i].Stok;
    p = CVector{p.x * sx, p.y * sy, p.z * sz};
  }
  o->Modified = 1;
  return 0;
}

int script_select_object(Variable* a) { return Select(a, SCRIPT_ADDED_TABLE); }
int script_select_world(Variable* a) { return Select(a, SCRIPT_WORLD_TABLE); }

int script_settagshadow(Variable* a) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return 0;
  if (ArgInt(a, 0) == 1) o->Status |= kNoShadow;
  else if (ArgInt(a, 0) == 0) o->Status &= ~kNoShadow;
  return 0;
}

int script_envmap(Variable* a) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  if (ArgInt(a, 0) == 0) o->Env = 0;
  else if (ArgInt(a, 0) == 1) o->Env = 1;
  o->Modified = 1;
  return 0;
}

int script_invorientation(Variable*) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  if (AllFaceCornersValid(*o)) o->InverseOrientation();
  return 0;
}

// Registered without a parameter: nothing to store.
int script_set_status(Variable*) { return ScriptCurrentObject() ? 0 : -1; }
