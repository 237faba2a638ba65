#include "scriptapi/physics/bodies.h"

#include <stdio.h>  // Required for: snprintf()

#include "foundation/matrix.h"
#include "foundation/runtime.h"  // Required for: STATIC_METHOD_VALUE, K_MUL_MASS, OBJ_RESPONSE
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "physics/physic.h"
#include "physics/prop.h"
#include "scene/qel.h"
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/props.h"

namespace {

const float kGravity = 9.81f;
const float kDegrees = 57.295776f;
enum Store { PROPS, CLONES, IMPOSTORS };

QEL* S() { return ActualScene; }

CPhysicProp* RecordProp(Store store, int n) {
  QEL* q = S();
  if (!q || n < 0) return nullptr;
  if (store == CLONES) return n < SCENE_CLONES ? q->Clones[n].Prop : nullptr;
  if (n >= SCRIPT_IMPOSTORS || !q->Impostors[n]) return nullptr;
  return q->Impostors[n]->Prop;
}

CPhysicObject* Find(Store store, int n) {
  QEL* q = S();
  if (!q || n < 0) return nullptr;
  if (store == PROPS) return n < q->nbAdded && n < SCENE_OBJECTS ? q->AddedBodies[n] : nullptr;
  CPhysicProp* p = RecordProp(store, n);
  return p ? p->Body : nullptr;
}

// The body of argument 0, or null with "Parameters not initialized.".
CPhysicObject* Body(Variable* args, Store store, const char* name) {
  CPhysicObject* b = Find(store, ArgInt(args, 0));
  if (!b) ScriptRefuse(name, kScriptNotInitialized);
  return b;
}

void Put(float* v, const CVector& c) { v[0] = c.x, v[1] = c.y, v[2] = c.z; }
CVector Get(const float* v) { return CVector{v[0], v[1], v[2]}; }

CVector Degrees(const CMatrix& M) {
  CVector e;
  M.Eulers(&e.x, &e.y, &e.z);
  return e * kDegrees;
}

// A body vector written into vector argument 1.
int Read(Variable* args, const CVector CPhysicObjectFields::*field, const char* name) {
  const CPhysicObject* b = Body(args, PROPS, name);
  if (!b) return -1;
  float* v = ArgVector(args, 1, name);
  if (!v) return -1;
  Put(v, b->*field);
  return 0;
}

int Write(Variable* args, CVector CPhysicObjectFields::*field, const char* name) {
  CPhysicObject* b = Body(args, PROPS, name);
  if (!b) return -1;
  const float* v = ArgVector(args, 1, name);
  if (!v) return -1;
  b->*field = Get(v);
  return 0;
}

int ReadMatrix(Variable* args, bool orientation, const char* name) {
  const CPhysicObject* b = Body(args, PROPS, name);
  if (!b) return -1;
  float* m = ArgMatrix(args, 1, name);
  if (!m) return -1;
  ScriptMatrixFromCMatrix(m, orientation ? b->ActualOrientationMatrix() : b->ActualMatrix());
  return 0;
}

void Still(CPhysicObject* b) {
  b->resting = 1;
  b->velocity.Init(0, 0, 0);
  b->angularVelocity.Init(0, 0, 0);
}

void Moving(CPhysicObject* b, int rest) {
  b->resting = 0;
  b->restCount = rest;
}

void Falling(CPhysicObject* b, int rest) {
  b->appliedForce.Init(0, b->mass * kGravity, 0);
  b->appliedPoint = b->position;
  b->velocity.Init(0, 0, 0);
  b->angularVelocity.Init(0, 0, 0);
  Moving(b, rest);
}

void Pushed(CPhysicObject* b, float x, float y, float z) {
  const CVector push{x, y, z};
  CVector dir = push;
  PhysicNormalise(dir);
  b->appliedForce = push * (b->mass * kGravity);
  b->appliedPoint = b->position - dir * b->radius;
  Moving(b, STATIC_METHOD_VALUE);
}

void Forced(CPhysicObject* b, const CVector& force, const CVector& offset) {
  b->appliedForce = force * b->mass;
  b->appliedPoint = b->position + offset;
  Moving(b, STATIC_METHOD_VALUE);
}

void Massive(CPhysicObject* b, float m) {
  b->SetMass(m * K_MUL_MASS);
  b->SetRestitution(OBJ_RESPONSE);
  b->Reset();
  b->InertiaTensor();
}

void Bouncing(CPhysicObject* b, float r) {
  b->SetRestitution(r);
  b->Reset();
  b->InertiaTensor();
}

// Runs act on the body of argument 0: 0, or -1 refused without a body.
template <class Act>
int OnBody(Variable* a, Store s, const char* name, Act act) {
  CPhysicObject* b = Body(a, s, name);
  if (!b) return -1;
  act(b);
  return 0;
}

// The operations shared by props and clone bodies.
int MakeStatic(Variable* a, Store s, const char* name) { return OnBody(a, s, name, Still); }
int MakeDynamic(Variable* a, Store s, const char* name) {
  return OnBody(a, s, name, [](CPhysicObject* b) {
    b->velocity.Init(0, 0, 0);
    b->angularVelocity.Init(0, 0, 0);
    Moving(b, STATIC_METHOD_VALUE);
  });
}
int MakeFalling(Variable* a, Store s, const char* name) {
  return OnBody(a, s, name, [](CPhysicObject* b) { Falling(b, STATIC_METHOD_VALUE); });
}
int Push(Variable* a, Store s, const char* name) {
  return OnBody(a, s, name, [a](CPhysicObject* b) { Pushed(b, ArgFloat(a, 1), ArgFloat(a, 2), ArgFloat(a, 3)); });
}
int Force(Variable* a, Store s, const char* name) {
  return OnBody(a, s, name, [a](CPhysicObject* b) {
    Forced(b, CVector{ArgFloat(a, 1), ArgFloat(a, 2), ArgFloat(a, 3)}, CVector{0, 0, 0});
  });
}
int SetMass(Variable* a, Store s, const char* name) {
  return OnBody(a, s, name, [a](CPhysicObject* b) { Massive(b, ArgFloat(a, 1)); });
}
float GetMass(Variable* a, Store s, const char* name) {
  const CPhysicObject* b = Body(a, s, name);
  return b ? b->mass : -1.0f;
}
int SetRestitution(Variable* a, Store s, const char* name) {
  return OnBody(a, s, name, [a](CPhysicObject* b) { Bouncing(b, ArgFloat(a, 1)); });
}
int IsStatic(Variable* a, Store s, const char* name) {
  const CPhysicObject* b = Body(a, s, name);
  return b ? (b->resting ? 1 : 0) : -1;
}

// Takes the body of argument 1 out of environment argument 0; its matrix
// before, or false (refused: no environment or no body; or not in the list).
bool TakeOut(Variable* args, Store store, const char* name, CMatrix* M, bool* refused) {
  *refused = true;
  CPhysic* env = ScriptEnvironmentPresent(ArgInt(args, 0), name);
  if (!env) return false;
  CPhysicObject* b = Find(store, ArgInt(args, 1));
  if (!b) {
    ScriptRefuse(name, kScriptNotInitialized);
    return false;
  }
  *refused = false;
  if (!env->isTemporary(b)) return false;
  *M = b->ActualMatrix();
  env->delTemporary(b);
  return true;
}

// delPropClone and delPropImpostor: the record placed where its body was, the body released.
int DelRecord(Variable* args, Store store, const char* name) {
  CMatrix M;
  bool refused;
  if (!TakeOut(args, store, name, &M, &refused)) return refused ? -1 : 0;
  const int n = ArgInt(args, 1);
  Clone* c = store == CLONES ? &S()->Clones[n] : S()->Impostors[n];
  c->Position = M.Translation();
  c->Rotation = Degrees(M);
  ScriptBodyLeaves(S(), c->Prop->Body);
  FreePhysicProp(c->Prop);
  c->Prop = nullptr;
  return 0;
}

}  // namespace

CPhysicObject* ScriptPropBody(int n) { return Find(PROPS, n); }
CPhysicObject* ScriptCloneBody(int n) { return Find(CLONES, n); }
CPhysicObject* ScriptImpostorBody(int n) { return Find(IMPOSTORS, n); }

int script_get_prop_position(Variable* a) { return Read(a, &CPhysicObjectFields::position, "getPropPosition"); }
int script_get_prop_vitesse(Variable* a) { return Read(a, &CPhysicObjectFields::velocity, "getPropVitesse"); }
int script_get_prop_force(Variable* a) { return Read(a, &CPhysicObjectFields::appliedForce, "getPropForce"); }
int script_get_prop_angularvelocity(Variable* a) {
  return Read(a, &CPhysicObjectFields::angularVelocity, "getPropAngularVelocity");
}

float script_get_prop_vitesse_norm(Variable* a) {
  const int n = ArgInt(a, 0);
  if (n < 0) {
    ScriptRefuse("getPropVitesseNorm", kScriptNotInitialized);
    return -1.0f;
  }
  const CPhysicObject* b = Find(PROPS, n);
  return b ? b->velocity.Norme() : -1.0f;
}

int script_get_prop_orientation(Variable* a) {
  const char* name = "getPropOrientation";
  const CPhysicObject* b = Body(a, PROPS, name);
  if (!b) return -1;
  float* v = ArgVector(a, 1, name);
  if (!v) return -1;
  Put(v, Degrees(b->ActualOrientationMatrix()));
  return 0;
}

int script_get_prop_matrix(Variable* a) { return ReadMatrix(a, false, "getPropMatrix"); }
int script_get_prop_matrix_orientation(Variable* a) { return ReadMatrix(a, true, "getPropMatrixOrientation"); }
int script_set_prop_position(Variable* a) { return Write(a, &CPhysicObjectFields::position, "setPropPosition"); }
int script_set_prop_vitesse(Variable* a) { return Write(a, &CPhysicObjectFields::velocity, "setPropVitesse"); }
int script_set_prop_angularvelocity(Variable* a) {
  return Write(a, &CPhysicObjectFields::angularVelocity, "setPropAngularVelocity");
}

int script_set_prop_orientation(Variable* a) {
  const char* name = "setPropOrientation";
  CPhysicObject* b = Body(a, PROPS, name);
  if (!b) return -1;
  const float* v = ArgVector(a, 1, name);
  if (!v) return -1;
  b->orientation.Id();
  b->orientation.SetEuler(v[0], v[1], v[2]);
  return 0;
}

int script_isstaticadd(Variable* a) { return IsStatic(a, PROPS, "testStaticProp"); }
int script_prop_statique(Variable* a) { return MakeStatic(a, PROPS, "propStatique"); }
int script_prop_dynamic(Variable* a) { return MakeDynamic(a, PROPS, "propDynamicNoGravity"); }
int script_prop_dynamic_gravity(Variable* a) { return MakeFalling(a, PROPS, "propDynamic"); }

int script_prop_dynamic_gravity_wait(Variable* a) {
  return OnBody(a, PROPS, "propDynamicWait", [a](CPhysicObject* b) { Falling(b, ArgInt(a, 1)); });
}

int script_prop_dynamic_push(Variable* a) { return Push(a, PROPS, "propDynamicPush"); }
int script_prop_set_force(Variable* a) { return Force(a, PROPS, "propSetForce"); }

int script_prop_set_force_push(Variable* a) {
  const char* name = "setPropForce";
  CPhysicObject* b = Body(a, PROPS, name);
  if (!b) return -1;
  const float* point = ArgVector(a, 1, name);
  const float* force = point ? ArgVector(a, 2, name) : nullptr;
  if (!force) return -1;
  Forced(b, Get(force), Get(point));
  return 0;
}

int script_prop_set_mass(Variable* a) { return SetMass(a, PROPS, "propSetMass"); }
float script_prop_get_mass(Variable* a) { return GetMass(a, PROPS, "propGetMass"); }
int script_prop_set_restitution(Variable* a) { return SetRestitution(a, PROPS, "propSetRestitution"); }

int script_prop_nocolliding(Variable* a) {
  return OnBody(a, PROPS, "propColliding", [a](CPhysicObject* b) { b->noCollide = ArgInt(a, 1) != 1 ? 1 : 0; });
}

int script_prop_fluid(Variable* a) {
  return OnBody(a, PROPS, "propFluid", [a](CPhysicObject* b) {
    b->fluid = 1;
    b->fluidForce = ArgFloat(a, 1);
    b->fluidDensity = ArgFloat(a, 2);
  });
}

int script_set_added_linkcollision(Variable* a) {
  return OnBody(a, PROPS, "setAddedLinkCollision",
                [a](CPhysicObject* b) { b->linkCollision = ArgInt(a, 1) == 1 ? 1 : 0; });
}

int script_del_prop(Variable* a) {
  CMatrix M;
  bool refused;
  if (!TakeOut(a, PROPS, "delProp", &M, &refused)) return refused ? -1 : 0;
  CObject3D* o = S()->Added[ArgInt(a, 1)];
  if (!o || o->Flags == 0) return 0;
  o->Coo = M.Translation();
  o->Rot = Degrees(M);
  o->Flags = 0;
  return 0;
}

int script_isstaticclone(Variable* a) { return IsStatic(a, CLONES, "testStaticClone"); }
int script_clone_statique(Variable* a) { return MakeStatic(a, CLONES, "cloneStatique"); }
int script_clone_dynamic(Variable* a) { return MakeDynamic(a, CLONES, "cloneDynamicNoGravity"); }
int script_clone_dynamic_gravity(Variable* a) { return MakeFalling(a, CLONES, "cloneDynamic"); }
int script_clone_dynamic_push(Variable* a) { return Push(a, CLONES, "cloneDynamicPush"); }
int script_clone_set_force(Variable* a) { return Force(a, CLONES, "cloneSetForce"); }
int script_clone_set_mass(Variable* a) { return SetMass(a, CLONES, "cloneSetMass"); }
float script_clone_get_mass(Variable* a) { return GetMass(a, CLONES, "cloneGetMass"); }
int script_clone_set_restitution(Variable* a) { return SetRestitution(a, CLONES, "cloneSetRestitution"); }
int script_del_prop_clone(Variable* a) { return DelRecord(a, CLONES, "delPropClone"); }

int script_get_prop_imp(Variable* a) {
  const char* name = "impostorGet";
  const CPhysicObject* b = Body(a, IMPOSTORS, name);
  if (!b) return -1;
  float* p = ArgVector(a, 1, name);
  float* r = p ? ArgVector(a, 2, name) : nullptr;
  if (!r) return -1;
  const CMatrix M = b->ActualMatrix();
  Put(p, M.Translation());
  Put(r, Degrees(M));
  return b->resting ? 1 : 0;
}

int script_imp_statique(Variable* a) { return MakeStatic(a, IMPOSTORS, "impostorStatique"); }

int script_imp_dynamic(Variable* a) {
  return OnBody(a, IMPOSTORS, "impostorDynamicNoGravity", [](CPhysicObject* b) { Moving(b, STATIC_METHOD_VALUE); });
}

int script_imp_dynamic_gravity(Variable* a) {
  return OnBody(a, IMPOSTORS, "impostorDynamic", [](CPhysicObject* b) {
    b->appliedForce.Init(0, b->mass * kGravity, 0);
    b->appliedPoint = b->position + CVector{0, 1, 0};
    Moving(b, STATIC_METHOD_VALUE);
  });
}

int script_imp_setvit(Variable* a) {
  const char* name = "impostorSetVelocity";
  CPhysicObject* b = Body(a, IMPOSTORS, name);
  if (!b) return -1;
  const float* v = ArgVector(a, 1, name);
  if (!v) return -1;
  b->resting = 1;
  b->velocity = Get(v);
  return 0;
}

int script_imp_getvit(Variable* a) {
  const char* name = "impostorGetVelocity";
  CPhysicObject* b = Body(a, IMPOSTORS, name);
  if (!b) return -1;
  float* v = ArgVector(a, 1, name);
  if (!v) return -1;
  b->resting = 1;
  Put(v, b->velocity);
  return 0;
}

int script_imp_getnfo(Variable* a) {
  const char* name = "impostorGetInfos";
  const CPhysicObject* b = Body(a, IMPOSTORS, name);
  if (!b) return -1;
  char text[1024];
  const CVector &p = b->position, &v = b->velocity, &w = b->angularVelocity;
  snprintf(text, sizeof text, "pos: %3.3f %3.3f %3.3f v: %3.3f %3.3f %3.3f w: %3.3f %3.3f %3.3f / %d / m: %3.3f -> %s",
           double(p.x), double(p.y), double(p.z), double(v.x), double(v.y), double(v.z), double(w.x), double(w.y),
           double(w.z), b->restCount, double(b->mass), b->resting ? "STATIC" : "MOVING");
  return ArgWriteText(a, 1, text, name) ? 0 : -1;
}

int script_del_prop_imp(Variable* a) { return DelRecord(a, IMPOSTORS, "delPropImpostor"); }

int script_prop_imp_clean(Variable*) {
  if (S()) S()->CleanImpostorsClones();
  return 0;
}
