#include "scriptapi/physics/deformqueries.h"

#include <math.h>  // Required for: sqrtf()

#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "modelling/bones/bonetree.h"
#include "physics/physic.h"
#include "scene/qel.h"
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/deformables.h"
#include "scriptapi/physics/jointtable.h"
#include "scriptapi/physics/props.h"  // Required for: ScriptReleaseAddedCopy()
#include "scriptapi/sceneobjects.h"

namespace {

const float kSmallestNormal = 1.1754944e-38f;
const float kStill = 0.25f;

QEL* S() { return ActualScene; }
DeformableTable& Table() { return ScriptDeformables(S()); }
bool Present(int n) { return n >= 0 && n < Table().count; }

float Length(const CVector& v) {
  const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
  return l2 < kSmallestNormal ? 0.0f : sqrtf(l2);
}

int Still(int n, float t) {
  if (!Present(n)) return 0;
  const DeformableEntry& d = Table().entries[n];
  if (d.EndBody - d.FirstBody < 1) return 1;
  for (int b = d.FirstBody; b < d.EndBody; ++b) {
    const CPhysicObject* body = b >= 0 && b < SCENE_OBJECTS ? S()->AddedBodies[b] : nullptr;
    if (!body || body->resting) continue;
    if (Length(body->velocity) > t || Length(body->angularVelocity) > t) return 0;
  }
  return 1;
}

// Added object slot `to` takes slot `from` in every table that moves with the objects.
void Move(QEL* q, int to, int from) {
  q->Added[to] = q->Added[from];
  q->AddedVB[to] = q->AddedVB[from];
  q->AddedEdgesVB[to] = q->AddedEdgesVB[from];
  q->AddedEditVB[to] = q->AddedEditVB[from];
  q->AddedDiffuseVB[to] = q->AddedDiffuseVB[from];
  q->AddedBodies[to] = q->AddedBodies[from];
  q->AddedPhysicObjects[to] = q->AddedPhysicObjects[from];
  q->AddedVisible[to] = q->AddedVisible[from];
  q->AddedAnimated[to] = q->AddedAnimated[from];
  q->AddedProps[to] = q->AddedProps[from];
  q->AddedEnvironments[to] = q->AddedEnvironments[from];
  q->AddedOnlyShadows[to] = q->AddedOnlyShadows[from];
}

void Clear(QEL* q, int k) {
  q->Added[k] = nullptr;
  q->AddedVB[k] = q->AddedEdgesVB[k] = q->AddedEditVB[k] = q->AddedDiffuseVB[k] = nullptr;
  q->AddedBodies[k] = nullptr;
  q->AddedPhysicObjects[k] = nullptr;
  q->AddedVisible[k] = q->AddedAnimated[k] = q->AddedProps[k] = q->AddedOnlyShadows[k] = 0;
  q->AddedEnvironments[k] = -666;
}

// Added object f out of the scene, the objects above moving down.
void RemoveAdded(QEL* q, int f) {
  if (CPhysicObject* body = q->AddedBodies[f]) ScriptJointsForgetBody(q, body);
  if (q->Built) q->SRCleanWOAdded(f);
  q->KillAddedVB(f);
  ScriptForgetJointLink(q->Added[f]);
  ScriptReleaseObject(q, SCRIPT_ADDED_TABLE, f, q->Added[f]);
  q->Added[f] = nullptr;
  q->ReleaseAddedBody(f);
  ScriptReleaseAddedCopy(q, f);
  const int count = q->nbAdded < SCENE_OBJECTS ? q->nbAdded : SCENE_OBJECTS;
  for (int k = f; k + 1 < count; ++k) Move(q, k, k + 1);
  Clear(q, count - 1);
  q->nbAdded = count - 1;
}

}  // namespace

namespace {

bool removing = false;  // the removal's own releases reach the drop

// Removes entry c with its joints; its spheres too unless they stay as plain objects.
int Remove(int c, const char* name, bool spheres) {
  QEL* q = S();
  DeformableTable& t = Table();
  if (!q || !Present(c)) return 0;
  const DeformableEntry d = t.entries[c];
  const int b = spheres ? d.EndBody - d.FirstBody : 0;
  // Every sphere first: a removal either happens whole or not at all.
  for (int k = d.FirstBody; spheres && k < d.EndBody; ++k)
    if (k < 0 || k >= q->nbAdded || k >= SCENE_OBJECTS || !q->Added[k] || (q->Built && !q->AddedVB[k])) {
      ScriptRefuse(name, kScriptNotInitialized);
      return -1;
    }
  if (d.WorldObject >= 0 && d.WorldObject < SCENE_OBJECTS && q->WorldTrees[d.WorldObject])
    q->WorldTrees[d.WorldObject]->Mapping = DEFORMABLE_DELETED;
  // Its joints, the later ranges of its environment moving down with them.
  CPhysic* e = d.Environment >= 0 && d.Environment < SCENE_OBJECTS ? q->PhysicEnvironments[d.Environment] : nullptr;
  while (e && t.entries[c].EndJoint > t.entries[c].FirstJoint && t.entries[c].FirstJoint < e->nbBaseJoints)
    if (!ScriptDeleteJointGroup(q, d.Environment, t.entries[c].FirstJoint)) break;
  const int nWorld = q->nbWorld < SCENE_OBJECTS ? q->nbWorld : SCENE_OBJECTS;
  for (Clone& k : q->Clones) {
    if (k.CloneKind != 0 || k.Source < 0 || k.Source >= nWorld || k.PivotsMode != 1) continue;
    if (k.Deformable == c) {
      k.Deformable = -1;
    } else if (k.Deformable > c) {
      --k.Deformable;
      k.DeformablePivot = short(k.DeformablePivot - b);
    }
  }
  for (int& w : t.world) {
    if (w == c) w = -1;
    else if (w > c) --w;
  }
  for (int k = c; k + 1 < t.count; ++k) {
    t.entries[k] = t.entries[k + 1];
    t.entries[k].FirstBody -= b;
    t.entries[k].EndBody -= b;
  }
  --t.count;
  removing = true;
  for (int k = 0; k < b; ++k) RemoveAdded(q, d.FirstBody);
  removing = false;
  return 0;
}

}  // namespace

int DeformableRemove(int c, const char* name) { return Remove(c, name, true); }

void DeformableSphereReleased(const QEL* q, int n) {
  if (removing || q != S()) return;
  const DeformableTable& t = Table();
  for (int c = 0; c < t.count; ++c)
    if (n >= t.entries[c].FirstBody && n < t.entries[c].EndBody) {
      Remove(c, "", false);
      return;
    }
}

void DeformablesRemoveFrom(int base) {
  DeformableTable& t = Table();
  for (int c = t.count - 1; c >= 0; --c)
    if (t.entries[c].EndBody > base && t.entries[c].EndBody > t.entries[c].FirstBody)
      DeformableRemove(c, "restoreBaseAdded");
}

int script_nb_deformable(Variable*) { return Table().count; }

int script_initbones_deformable(Variable* args) {
  const int n = ArgInt(args, 0);
  return Present(n) ? Table().entries[n].FirstBody : -1;
}

int script_nbbones_deformable(Variable* args) {
  const int n = ArgInt(args, 0);
  return Present(n) ? Table().entries[n].EndBody - Table().entries[n].FirstBody : -1;
}

int script_static_deformable(Variable* args) { return Still(ArgInt(args, 0), kStill); }
int script_static_deformable_seuil(Variable* args) { return Still(ArgInt(args, 0), ArgFloat(args, 1) * kStill); }

int script_set_force_deformable(Variable* args) {
  const int d = ArgInt(args, 0);
  if (!Present(d)) {
    ScriptRefuseOverbounds("setDeformableForce", d, Table().count);
    return -1;
  }
  DeformablePush(Table().entries[d], CVector{ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)}, nullptr);
  return 0;
}

int script_delete_deformable(Variable* args) { return DeformableRemove(ArgInt(args, 0), "deleteDeformable"); }
