#include "scriptapi/physics/props.h"

#include <math.h>  // Required for: sqrtf()

#include "foundation/runtime.h"  // Required for: ENV_RESPONSE, OBJ_RESPONSE, K_MUL_MASS and their like
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "modelling/scene/fracture.h"  // Required for: AddedSimiliVoronoi()
#include "physics/physic.h"
#include "physics/prop.h"
#include "scene/qel.h"
#include "script/registryvars.h"  // Required for: NITER_ENVPHYSIC
#include "scriptapi/builtin.h"
#include "scriptapi/physics/addedutils.h"  // Required for: ScriptAddedBoxes()
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/jointtable.h"
#include "scriptapi/physics/physicshooks.h"

bool ACTIVATE_LOD_FOR_PHYSIC = false;
int VALUE_SPHERE_PARTITION = -1;
int VALUE_MESHOUILLE = 6;
float MASSADDENV = -1.0f;

namespace {

const float kSmallestNormal = 1.1754944e-38f;
enum { PLACED_BY_MATRIX = 512, CLONE_OF_ADDED = 2, CLONE_REST = 10, SMALL_MESH_FACES = 4 };

QEL* S() { return ActualScene; }

CPOBGenerator& Generator() {
  static CPOBGenerator gen;
  return gen;
}

// Added object n of q, or null (no report) outside the live count.
CObject3D* Added(QEL* q, int n) { return q && n >= 0 && n < q->nbAdded && n < SCENE_OBJECTS ? q->Added[n] : nullptr; }

CObject3D* Detailed(CObject3D* o) { return ACTIVATE_LOD_FOR_PHYSIC && o && o->child ? o->child : o; }

// The geometry a prop of added object n is made from: its proxy, the proxy or
// detail of the object whose mesh it draws, or its own detail.
CObject3D* PropGeometry(QEL* q, int n) {
  CObject3D* o = q->Added[n];
  if (CObject3D* proxy = Added(q, ScriptAddedNavigation(n))) return proxy;
  if (CObject3D* s = Added(q, o->Impostor)) {
    if (CObject3D* proxy = Added(q, ScriptAddedNavigation(o->Impostor))) return proxy;
    return Detailed(s);
  }
  return Detailed(o);
}

// Clone and impostor bodies take the source's geometry (or the one it draws), in detail.
CObject3D* SourceGeometry(QEL* q, int source) {
  CObject3D* o = Added(q, source);
  if (!o) return nullptr;
  if (CObject3D* s = Added(q, o->Impostor)) o = s;
  return Detailed(o);
}

int PartitionDegree(const CObject3D* d) {
  if (VALUE_SPHERE_PARTITION < 0) return d->nFaces < 33 ? 3 : 4;
  return VALUE_SPHERE_PARTITION;
}

// The mesh shape's working copy: face spheres and the sphere partition.
void MeshShape(CPhysicObject* body, CObject3D* d) {
  d->CalculateSphereFaceOnCoef1();
  body->mesh = d;
  const int degree = PartitionDegree(d);
  if (degree != 0) body->partition = d->CreateSpherePartition(degree);
}

// Size, mass and a still start at pos turned by rot (degrees).
void Start(CPhysicObject* body, CObject3D* d, CObject3D* keeper, const CVector& pos, const CVector& rot, int rest) {
  const float radius = d->CalculateRadius();
  const float volume = d->CalculateVolum();
  d->Radius = radius;
  if (keeper) keeper->Radius = radius;
  body->InitRadius(radius);
  body->support = nullptr;
  const float root = volume < kSmallestNormal ? 0.0f : sqrtf(volume);
  body->SetMass(MASSADDENV < 0 ? K_MUL_MASS * root * MUL_MASS_SECONDARY : MASSADDENV * MUL_MASS_SECONDARY);
  body->SetRestitution(OBJ_RESPONSE);
  body->Reset();
  body->InertiaTensor();
  body->position = pos;
  body->localMatrix.Id();
  const CVector zero{0, 0, 0};
  body->velocity = body->angularVelocity = body->appliedForce = body->appliedPoint = zero;
  body->force = body->torque = body->endVelocity = body->endAngularVelocity = zero;
  body->previousVelocity = body->previousAngularVelocity = body->rotationAxis = body->displacement = zero;
  body->predicted = body->previousPosition = pos;
  body->orientation.Id();
  body->orientation.SetEuler(rot.x, rot.y, rot.z);
  body->endOrientation = body->previousOrientation = body->orientation;
  body->resting = 1;
  body->restCount = rest;
  body->friction = OBJ_FRICTION;
}

void Join(QEL* q, int env, CPhysicObject* body) {
  if (env < 0 || env >= SCRIPT_ENVIRONMENTS) return;
  CPhysic* e = q->PhysicEnvironments[env];
  if (e && !e->isTemporary(body)) e->addTemporary(body);
}

// A clone or impostor body of geometry g in the record, which owns it.
void RecordBody(QEL* q, int env, Clone* c, CObject3D* g, int shape) {
  ScriptBodyLeaves(q, c->Prop ? c->Prop->Body : nullptr);
  FreePhysicProp(c->Prop);
  c->Prop = nullptr;
  g->awake();
  // The tree is built on a copy: a build reads faces by tag, and the source keeps its own.
  CObject3D* d = g->Duplicate2();
  if (!d) return;
  d->awake();
  CPhysicObject* body = new CPhysicObject;
  c->Prop = new CPhysicProp{body, nullptr};
  for (int f = 0; f < d->nFaces; ++f) d->Faces[f].tag = 0;
  body->pob = Generator().POBFrom2(d, 0, 0);
  switch (shape) {
    case 0: body->IsAPob(); break;
    case 1: body->IsASphere(); break;
    case 2: body->IsAMesh(); break;
    case 3: body->IsAFullMesh(); break;
    default: break;
  }
  const bool mesh = shape == 2 || shape == 3;
  if (mesh) {
    MeshShape(body, d);
    c->Prop->Collision = d;
  }
  Start(body, d, mesh ? nullptr : g, c->Position, c->Rotation, CLONE_REST);
  if (!mesh) {
    g->Radius = d->Radius;
    DeleteObject(d);
  }
  Join(q, env, body);
}

// Appends copy to environment env as a collision mesh (water of viscosity visco
// when water), remembering its mesh number.
void AddCopy(CPhysic* e, CObject3D* copy, bool water, float visco) {
  copy->Status = 0;
  copy->CalculateSphereFaceOnCoef1();
  copy->CollisionMeshIndex = e->nMeshes;
  e->AddMesh(copy, water ? -visco : ENV_RESPONSE, ENV_FRICTION, copy->nFaces < SMALL_MESH_FACES ? 1 : NITER_ENVPHYSIC);
}

// The slot's old copy out of every environment, then released.
void ReleaseCopy(QEL* q, CObject3D*& slot) {
  if (!slot) return;
  ScriptMeshInert(q, slot);
  DeleteObject(slot);
  slot = nullptr;
}

int AddedCopy(Variable* args, bool water, const char* name) {
  QEL* q = S();
  const int wo = ArgInt(args, 0), add = ArgInt(args, 1);
  if (!AddedIndexOk(q, add, name)) return 0;
  if (!ScriptEnvironmentPresent(wo, name)) return -1;
  CObject3D* o = q->Added[add];
  if (!o) return 0;
  CObject3D* copy = o->Duplicate2();
  if (!copy) return 0;
  ReleaseCopy(q, q->AddedPhysicObjects[add]);
  if (o->Flags == PLACED_BY_MATRIX) {
    copy->Coo = o->M.Translation();
    copy->Rot.Init(0, 0, 0);
  } else {
    copy->Coo = o->Coo;
    copy->Rot = o->Rot;
  }
  AddCopy(q->PhysicEnvironments[wo], copy, water, water ? ArgFloat(args, 2) : 0.0f);
  q->AddedPhysicObjects[add] = copy;
  return 0;
}

// Clone record n of the acting scene, or null with the Overbounds message.
Clone* CloneRecord(int n, const char* name) {
  if (n < 0 || n >= SCENE_CLONES || !S()) {
    ScriptRefuseOverbounds(name, n, SCENE_CLONES);
    return nullptr;
  }
  return &S()->Clones[n];
}

}  // namespace

int PhysicArrayInd(const CPhysic* env, CPhysicObject* body) { return env && body ? env->IndexProp(body) : -1; }

void ScriptBodyLeaves(QEL* q, CPhysicObject* body) {
  if (q) q->BodyLeavesEnvironments(body);
}

void ScriptMeshInert(QEL* q, const CObject3D* o) {
  if (!q || !o) return;
  for (CPhysic* e : q->PhysicEnvironments) {
    if (!e) continue;
    for (int m = 0; m < e->nMeshes && m < PHYSIC_MESHES; ++m) {
      CCollisionMesh& mesh = e->meshes[m];
      if (mesh.Object != o) continue;
      mesh.Tree.clean();
      mesh.Tree.Free();
      mesh.Object = nullptr;
      mesh.Ready = 0;
    }
  }
}

void ScriptReleaseAddedCopy(QEL* q, int n) {
  if (q && n >= 0 && n < SCENE_OBJECTS) ReleaseCopy(q, q->AddedPhysicObjects[n]);
}

void addaddedtoenv(int env, int n) {
  QEL* q = S();
  CObject3D* o = Added(q, n);
  if (!o) return;
  CObject3D* d = PropGeometry(q, n)->Duplicate2();
  if (!d) return;
  d->awake();
  d->Coo = o->Coo;
  d->Rot = o->Rot;
  // The old body's joints and the object's link go with it.
  ScriptJointsForgetBody(q, q->AddedBodies[n]);
  ScriptForgetJointLink(o);
  q->ReleaseAddedBody(n);
  CPhysicObject* body = new CPhysicObject;
  q->AddedBodies[n] = body;
  q->AddedEnvironments[n] = env;
  body->insertExcluded = 0;
  for (int f = 0; f < d->nFaces; ++f) d->Faces[f].tag = 0;
  body->pob = Generator().POBFrom2(d, 0, 0);
  const int kind = q->AddedProps[n];
  switch (kind) {
    case 0: body->IsAPob(); break;
    case 1: case 2: case 3: case 5: body->IsAMesh(); break;
    case 4: body->IsASphere(); break;
    case 6: body->IsAFullMesh(); break;
    default: break;
  }
  const bool mesh = kind != 0 && kind != 4;
  if (mesh) MeshShape(body, d);
  Start(body, d, o, o->Coo, o->Rot, 0);
  if (!mesh) DeleteObject(d);
  Join(q, env, body);
}

void addclonetoenv(int env, int c, int shape) {
  QEL* q = S();
  if (!q || c < 0 || c >= SCENE_CLONES) return;
  Clone& record = q->Clones[c];
  if (CObject3D* g = SourceGeometry(q, record.Source)) RecordBody(q, env, &record, g, shape);
}

void addimpostorstoenv(int env, Clone* record, int shape) {
  QEL* q = S();
  if (!q || !record) return;
  if (CObject3D* g = SourceGeometry(q, record->Source)) RecordBody(q, env, record, g, shape);
}

int script_add_prop(Variable* args) {
  const int env = ArgInt(args, 0), n = ArgInt(args, 1);
  if (!AddedIndexOk(S(), n, "addProp") || !S()->Added[n]) return 0;
  addaddedtoenv(env, n);
  return 0;
}

int script_add_prop_clone(Variable* args) {
  const char* name = "addPropClone";
  Clone* c = CloneRecord(ArgInt(args, 1), name);
  if (!c) return -1;
  if (c->CloneKind != CLONE_OF_ADDED) return -1;
  if (!AddedIndexOk(S(), c->Source, name)) return 0;
  addclonetoenv(ArgInt(args, 0), ArgInt(args, 1), ArgInt(args, 2));
  return 0;
}

int script_add_prop_imp(Variable* args) {
  const char* name = "addPropImpostor";
  QEL* q = S();
  const int n = ArgInt(args, 1), add = ArgInt(args, 2);
  if (!q || n < 0 || n >= SCRIPT_IMPOSTORS) {
    ScriptRefuseOverbounds(name, n, SCRIPT_IMPOSTORS);
    return -1;
  }
  if (!AddedIndexOk(q, add, name) || !q->Added[add]) return 0;
  const float* p = ArgVector(args, 3, name);
  const float* r = p ? ArgVector(args, 4, name) : nullptr;
  if (!r) return -1;
  Clone*& slot = q->Impostors[n];
  if (slot) ScriptBodyLeaves(q, slot->Prop ? slot->Prop->Body : nullptr);
  FreeCloneRecord(slot);
  slot = new Clone{};
  InitCloneRecord(slot);
  slot->WorldMatrix.Id();
  slot->Source = short(add);
  slot->CloneKind = CLONE_OF_ADDED;
  slot->TagPending = slot->Drawn = 1;
  slot->OcclusionRadius = q->Added[add]->Radius;
  slot->Position.Init(p[0], p[1], p[2]);
  slot->Rotation.Init(r[0], r[1], r[2]);
  addimpostorstoenv(ArgInt(args, 0), slot, ArgInt(args, 5));
  return 0;
}

int script_add_obj_to_env_physic_void(Variable* args) {
  const char* name = "addObjToEnvPhysic";
  QEL* q = S();
  const int wo = ArgInt(args, 0), obj = ArgInt(args, 1);
  if (!ScriptEnvironmentNumber(wo, name) || !WorldIndexOk(q, obj, name)) return 0;
  CPhysic* e = q->PhysicEnvironments[wo];
  CObject3D* o = q->World[obj];
  if (!e || !o) return 0;
  CObject3D* copy = o->Status != 0 ? o->Inverse2() : o->Duplicate2();
  if (!copy) return 0;
  ReleaseCopy(q, q->WorldPhysicObjects[obj]);
  copy->Coo = o->Coo;
  copy->Rot = o->Rot;
  copy->M = o->M;
  copy->MR = o->MR;
  AddCopy(e, copy, false, 0);
  q->WorldPhysicObjects[obj] = copy;
  return 0;
}

int script_add_obj_added_to_env_physic_void(Variable* args) { return AddedCopy(args, false, "addAddedToEnvPhysic"); }

int script_add_water_obj_added_to_env_physic_void(Variable* args) {
  return AddedCopy(args, true, "addWaterAddedToEnvPhysic");
}

int script_clone_obj_added_to_env_physic_void(Variable* args) {
  const char* name = "addCloneToEnvPhysic";
  QEL* q = S();
  const int wo = ArgInt(args, 0);
  if (!ScriptEnvironmentPresent(wo, name)) return -1;
  Clone* c = CloneRecord(ArgInt(args, 1), name);
  if (!c) return -1;
  if (c->CloneKind != CLONE_OF_ADDED) return 0;
  const int s = c->Source;
  if (!AddedIndexOk(q, s, name) || !q->Added[s]) return 0;
  CObject3D* copy = q->Added[s]->Duplicate2();
  if (!copy) return 0;
  ReleaseCopy(q, q->AddedPhysicObjects[s]);
  copy->Coo = c->Position;
  copy->Rot = c->Rotation;
  c->PivotsMode = 1;
  AddCopy(q->PhysicEnvironments[wo], copy, false, 0);
  q->AddedPhysicObjects[s] = copy;
  return 0;
}

int script_get_meshcoll(Variable* args) {
  const int add = ArgInt(args, 0);
  if (!AddedIndexOk(S(), add, "getAddedIndexCollisionMesh")) return 0;
  const CObject3D* copy = S()->AddedPhysicObjects[add];
  return copy ? copy->CollisionMeshIndex : 0;
}

int script_delete_duplicates(Variable*) {
  QEL* q = S();
  if (!q) return 0;
  for (CObject3D*& copy : q->WorldPhysicObjects) ReleaseCopy(q, copy);
  return 0;
}

int script_lod_for_physic(Variable* args) {
  ACTIVATE_LOD_FOR_PHYSIC = ArgInt(args, 0) != 0;
  return 0;
}
int script_sphere_partition(Variable* args) {
  VALUE_SPHERE_PARTITION = ArgInt(args, 0);
  return 0;
}
int script_destroy_type(Variable* args) {
  VALUE_MESHOUILLE = ArgInt(args, 0);
  return 0;
}
int script_setmulmass(Variable* args) {
  MUL_MASS_SECONDARY = ArgFloat(args, 0);
  return 0;
}
int script_prop_set_K_mass(Variable* args) {
  K_MUL_MASS = ArgFloat(args, 0);
  return 0;
}

int script_split_added(Variable* args) {
  const char* name = "splitAdded";
  QEL* q = S();
  const int add = ArgInt(args, 0);
  if (!AddedIndexOk(q, add, name) || !q->Added[add]) return 0;
  const float* p = ArgVector(args, 1, name);
  const float* N = p ? ArgVector(args, 2, name) : nullptr;
  if (!N) return 0;
  const int c = q->nbAdded;
  const int made = AddedSimiliVoronoi(q, add, CVector{p[0], p[1], p[2]}, CVector{N[0], N[1], N[2]}, ArgFloat(args, 3));
  if (made > 0) ScriptAddedBoxes(q, c);
  return q->nbAdded - c;
}
