#include "scriptapi/physics/links.h"

#include <limits.h>

#include "foundation/matrix.h"
#include "foundation/runtime.h"  // Required for: PHYSIC_ITERATIONS, CONSTANT_STATIC_VELOCITY, CONSTANT_STATIC_TORQUE
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "physics/physic.h"
#include "scene/qel.h"
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/deformables.h"  // Required for: LINK_RELAX
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/jointtable.h"

namespace {

const float kLimit = 0.19634955f;  // pi / 16

QEL* S() { return ActualScene; }

CPhysicJoint* Head(QEL* q, int env, CPhysicJoint* j) {
  const int g = ScriptJointGroupOf(q, env, j);
  return g >= 0 ? q->PhysicEnvironments[env]->baseJoints[g] : nullptr;
}

CMatrix Placement(const CObject3D* o) {
  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot);
  M.Translation(o->Coo);
  return M;
}

CVector Vec(const float* v) { return CVector{v[0], v[1], v[2]}; }

// The objects, environment and point of a link built-in, or the refusal's result.
struct Link {
  QEL* q;
  CPhysic* e;
  int env;
  CVector p;
};

bool Start(Variable* args, int objects, const char* name, Link* l, int* result) {
  QEL* q = S();
  *result = 0;
  for (int k = 1; k <= objects; ++k)
    if (!AddedIndexOk(q, ArgInt(args, k), name)) return false;
  *result = -1;
  l->q = q;
  l->env = ArgInt(args, 0);
  l->e = ScriptEnvironmentPresent(l->env, name);
  if (!l->e) return false;
  for (int k = 1; k <= objects; ++k)
    if (!q->Added[ArgInt(args, k)] || !q->AddedBodies[ArgInt(args, k)]) {
      ScriptRefuse(name, kScriptNotInitialized);
      return false;
    }
  const float* p = ArgVector(args, objects + 1, name);
  if (!p) return false;
  l->p = Vec(p);
  return true;
}

CMatrix Frame(QEL* q, int n, bool prop) { return prop ? q->AddedBodies[n]->ActualMatrix() : Placement(q->Added[n]); }

int Joint(Variable* args, bool prop, const char* name) {
  Link l;
  int result;
  if (!Start(args, 2, name, &l, &result)) return result;
  const int a = ArgInt(args, 1), b = ArgInt(args, 2);
  const CVector pa = l.p * Frame(l.q, a, prop).Inverse4x4();
  const CVector pb = l.p * Frame(l.q, b, prop).Inverse4x4();
  CPhysicObject* A = l.q->AddedBodies[a];
  CPhysicObject* B = l.q->AddedBodies[b];
  CObject3D* ob = l.q->Added[b];
  CPhysicJoint* chain = ScriptLinkChain(l.q, l.env, ob, false);
  CPhysicJoint* j = chain ? chain->AddJoint(A, B, pa, pb) : nullptr;
  if (!j) j = l.e->AddBaseJoint(A, B, pa, pb);
  ScriptLinkMade(l.env, ob, false, chain, j);
  if (ArgInt(args, 4) == 1)
    if (CPhysicJoint* head = Head(l.q, l.env, ScriptJointLink(l.q, ob, l.env))) head->limitAngle = kLimit;
  return l.e->nbBaseJoints - 1;
}

int Fixed(Variable* args, bool prop, const char* name) {
  Link l;
  int result;
  if (!Start(args, 1, name, &l, &result)) return result;
  const int n = ArgInt(args, 1);
  const CVector pn = l.p * Frame(l.q, n, prop).Inverse4x4();
  CPhysicObject* body = l.q->AddedBodies[n];
  CObject3D* o = l.q->Added[n];
  CPhysicJoint* chain = ScriptLinkChain(l.q, l.env, o, false);
  CPhysicJoint* j = chain ? chain->Fixe(l.p, body, pn) : nullptr;
  if (!j) j = l.e->AddBaseJointFixed(l.p, body, pn);
  ScriptLinkMade(l.env, o, false, chain, j);
  return l.e->nbBaseJoints - 1;
}

}  // namespace

CPhysicJoint* ScriptLinkChain(QEL* q, int env, const CObject3D* o, bool window) {
  if (window) return SKELET_JOINTS_ENV == env ? Head(q, env, SKELET_JOINTS) : nullptr;
  return Head(q, env, ScriptJointLink(q, o, env));
}

void ScriptLinkMade(int env, const CObject3D* o, bool window, CPhysicJoint* chain, CPhysicJoint* j) {
  // A joint that heads a new group: none was there, or that group was full.
  if (!j || (chain && j->next == nullptr && chain->Last() == j)) return;
  if (window) {
    SKELET_JOINTS = j;
    SKELET_JOINTS_ENV = env;
  } else {
    ScriptSetJointLink(o, env, j);
  }
}

int script_iterations(Variable* args) {
  const int n = ArgInt(args, 0);
  PHYSIC_ITERATIONS = n == INT_MAX ? INT_MAX : n + 1;
  return 0;
}

int script_velocity_min(Variable* args) {
  CONSTANT_STATIC_VELOCITY = ArgFloat(args, 0);
  CONSTANT_STATIC_TORQUE = ArgFloat(args, 1);
  return 0;
}

int script_set_links(Variable* args) { return Joint(args, false, "setLinkJoint"); }
int script_set_links_prop(Variable* args) { return Joint(args, true, "setLinkJointProp"); }
int script_set_fixed(Variable* args) { return Fixed(args, false, "setLinkFixed"); }
int script_set_fixed_prop(Variable* args) { return Fixed(args, true, "setLinkFixedProp"); }

int script_delete_joint(Variable* args) {
  const char* name = "deleteLinkJoint";
  const int env = ArgInt(args, 0), j = ArgInt(args, 1);
  CPhysic* e = ScriptEnvironmentPresent(env, name);
  if (!e) return -1;
  if (j < 0 || j >= e->nbBaseJoints) {
    ScriptRefuseOverbounds(name, j, e->nbBaseJoints);
    return -1;
  }
  ScriptDeleteJointGroup(S(), env, j);
  return 0;
}

int script_start_skelet(Variable*) {
  ACTIVE_SKELET_JOINTS = 1;
  SKELET_JOINTS = nullptr;
  SKELET_JOINTS_ENV = -1;
  return 0;
}

int script_end_skelet(Variable*) {
  ACTIVE_SKELET_JOINTS = 0;
  CPhysicJoint* head = ScriptJointGroupOf(S(), SKELET_JOINTS_ENV, SKELET_JOINTS) >= 0 ? SKELET_JOINTS : nullptr;
  for (CPhysicJoint* j = head; j; j = j->next) {
    j->skeleton = 1;
    if (LINK_RELAX) j->relax = 1;
  }
  SKELET_JOINTS = nullptr;
  SKELET_JOINTS_ENV = -1;
  return 0;
}
