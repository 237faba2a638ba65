#include "scriptapi/physics/stepping.h"

#include <math.h>  // Required for: isfinite()

#include "foundation/vector.h"     // Required for: SMALLF3
#include "mesh/object/object3d.h"
#include "physics/physic.h"
#include "physics/steps.h"  // Required for: SKIPFRAMECAUSEPROCESSING
#include "scene/anim.h"     // Required for: Anim
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/environments.h"

void ScriptPhysicsStep(CPhysic* env, float dt) {
  env->SetTimeInterval(dt);
  env->CalculateScene();
}
void (*SCRIPT_PHYSICS_STEP)(CPhysic* env, float dt) = ScriptPhysicsStep;

namespace {

const float kStep = 0.035f;
const float kSlowDownAbove = 4.0f;
const float kSlowDownLeft = 2.4f;
const float kSlowDownFactor = 0.014583332f;  // kStep / kSlowDownLeft
const float kSkipOneAbove = 8.0f, kSkipTwoAbove = 12.0f;
const float kFollowSpeed = 0.001f;
enum { ADDED_FOLLOWER = 666, PLACED_BY_MATRIX = 512 };

// The scene each environment number is being stepped in (null: none).
const QEL* stepping[SCRIPT_ENVIRONMENTS];

QEL* S() { return ActualScene; }

// Start and end poses of the meshes that move between them in this call.
struct Poses {
  bool moving[PHYSIC_MESHES];
  CVector startCoo[PHYSIC_MESHES], startRot[PHYSIC_MESHES], endCoo[PHYSIC_MESHES], endRot[PHYSIC_MESHES];
};

float Distance(const CVector& a, const CVector& b) { return (a - b).Norme(); }

// Which meshes are still, moving between poses, or refreshed every step.
void Survey(CPhysic* env, int followed, Poses* p) {
  for (int i = 0; i < env->nMeshes && i < PHYSIC_MESHES; ++i) {
    p->moving[i] = false;
    CCollisionMesh& m = env->meshes[i];
    CObject3D* o = m.Object;
    if (!o) continue;
    if (o->nKeys > 0) {
      m.Fixed = 0;
      o->Moved = 1;
    } else if (followed < 0) {
      m.Fixed = 1;
      o->Moved = 0;
    } else if (o->Status != 0) {
      m.Fixed = 0;
      p->moving[i] = true;
      p->startCoo[i] = m.Coo, p->startRot[i] = m.Rot;
      p->endCoo[i] = o->Coo, p->endRot[i] = o->Rot;
      if (Distance(m.Coo, o->Coo) > SMALLF3 || Distance(m.Rot, o->Rot) > SMALLF3) o->Moved = 1;
    }
  }
}

// The key-frame record of the scene: the editor's own for the editor's scene.
anim_class* Record(QEL* q) { return q == &Scene ? &Anim : q->anim; }

// World object w placed between its keys at the follow time, driven by
// physics, and the environment's mesh object placed with it.
void FollowStep(QEL* q, int n, int w) {
  if (w < 0 || w >= q->nbWorld || w >= SCENE_OBJECTS || !q->World[w] || !q->WorldAnimated[w]) return;
  anim_class* a = Record(q);
  if (!a || a->nbFrames <= 0 || w >= ANIM_SLOTS || !a->positionKeys[w] || !a->rotationKeys[w]) return;
  const int keys = a->nbFrames;
  const float T = q->PhysicFollowTime[n];
  if (!isfinite(T)) return;
  const int i0 = int(T) % keys, i1 = (i0 + 1) % keys;
  const float u = T - truncf(T);
  const CVector* P = a->positionKeys[w];
  const CVector* R = a->rotationKeys[w];
  CObject3D* o = q->World[w];
  o->EnvPhysic = 1;
  o->Coo = P[i0] + (P[i1] - P[i0]) * u;
  o->Rot = R[i0] + (R[i1] - R[i0]) * u;
  if (CObject3D* mesh = q->WorldPhysicEnv[n]) mesh->Coo = o->Coo, mesh->Rot = o->Rot;
}

// The follow time advanced by the record's play speed, wrapped at its key count.
void AdvanceFollowTime(QEL* q, int n) {
  const anim_class* a = Record(q);
  if (!a) return;
  float& T = q->PhysicFollowTime[n];
  T += float(a->speed) * kFollowSpeed;
  if (a->nbFrames > 0 && T > float(a->nbFrames)) T -= float(a->nbFrames);
}

// Every prop of environment n gets its body's matrices.
void WriteBack(QEL* q, int n) {
  const int count = q->nbAdded < SCENE_OBJECTS ? q->nbAdded : SCENE_OBJECTS;
  for (int j = 0; j < count; ++j) {
    if (q->AddedEnvironments[j] != n) continue;
    CObject3D* o = q->Added[j];
    const CPhysicObject* body = q->AddedBodies[j];
    if (!o || !body) continue;
    o->Flags = PLACED_BY_MATRIX;
    o->M = body->ActualMatrix();
    o->MR = body->ActualOrientationMatrix();
  }
  q->PhysicMatricesWritten = 1;
}

// Steps environment n of q for what its accumulator owes.
void Steps(QEL* q, int n, CPhysic* env, const Poses& poses) {
  float& acc = q->PhysicAccumulator[n];
  const float A = acc;
  float step;
  if (!PHYSIC_FULL_PROCESSING && A > kSlowDownAbove) {
    if (A > kSkipOneAbove) SKIPFRAMECAUSEPROCESSING = 1;
    if (A > kSkipTwoAbove) SKIPFRAMECAUSEPROCESSING = 2;
    acc = kSlowDownLeft;
    step = A * kSlowDownFactor;
  } else if (A > 1) {
    step = kStep;
  } else {
    return;
  }
  const float finv = 1.0f / truncf(A);
  float t = 1;
  int steps = 0;
  do {
    const int followed = q->PhysicFollowed[n];
    if (env->nMeshes > 0 && followed >= 0) {
      const float f = t * finv;
      for (int i = 0; i < env->nMeshes && i < PHYSIC_MESHES; ++i) {
        CObject3D* o = env->meshes[i].Object;
        if (!poses.moving[i] || !o) continue;
        o->Coo = poses.startCoo[i] * (1 - f) + poses.endCoo[i] * f;
        o->Rot = poses.startRot[i] * (1 - f) + poses.endRot[i] * f;
      }
    }
    t += 1;
    if (followed >= 0 && followed != ADDED_FOLLOWER) FollowStep(q, n, followed);
    stepping[n] = q;
    SCRIPT_PHYSICS_STEP(env, step);
    if (Fonction* callback = q->PhysicCallback[n]) callback->floatExecute(nullptr, nullptr);
    stepping[n] = nullptr;
    if (q->PhysicFollowed[n] >= 0) AdvanceFollowTime(q, n);
    acc -= 1;
    ++steps;
  } while (acc > 1 && steps < SCRIPT_PHYSIC_STEPS_MAX);
  if (acc > 1) acc = 1;  // the steps beyond the bound are dropped
}

}  // namespace

bool ScriptEnvironmentStepping(int n) { return n >= 0 && n < SCRIPT_ENVIRONMENTS && S() && stepping[n] == S(); }

int script_calculate_env_physic(Variable* args) {
  const int n = ArgInt(args, 0);
  const float dt = ArgFloat(args, 1);
  CPhysic* env = ScriptEnvironment(n, "calculateEnvPhysic");
  QEL* q = S();
  if (!env || ScriptEnvironmentStepping(n) || !isfinite(dt)) return 0;
  const float owed = q->PhysicAccumulator[n] + dt;
  if (!isfinite(owed)) return 0;
  q->PhysicAccumulator[n] = owed;
  Poses poses;
  Survey(env, q->PhysicFollowed[n], &poses);
  Steps(q, n, env, poses);
  WriteBack(q, n);
  return 0;
}

int script_calculate_env_physic_setfn(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ScriptEnvironmentNumber(n, "setCollisionFunctionEnvPhysic") || !S()) return 0;
  S()->PhysicCallback[n] = ScriptFunctionByName(ArgText(args, 1));
  return 0;
}

int script_calculate_env_physic_unsetfn(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ScriptEnvironmentNumber(n, "unsetCollisionFunctionEnvPhysic") || !S()) return 0;
  S()->PhysicCallback[n] = nullptr;
  return 0;
}
