#include "scriptapi/physics/events.h"

#include <math.h>  // Required for: fabsf()

#include <vector>

#include "foundation/runtime.h"  // Required for: STATIC_METHOD_VALUE
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "physics/physic.h"
#include "scene/qel.h"
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/bodies.h"
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/physicshooks.h"
#include "scriptapi/physics/props.h"

float SEUIL_VREL_SOUND = 3.2f;
float K_SEUIL_VREL = 1.5f;
CVector CollisionPoint{0, 0, 0};

namespace {

const float kGravity = 9.81f;
const float kNoImpact = -666.0f;
enum { BODY_EVENT = 1, PLANE_EVENT = 2, MESH_EVENT = 3 };

bool Impact(const CPhysicEvent& e) { return e.speed < -(SEUIL_VREL_SOUND * K_SEUIL_VREL); }
bool WithEnvironment(const CPhysicEvent& e) { return e.kind == PLANE_EVENT || e.kind == MESH_EVENT; }

template <class Visit>
void Walk(CPhysic* env, Visit visit) {
  for (CElement<CPhysicEvent>* e = env->events.First; e; e = e->next) visit(e->data);
}

// Environment argument 0, or null with "Parameters not initialized.".
CPhysic* Env(Variable* args, const char* name) { return ScriptEnvironmentPresent(ArgInt(args, 0), name); }

typedef CPhysicObject* (*Lookup)(int n);

// The list position of the body of argument k, or false (refused) without a body.
bool Position(CPhysic* env, Variable* args, int k, Lookup body, const char* name, int* at) {
  CPhysicObject* b = body(ArgInt(args, k));
  if (!b) {
    ScriptRefuse(name, kScriptNotInitialized);
    return false;
  }
  *at = PhysicArrayInd(env, b);
  return true;
}

int AnyImpact(Variable* args, bool bodies, const char* name) {
  CPhysic* env = Env(args, name);
  if (!env) return -1;
  int hit = 0;
  Walk(env, [&](const CPhysicEvent& e) {
    if ((bodies ? e.kind == BODY_EVENT : WithEnvironment(e)) && Impact(e)) hit = 1;
  });
  return hit;
}

// Whether the events touch body a (against the environment, or a body pair:
// a with any, or a with b when b is given).
struct Match {
  bool environment;
  int a, b;  // b -2: any other body
  bool operator()(const CPhysicEvent& e) const {
    if (environment) return WithEnvironment(e) && e.body == a;
    if (e.kind != BODY_EVENT) return false;
    if (b == -2) return e.body == a || e.other == a;
    return (e.body == a && e.other == b) || (e.body == b && e.other == a);
  }
};

// The match of arguments 1 (and 2 when pair), or false (refused).
bool Matching(Variable* args, CPhysic** env, Lookup body, bool environment, bool pair, const char* name, Match* m) {
  *env = Env(args, name);
  if (!*env) return false;
  m->environment = environment;
  m->b = -2;
  if (!Position(*env, args, 1, body, name, &m->a)) return false;
  return !pair || Position(*env, args, 2, body, name, &m->b);
}

int Test(Variable* args, Lookup body, bool environment, bool pair, const char* name) {
  CPhysic* env;
  Match m;
  if (!Matching(args, &env, body, environment, pair, name, &m)) return -1;
  if (m.a < 0 || (pair && m.b < 0)) return 0;
  int hit = 0;
  Walk(env, [&](const CPhysicEvent& e) { hit |= m(e) ? 1 : 0; });
  return hit;
}

// The mean contact point of the matching events into the vector after the numbers.
int Point(Variable* args, Lookup body, bool environment, bool pair, const char* name) {
  CPhysic* env;
  Match m;
  if (!Matching(args, &env, body, environment, pair, name, &m)) return -1;
  float* p = ArgVector(args, pair ? 3 : 2, name);
  if (!p) return -1;
  if (m.a < 0 || (pair && m.b < 0)) return 0;
  CVector sum{0, 0, 0};
  int count = 0;
  Walk(env, [&](const CPhysicEvent& e) {
    if (!m(e)) return;
    sum += e.point;
    ++count;
  });
  if (count == 0) return 0;
  sum = sum / float(count);
  p[0] = sum.x, p[1] = sum.y, p[2] = sum.z;
  return 0;
}

// Impacts: 0 of any kind, 1 bodies, 2 the environment.
float Strength(Variable* args, int kinds, const char* name) {
  CPhysic* env = Env(args, name);
  if (!env) return -1.0f;
  const int wo = ArgInt(args, 1);
  CVector sum{0, 0, 0};
  float speeds = 0;
  int count = 0;
  Walk(env, [&](const CPhysicEvent& e) {
    if (e.body != wo || !Impact(e)) return;
    if ((kinds == 1 && e.kind != BODY_EVENT) || (kinds == 2 && !WithEnvironment(e))) return;
    sum += e.point;
    speeds += fabsf(e.speed);
    ++count;
  });
  if (count == 0) return kNoImpact;
  CollisionPoint = sum / float(count);
  return speeds / float(count);
}

// The body's matrices and world inertia from its state, and for a moving mesh
// body its mesh and sphere partition placed with it.
void CalcProp(CPhysicObject* b) {
  const CMatrix R = b->ActualOrientationMatrix();
  b->orientationMatrix = R;
  b->worldMatrix = b->ActualMatrix();
  const CMatrix T = R.Transpose();
  b->worldInverseInertia = T * b->inverseInertia * R;
  b->worldInertia = T * b->inertia * R;
  if (b->type == PHYSIC_MESH && !b->resting) b->PlaceMesh();
}

// Prop argument k's list position in env (-1 absent), or false (refused).
bool Prop(CPhysic* env, Variable* args, int k, const char* name, int* at) {
  return Position(env, args, k, ScriptPropBody, name, at);
}

}  // namespace

int script_get_events_physic_env(Variable* a) { return AnyImpact(a, false, "testCollisionEnv"); }
int script_get_events_physic_obj(Variable* a) { return AnyImpact(a, true, "testCollisionObjs"); }
int script_iscollisionaddenv(Variable* a) { return Test(a, ScriptPropBody, true, false, "testCollisionPropEnv"); }
int script_iscollisionaddobjs(Variable* a) { return Test(a, ScriptPropBody, false, false, "testCollisionPropObjs"); }
int script_iscollisionaddadd(Variable* a) { return Test(a, ScriptPropBody, false, true, "testCollisionPropProp"); }
int script_iscollisioncloneenv(Variable* a) { return Test(a, ScriptCloneBody, true, false, "testCollisionCloneEnv"); }
int script_iscollisioncloneobjs(Variable* a) {
  return Test(a, ScriptCloneBody, false, false, "testCollisionCloneObjs");
}
int script_iscollisioncloneclone(Variable* a) {
  return Test(a, ScriptCloneBody, false, true, "testCollisionCloneClone");
}
int script_getcollisionaddenv(Variable* a) { return Point(a, ScriptPropBody, true, false, "getCollisionPropEnv"); }
int script_getcollisionaddadd(Variable* a) { return Point(a, ScriptPropBody, false, true, "getCollisionPropProp"); }
int script_getcollisionaddaddenv(Variable* a) {
  return Point(a, ScriptPropBody, false, false, "getCollisionPropObjs");
}
int script_getcollisioncloneenv(Variable* a) {
  return Point(a, ScriptCloneBody, true, false, "getCollisionCloneEnv");
}
int script_getcollisioncloneclone(Variable* a) {
  return Point(a, ScriptCloneBody, false, true, "getCollisionCloneClone");
}
int script_getcollisionclonecloneenv(Variable* a) {
  return Point(a, ScriptCloneBody, false, false, "getCollisionCloneObjs");
}

float script_get_events_physic_casewo(Variable* a) { return Strength(a, 2, "testCollisionEnvWo"); }
float script_get_events_physic_casewoall(Variable* a) { return Strength(a, 0, "testCollisionWo"); }
float script_get_events_physic_casewo_objs(Variable* a) { return Strength(a, 1, "testCollisionObjsWo"); }

int script_prop_colliding_prop(Variable* a) {
  const char* name = "isPropCollidingProp";
  CPhysic* env = Env(a, name);
  int i, j;
  if (!env || !Prop(env, a, 1, name, &i) || !Prop(env, a, 2, name, &j)) return -1;
  if (i < 0 || j < 0) return 0;
  CalcProp(env->objects[i]);
  CalcProp(env->objects[j]);
  return env->IsObj1CollidingObj2(i, j, 0, 0) == 1 ? 1 : 0;
}

int script_prop_colliding_objs(Variable* a) {
  const char* name = "isPropCollidingObjs";
  CPhysic* env = Env(a, name);
  int i;
  if (!env || !Prop(env, a, 1, name, &i)) return -1;
  if (i < 0) return 0;
  CalcProp(env->objects[i]);
  for (int j = 0; j < env->nObjects; ++j) {
    if (j == i || !env->objects[j]) continue;
    CalcProp(env->objects[j]);
    if (env->IsObj1CollidingObj2(i, j, 0, 0) == 1) return 1;
  }
  return 0;
}

int script_prop_colliding_env(Variable* a) {
  const char* name = "isPropCollidingEnv";
  CPhysic* env = Env(a, name);
  int i;
  if (!env || !Prop(env, a, 1, name, &i)) return -1;
  if (i < 0) return 0;
  CalcProp(env->objects[i]);
  for (int m = 0; m < env->nMeshes && m < PHYSIC_MESHES; ++m)
    if (env->meshes[m].Object && env->IsObjCollidingMesh(i, &env->meshes[m], 0, 0) == 1) return 1;
  return 0;
}

int script_prop_dynamic_gravity_objs(Variable* a) {
  const char* name = "propDynamicCollidingObjs";
  CPhysic* env = Env(a, name);
  int self;
  if (!env || !Prop(env, a, 1, name, &self)) return -1;
  if (env->events.Length <= 0 || self < 0) return 1;
  std::vector<unsigned char> marked(size_t(env->nObjects > 0 ? env->nObjects : 0), 0);
  Walk(env, [&](const CPhysicEvent& e) {
    if (e.kind != BODY_EVENT || (e.body != self && e.other != self)) return;
    for (int k : {e.body, e.other})
      if (k >= 0 && k < int(marked.size())) marked[size_t(k)] = 1;
  });
  for (int k = 0; k < int(marked.size()); ++k) {
    CPhysicObject* b = env->objects[k];
    if (!marked[size_t(k)] || k == self || !b) continue;
    b->appliedForce.Init(0, b->mass * kGravity, 0);
    b->appliedPoint = b->position;
    b->velocity.Init(0, 0, 0);
    b->angularVelocity.Init(0, 0, 0);
    b->resting = 0;
    b->restCount = STATIC_METHOD_VALUE;
  }
  return 1;
}

int script_set_events_param(Variable* a) {
  K_SEUIL_VREL = ArgFloat(a, 0);
  return 0;
}

int script_collision_enveloppe(Variable* a) {
  COEF_ENVELOPPE = ArgFloat(a, 0);
  return 0;
}

int script_test_added_part_coll(Variable* a) {
  const char* name = "isAnyParticlesCollidingMesh";
  CPhysic* env = Env(a, name);
  if (!env) return -1;
  const int mesh = ArgInt(a, 1);
  if (mesh < 0 || mesh >= env->nMeshes || mesh >= PHYSIC_MESHES) return 0;
  const CMeshImpact& hit = env->meshImpacts[mesh];
  if (!hit.hit) return 0;
  float* mini = ArgVector(a, 2, name);
  float* maxi = mini ? ArgVector(a, 3, name) : nullptr;
  if (!maxi) return -1;
  mini[0] = hit.min.x, mini[1] = hit.min.y, mini[2] = hit.min.z;
  maxi[0] = hit.max.x, maxi[1] = hit.max.y, maxi[2] = hit.max.z;
  if (hit.iterations <= 0) return 1;
  const int ratio = hit.count / hit.iterations;
  return ratio < 1 ? 1 : ratio;
}

int script_move_physic_collision(Variable* a) {
  const char* name = "movePhysicCollision";
  QEL* q = ActualScene;
  const int add = ArgInt(a, 0);
  if (!AddedIndexOk(q, add, name)) return 0;
  const float* dep = ArgVector(a, 1, name);
  if (!dep || !SCRIPT_PHYSICS_HOOKS.MoveAgainstWorld) return 0;
  CVector d{dep[0], dep[1], dep[2]};
  SCRIPT_PHYSICS_HOOKS.MoveAgainstWorld(q, add, d);
  return 0;
}
