#include "scriptapi/physics/jointtable.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "mesh/object/object3d.h"
#include "physics/physic.h"
#include "scene/qel.h"
#include "scriptapi/physics/deformables.h"
#include "scriptapi/physics/environments.h"

int ACTIVE_SKELET_JOINTS = 0;
CPhysicJoint* SKELET_JOINTS = nullptr;
int SKELET_JOINTS_ENV = -1;

namespace {

CPhysic* Env(QEL* q, int env) {
  return q && env >= 0 && env < SCRIPT_ENVIRONMENTS ? q->PhysicEnvironments[env] : nullptr;
}

int Groups(const CPhysic* e) { return std::max(0, std::min(e->nbBaseJoints, int(PHYSIC_BASE_JOINTS))); }

bool InChain(const CPhysicJoint* head, const CPhysicJoint* joint) {
  for (const CPhysicJoint* j = head; j; j = j->next)
    if (j == joint) return true;
  return false;
}

struct Link {
  CPhysicJoint* joint;
  int env;
};
std::unordered_map<const CObject3D*, Link>& Links() {
  static std::unordered_map<const CObject3D*, Link> links;
  return links;
}

// Links of env's objects into the chain at head become to (null clears them).
void Relink(int env, const CPhysicJoint* head, CPhysicJoint* to) {
  for (auto& l : Links())
    if (l.second.joint && l.second.env == env && InChain(head, l.second.joint)) l.second.joint = to;
  if (SKELET_JOINTS && SKELET_JOINTS_ENV == env && InChain(head, SKELET_JOINTS)) SKELET_JOINTS = to;
}

// Links naming the single record joint (not its chain) become to.
void RelinkOne(int env, const CPhysicJoint* joint, CPhysicJoint* to) {
  for (auto& l : Links())
    if (l.second.joint == joint && l.second.env == env) l.second.joint = to;
  if (SKELET_JOINTS == joint && SKELET_JOINTS_ENV == env) SKELET_JOINTS = to;
}

bool Owned(const CPhysicObject* b) { return b && b != &FIXED && b->immovable; }

}  // namespace

CPhysicJoint* ScriptJointLink(QEL* q, const CObject3D* o, int env) {
  auto it = Links().find(o);
  if (!o || it == Links().end() || it->second.env != env || !it->second.joint) return nullptr;
  if (ScriptJointGroupOf(q, env, it->second.joint) < 0) return nullptr;
  return it->second.joint;
}

void ScriptSetJointLink(const CObject3D* o, int env, CPhysicJoint* j) {
  if (!o) return;
  if (j)
    Links()[o] = Link{j, env};
  else
    Links().erase(o);
}

void ScriptForgetJointLink(const CObject3D* o) { Links().erase(o); }

void ScriptForgetJointLinks() {
  Links().clear();
  ACTIVE_SKELET_JOINTS = 0;
  SKELET_JOINTS = nullptr;
  SKELET_JOINTS_ENV = -1;
}

int ScriptJointGroupOf(QEL* q, int env, const CPhysicJoint* joint) {
  CPhysic* e = Env(q, env);
  if (!e || !joint) return -1;
  for (int g = 0; g < Groups(e); ++g)
    if (InChain(e->baseJoints[g], joint)) return g;
  return -1;
}

bool ScriptDeleteJointGroup(QEL* q, int env, int j) {
  CPhysic* e = Env(q, env);
  if (!e || j < 0 || j >= Groups(e)) return false;
  CPhysicJoint* head = e->baseJoints[j];
  Relink(env, head, nullptr);
  // The immovable bodies this group alone names go with it.
  std::vector<CPhysicObject*> owned;
  for (CPhysicJoint* k = head; k; k = k->next)
    if (Owned(k->obj2)) owned.push_back(k->obj2);
  std::sort(owned.begin(), owned.end());
  owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
  for (int g = 0; g < Groups(e); ++g) {
    if (g == j) continue;
    for (CPhysicJoint* k = e->baseJoints[g]; k; k = k->next)
      owned.erase(std::remove(owned.begin(), owned.end(), k->obj2), owned.end());
  }
  while (head) {
    CPhysicJoint* next = head->next;
    delete head;
    head = next;
  }
  const int n = Groups(e);
  for (int g = j; g + 1 < n; ++g) e->baseJoints[g] = e->baseJoints[g + 1];
  e->baseJoints[n - 1] = nullptr;
  e->nbBaseJoints = n - 1;
  for (CPhysicObject* b : owned) delete b;
  DeformableTable& t = ScriptDeformables(q);
  for (int d = 0; d < t.count; ++d) {
    DeformableEntry& r = t.entries[d];
    if (r.Environment != env) continue;
    if (r.FirstJoint > j) {
      --r.FirstJoint;
      --r.EndJoint;
    } else if (r.EndJoint > j) {
      --r.EndJoint;
    }
  }
  return true;
}

void ScriptJointsForgetBody(QEL* q, const CPhysicObject* body) {
  if (!q || !body) return;
  for (int env = 0; env < SCRIPT_ENVIRONMENTS; ++env) {
    CPhysic* e = q->PhysicEnvironments[env];
    if (!e) continue;
    for (int g = Groups(e) - 1; g >= 0; --g) {
      CPhysicJoint* prev = nullptr;
      CPhysicJoint* k = e->baseJoints[g];
      while (k) {
        CPhysicJoint* next = k->next;
        if (k->obj1 != body && k->obj2 != body) {
          prev = k;
          k = next;
          continue;
        }
        if (!prev && !next) break;  // the last joint: the whole group goes below
        if (prev) {
          prev->next = next;
          RelinkOne(env, k, e->baseJoints[g]);
        } else {
          e->baseJoints[g] = next;
          RelinkOne(env, k, next);
        }
        delete k;
        k = next;
      }
      CPhysicJoint* head = e->baseJoints[g];
      if (head && !head->next && (head->obj1 == body || head->obj2 == body)) ScriptDeleteJointGroup(q, env, g);
    }
  }
}

void ScriptJointsForgetEnvironment(QEL* q, int env) {
  if (!q) return;
  for (auto& l : Links())
    if (l.second.env == env) l.second.joint = nullptr;
  if (SKELET_JOINTS_ENV == env) SKELET_JOINTS = nullptr;
  DeformableTable& t = ScriptDeformables(q);
  for (int d = 0; d < t.count; ++d)
    if (t.entries[d].Environment == env) t.entries[d].FirstJoint = t.entries[d].EndJoint = 0;
}
