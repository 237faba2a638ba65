// The environment: its tables, adders, settings and the engine's globals.
#include "physics/physic.h"

#include <unistd.h>  // Required for: sysconf

#include <cmath>

#include "mesh/object/object3d.h"

float KD = 2.0f;
float KDa = 4.0f;
float CONSTANT_STATIC_VELOCITY_SQUARE = 0.0f;
float CONSTANT_STATIC_TORQUE_SQUARE = 0.0f;
float COEF_ENVELOPPE = 0.0f;
CVector DYNAMIC_WIND_FORCE = {0, 0, 0};
unsigned char PHYSIC_FULL_PROCESSING = 0;
CPhysicObject FIXED;

namespace {

struct InstallAtStart {
  InstallAtStart() { PhysicsInstallHooks(); }
} install_at_start;

// The world body of fixed joints never moves; set once here, as every group
// of every environment reads it.
struct FixedImmovable {
  FixedImmovable() { FIXED.immovable = 1; }
} fixed_immovable;

}  // namespace

void SetPhysicWindForce(CVector wind) { DYNAMIC_WIND_FORCE = wind; }

int getNumThreads() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

CPhysic::CPhysic() {
  for (CMeshImpact& m : meshImpacts) m = CMeshImpact{{0, 0, 0}, {0, 0, 0}, 0, 1, 0};
  for (int i = 0; i < PHYSIC_BODIES; ++i) velocities[i].Init(0, 0, 0);
  LoadContext();
}

CPhysic::~CPhysic() {
  StopPool();
  ParticlesFree();
}

void CPhysic::LoadContext() {
  ctx.enveloppe = COEF_ENVELOPPE;
  ctx.smallf = SMALLF;
  ctx.smallf2 = SMALLF2;
  ctx.smallf3 = SMALLF3;
  ctx.staticVelocitySquare = CONSTANT_STATIC_VELOCITY * CONSTANT_STATIC_VELOCITY;
  ctx.staticTorqueSquare = CONSTANT_STATIC_TORQUE * CONSTANT_STATIC_TORQUE;
  ctx.kd = KD;
  ctx.kda = KDa;
}

void CPhysic::Init() {
  for (int i = 0; i < nObjects; ++i) {
    CPhysicObject* b = objects[i];
    if (!b) continue;
    b->Reset();
    b->InertiaTensor();
  }
}

void CPhysic::Reset() {
  topLimit = -100000;
  for (int m = 0; m < nMeshes; ++m) {
    meshes[m].Tree.clean();
    meshes[m].Tree.Free();
  }
  nMeshes = 0;
  nObjects = 0;
  nPlanes = 0;
  ReleaseJointGroups();
}

void CPhysic::Free() {
  StopPool();
  Reset();
  ParticlesFree();
}

int CPhysic::ResetObjsArray() {
  const int joints = nbBaseJoints;
  nObjects = 0;
  ReleaseJointGroups();
  return joints;
}

int CPhysic::NewObject(CPhysicObject* body, bool jointed) {
  if (!body || nObjects < 0 || nObjects >= PHYSIC_BODIES) return -1;
  const int n = nObjects;
  objects[n] = body;
  body->index = n;
  body->jointed = jointed ? 1 : 0;
  body->support = nullptr;
  nObjects = n + 1;
  float best = 0;
  for (int i = 0; i < n; ++i) {
    CPhysicObject* other = objects[i];
    if (!other || other->jointed) continue;
    if (IsObj1CollidingObj2(n, i, 0, 0) && other->radius > best) {
      best = other->radius;
      body->support = other;
    }
  }
  topLimit = std::fmax(topLimit, body->position.y + 10);
  return n;
}

int CPhysic::NewObject(CPhysicObject* body) { return NewObject(body, false); }
int CPhysic::addTemporary(CPhysicObject* body) { return NewObject(body, false); }
int CPhysic::addTemporary(CPhysicObject* body, bool jointed) { return NewObject(body, jointed); }

int CPhysic::IndexProp(CPhysicObject* body) const {
  for (int i = 0; i < nObjects; ++i)
    if (objects[i] == body) return i;
  return -1;
}

int CPhysic::numTemporary(CPhysicObject* body) const { return IndexProp(body); }
int CPhysic::isTemporary(CPhysicObject* body) const { return IndexProp(body) >= 0 ? 1 : 0; }

void CPhysic::delTemporary(CPhysicObject* body) {
  const int k = IndexProp(body);
  if (k < 0) return;
  const int last = nObjects - 1;
  objects[k] = objects[last];
  objects[last] = nullptr;
  if (objects[k]) objects[k]->index = k;
  nObjects = last;
  for (int i = 0; i < nObjects; ++i)
    if (objects[i] && objects[i]->support == body) objects[i]->support = nullptr;
}

CCollisionMesh* CPhysic::AddMesh(CObject3D* obj, float response, float friction, int depth) {
  if (!obj || nMeshes < 0 || nMeshes >= PHYSIC_MESHES) return nullptr;
  const int n = nMeshes;
  obj->Calculate();
  CCollisionMesh& mesh = meshes[n];
  mesh.Init(obj, response, friction, depth);
  for (int f = 0; f < obj->nFaces; ++f) obj->Faces[f].tag = n * PHYSIC_MESH_TAG;
  obj->Moved = 0;
  for (int v = 0; v < obj->nVertices; ++v) topLimit = std::fmax(topLimit, obj->Vertices[v].Calc.y + 10);
  mesh.OldCoo = mesh.Coo = obj->Coo;
  mesh.OldRot = mesh.Rot = obj->Rot;
  nMeshes = n + 1;
  return &mesh;
}

bool CPhysic::AddPlan(float a, float b, float c, float d, float response, float friction) {
  if (nPlanes < 0 || nPlanes >= PHYSIC_PLANES) return false;
  if (!(a * a + b * b + c * c >= 1.1754944e-38f)) return false;
  planeResponse[nPlanes] = response;
  planeFriction[nPlanes] = friction;
  planes[nPlanes].Init(a, b, c, d);
  planes[nPlanes].Normalise();
  ++nPlanes;
  return true;
}

bool CPhysic::AddPlanWater(float a, float b, float c, float d, float strength, float friction) {
  return AddPlan(a, b, c, d, -strength, friction);
}
