#include "scriptapi/physics/environments.h"

#include <stdio.h>  // Required for: snprintf()

#include "foundation/runtime.h"  // Required for: ENV_RESPONSE, PHYSIC_ITERATIONS and their like
#include "mesh/booleans/orthobsp.h"  // Required for: DIM_ORTHOBSP, BUILD_ORHOBSP_2D
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "physics/physic.h"
#include "script/registryvars.h"  // Required for: NITER_ENVPHYSIC
#include "scriptapi/builtin.h"
#include "scriptapi/physics/jointtable.h"  // Required for: ScriptJointsForgetEnvironment()
#include "scriptapi/physics/stepping.h"
#include "scriptapi/script_anim.h"  // Required for: PhysicGEN

unsigned char PHYSIC_APPROXIMATION = 0;
unsigned char EnabledScaledTime = 0;
int SCALE_TIME_MUL = 2;
int PHYSIC_LOD = 0;

namespace {

const float kGravity = 9.81f;
const float kNoLevel = 10000000.0f;
enum { ADDED_FOLLOWER = 666 };

QEL* S() { return ActualScene; }

// Empties and deletes environment n; its mesh object and the other slots stay.
void Destroy(QEL* q, int n) {
  ScriptJointsForgetEnvironment(q, n);
  CPhysic*& env = q->PhysicEnvironments[n];
  if (!env) return;
  env->Reset();
  env->Free();
  delete env;
  env = nullptr;
}

// Builds environment n (absent by now) around mesh, or without a mesh when it
// is null; a new mesh object replaces and releases the slot's old one.
void Build(QEL* q, int n, CObject3D* mesh, float response, float friction) {
  ScriptJointsForgetEnvironment(q, n);
  q->PhysicFollowed[n] = -1;
  q->PhysicAccumulator[n] = 0;
  q->PhysicFollowTime[n] = 0;
  CPhysic* env = new CPhysic;
  env->Reset();
  if (mesh) {
    // No environment holds the old object: only environment n took it, and it is gone.
    if (q->WorldPhysicEnv[n] != mesh) DeleteObject(q->WorldPhysicEnv[n]);
    q->WorldPhysicEnv[n] = mesh;
    env->AddMesh(mesh, response, friction, NITER_ENVPHYSIC);
  }
  env->SetIterations(PHYSIC_ITERATIONS > SCRIPT_PHYSIC_ITERATIONS_MAX ? SCRIPT_PHYSIC_ITERATIONS_MAX
                                                                      : PHYSIC_ITERATIONS);
  env->SetGravity(kGravity);
  env->SetApproximateTimeCollision(PHYSIC_APPROXIMATION != 0);
  env->setNormalStabilization();
  if (EnabledScaledTime)
    env->enableScaleTime();
  else
    env->disableScaleTime();
  env->setScaleTimeMul(float(SCALE_TIME_MUL));
  env->enableEvents();
  env->setStaticDeterminationMethod(STATIC_METHOD_VALUE);
  env->lod = PHYSIC_LOD;
  env->Init();
  q->PhysicEnvironments[n] = env;
}

// The fixed geometry as one object with its normals and face spheres; null
// when the generator holds nothing.
CObject3D* FixedGeometry() {
  if (HeldFaces(PhysicGEN) == 0 || HeldVertices(PhysicGEN) == 0) return nullptr;
  CObject3D* o = PhysicGEN.pResObjet();
  if (!o) return nullptr;
  o->CalculateNormals(-1);
  o->CalculateSphereFaceOnCoef1();
  return o;
}

// Environment n's mesh object, or null with "Parameters not initialized."
// (no environment, or one made without a mesh).
CObject3D* EnvironmentMesh(int n, const char* name) {
  if (!ScriptEnvironmentPresent(n, name)) return nullptr;
  CObject3D* mesh = S()->WorldPhysicEnv[n];
  if (!mesh) ScriptRefuse(name, kScriptNotInitialized);
  return mesh;
}

int Placed(Variable* args, bool rotation, const char* name) {
  CObject3D* mesh = EnvironmentMesh(ArgInt(args, 0), name);
  if (!mesh) return -1;
  (rotation ? mesh->Rot : mesh->Coo).Init(ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3));
  mesh->Status = 1;
  return 0;
}

// The follow built-ins: the object's position (rotation) set, and its collision
// copy placed with it, moved, and followed.
int Follow(Variable* args, bool added, bool rotation, const char* name) {
  const int n = ArgInt(args, 0), k = ArgInt(args, 1);
  if (!EnvironmentMesh(n, name)) return -1;
  QEL* q = S();
  CObject3D* o = added ? ScriptAddedObject(k, name) : ScriptWorldObject(k, name);
  if (!o) return 0;
  (rotation ? o->Rot : o->Coo).Init(ArgFloat(args, 2), ArgFloat(args, 3), ArgFloat(args, 4));
  CObject3D* copy = added ? q->AddedPhysicObjects[k] : q->WorldPhysicObjects[k];
  if (!copy) {
    ScriptRefuse(name, kScriptNotInitialized);
    return -1;
  }
  copy->Coo = o->Coo;
  copy->Rot = o->Rot;
  copy->Status = 1;
  q->PhysicFollowed[n] = added ? int(ADDED_FOLLOWER) : k;
  return 0;
}

// Added object n's collision copy, or null (an index outside the table refused).
CObject3D* AddedCopy(int n, const char* name) {
  if (!AddedIndexOk(S(), n, name)) return nullptr;
  return S()->AddedPhysicObjects[n];
}

// Whether slot n of the acting scene may be built or freed: a number of the
// slots, and not the environment whose step runs the calling callback (its
// engine is under the running loop), which is refused.
bool Replaceable(int n, const char* name) {
  if (!ScriptEnvironmentNumber(n, name) || !S()) return false;
  if (!ScriptEnvironmentStepping(n)) return true;
  ScriptRefuse(name, kScriptNotInitialized);
  return false;
}

}  // namespace

bool ScriptEnvironmentNumber(int n, const char* name) {
  if (n >= 0 && n < SCRIPT_ENVIRONMENTS) return true;
  ScriptRefuseOverbounds(name, n, SCRIPT_ENVIRONMENTS);
  return false;
}

CPhysic* ScriptEnvironment(int n, const char* name) {
  if (!ScriptEnvironmentNumber(n, name) || !S()) return nullptr;
  return S()->PhysicEnvironments[n];
}

CPhysic* ScriptEnvironmentPresent(int n, const char* name) {
  if (!ScriptEnvironmentNumber(n, name)) return nullptr;
  CPhysic* env = S() ? S()->PhysicEnvironments[n] : nullptr;
  if (!env) ScriptRefuse(name, kScriptNotInitialized);
  return env;
}

int script_create_env_physic(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!Replaceable(n, "createEnvPhysic")) return -1;
  Destroy(S(), n);
  CObject3D* mesh = FixedGeometry();
  if (!mesh) return -1;
  mesh->Moved = 1;
  Build(S(), n, mesh, ENV_RESPONSE, ENV_FRICTION);
  return 0;
}

int script_create_env_physic_void(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!Replaceable(n, "createEnvPhysicVoid")) return -1;
  Destroy(S(), n);
  Build(S(), n, nullptr, 0, 0);
  return 0;
}

int script_create_env_physic2(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!Replaceable(n, "createEnvPhysicParams")) return -1;
  if (HeldFaces(PhysicGEN) == 0 || HeldVertices(PhysicGEN) == 0) return -1;
  if (S()->PhysicEnvironments[n]) return 0;
  CObject3D* mesh = FixedGeometry();
  if (!mesh) return -1;
  Build(S(), n, mesh, ArgFloat(args, 1), ArgFloat(args, 2));
  return 0;
}

int script_create_env_physic3(Variable* args) {
  const int n = ArgInt(args, 0), k = ArgInt(args, 1);
  if (!Replaceable(n, "createEnvPhysicWOParams")) return -1;
  QEL* q = S();
  if (k < 0 || k >= q->nbWorld || k >= SCENE_OBJECTS || !q->World[k]) return -1;
  if (q->PhysicEnvironments[n]) return 0;
  CObject3D* mesh = q->World[k]->Duplicate2();
  if (!mesh) return -1;
  mesh->CalculateSphereFaceOnCoef1();
  Build(q, n, mesh, ArgFloat(args, 2), ArgFloat(args, 3));
  return 0;
}

int script_delete_env_physic(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ScriptEnvironmentPresent(n, "deleteEnvPhysic") || !Replaceable(n, "deleteEnvPhysic")) return -1;
  Destroy(S(), n);
  DeleteObject(S()->WorldPhysicEnv[n]);
  S()->WorldPhysicEnv[n] = nullptr;
  return 0;
}

int script_set_env_physic_gravity(Variable* args) {
  if (CPhysic* env = ScriptEnvironment(ArgInt(args, 0), "setEnvGravity")) env->SetGravity(ArgFloat(args, 1));
  return 0;
}

int script_set_env_params(Variable* args) {
  ENV_RESPONSE = ArgFloat(args, 0);
  ENV_FRICTION = ArgFloat(args, 1);
  return 0;
}

int script_set_obj_params(Variable* args) {
  OBJ_RESPONSE = ArgFloat(args, 0);
  OBJ_FRICTION = ArgFloat(args, 1);
  return 0;
}

int script_set_scale_time(Variable* args) {
  EnabledScaledTime = ArgInt(args, 0) == 1;
  return 0;
}

int script_set_scale_time_params(Variable* args) {
  SCALE_TIME_MUL = ArgInt(args, 0);
  return 0;
}

int script_set_approximation(Variable* args) {
  PHYSIC_APPROXIMATION = ArgInt(args, 0) != 0;
  return 0;
}

int script_singlethread_physic(Variable* args) {
  PhysicMultithreadToggle = ArgInt(args, 0) != 1;
  return 0;
}

int script_fullprocessing_physic(Variable* args) {
  PHYSIC_FULL_PROCESSING = ArgInt(args, 0) == 1;
  return 0;
}

int script_set_static_method(Variable* args) {
  STATIC_METHOD_VALUE = ArgInt(args, 0);
  return 0;
}

int script_env_physic_2d(Variable* args) {
  BUILD_ORHOBSP_2D = ArgInt(args, 0) != 0;
  return 0;
}

int script_env_physic_dim(Variable* args) {
  DIM_ORTHOBSP = ArgFloat(args, 0);
  return 0;
}

int script_env_params_fluid(Variable* args) {
  CPhysic* env = ScriptEnvironmentPresent(ArgInt(args, 0), "setEnvParamsFluid");
  if (!env) return -1;
  env->fluidDrag = ArgFloat(args, 1);
  env->fluidDensity = ArgFloat(args, 2);
  env->fluidRange = ArgFloat(args, 3);
  return 0;
}

int script_add_plane(Variable* args) {
  if (CPhysic* env = ScriptEnvironment(ArgInt(args, 0), "addPlane"))
    env->AddPlan(ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3), ArgFloat(args, 4), ENV_RESPONSE,
                 ENV_FRICTION);
  return 0;
}

int script_add_plane_water(Variable* args) {
  if (CPhysic* env = ScriptEnvironment(ArgInt(args, 0), "addPlaneWater"))
    env->AddPlanWater(ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3), ArgFloat(args, 4), ArgFloat(args, 5),
                      ENV_FRICTION);
  return 0;
}

int script_set_env_transformation_wo(Variable* args) {
  const char* name = "setEnvTransformationWO";
  const int n = ArgInt(args, 0), k = ArgInt(args, 1);
  CObject3D* mesh = EnvironmentMesh(n, name);
  if (!mesh) return -1;
  const CObject3D* o = ScriptWorldObject(k, name);
  if (!o) return 0;
  mesh->Coo = o->Coo;
  mesh->Rot = o->Rot;
  mesh->Status = 1;
  S()->PhysicFollowed[n] = k;
  return 0;
}

int script_set_env_position(Variable* args) { return Placed(args, false, "setEnvPosition"); }
int script_set_env_rotation(Variable* args) { return Placed(args, true, "setEnvRotation"); }
int script_set_env_position_void(Variable* args) { return Follow(args, false, false, "setEnvWOPosition"); }
int script_set_env_rotation_void(Variable* args) { return Follow(args, false, true, "setEnvWORotation"); }
int script_set_env_position_void2(Variable* args) { return Follow(args, true, false, "setEnvAddPosition"); }
int script_set_env_rotation_void2(Variable* args) { return Follow(args, true, true, "setEnvAddRotation"); }

int script_set_env_keys(Variable* args) {
  if (CObject3D* copy = AddedCopy(ArgInt(args, 0), "setKeysAddedEnvPhysic")) {
    copy->Key1 = ArgInt(args, 1);
    copy->Key2 = ArgInt(args, 2);
    copy->KeyRatio = ArgFloat(args, 3);
  }
  return 0;
}

int script_set_env_added_posrot(Variable* args) {
  const char* name = "setPositionRotationAddedEnvPhysic";
  const float* pos = ArgVector(args, 1, name);
  const float* rot = pos ? ArgVector(args, 2, name) : nullptr;
  if (!rot) return -1;
  if (CObject3D* copy = AddedCopy(ArgInt(args, 0), name)) {
    copy->Coo.Init(pos[0], pos[1], pos[2]);
    copy->Rot.Init(rot[0], rot[1], rot[2]);
  }
  return 0;
}

float script_down_env_physic(Variable* args) {
  const CPhysic* env = ScriptEnvironment(ArgInt(args, 0), "ydownEnvPhysic");
  return env ? env->topLimit : kNoLevel;
}

int script_get_env_nfo(Variable* args) {
  const char* name = "getEnvInfos";
  const CPhysic* env = ScriptEnvironmentPresent(ArgInt(args, 0), name);
  if (!env) return -1;
  char text[128];
  snprintf(text, sizeof text, "%d props in %d env of g(%3.3f)", env->nObjects, env->nMeshes, double(env->gravity));
  return ArgWriteText(args, 1, text, name) ? 0 : -1;
}
