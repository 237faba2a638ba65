// Construction and release of the physics body embedded in mesh objects.
#include "mesh/object/physicobject.h"

#include <stdlib.h>  // Required for: free()

#include <cmath>

#include <vector>

#include "mesh/collision/spherepartition.h"
#include "mesh/object/object3d.h"

void CSphereTree::Free() {
  count = 0;
  free(nodes);
  nodes = nullptr;
}

CPhysicObject::CPhysicObject() : CPhysicObjectFields{} {
  orientation.Id();
  endOrientation.Id();
  previousOrientation.Id();
  CMatrix* const matrices[] = {&inertia,     &inverseInertia, &worldInverseInertia, &worldInertia,
                               &localMatrix, &worldMatrix,    &orientationMatrix};
  for (CMatrix* m : matrices) m->Id();
  axisX.Init(1, 0, 0);
  axisY.Init(0, 1, 0);
  axisZ.Init(0, 0, 1);
  cylinderAxis.Init(0, 0, 1);
  collidesStatic = 1;
  friction = 0.3f;
}

CPhysicObject::~CPhysicObject() { Release(); }

void CPOB::InitCube(float sx, float sy, float sz) {
  axis[0].Init(1, 0, 0);
  axis[1].Init(0, 1, 0);
  axis[2].Init(0, 0, 1);
  centre.Init(0, 0, 0);
  const float h[3] = {sx / 2, sy / 2, sz / 2};
  for (int k = 0; k < 3; ++k) {
    extentMax[k] = h[k];
    extentMin[k] = -h[k];
  }
  first = second = nullptr;
  kind = 2;
}

void CPhysicObject::FreePob(CPOB* node) {
  // Each entry is a node and how many of its links (extra, first, second) have
  // been taken; a node goes once all three are released.
  struct Entry {
    CPOB* node;
    int next;
  };
  std::vector<Entry> stack;
  if (node) stack.push_back({node, 0});
  while (!stack.empty()) {
    Entry& e = stack.back();
    if (e.next == 3) {
      delete e.node;
      stack.pop_back();
      continue;
    }
    CPOB* const links[3] = {e.node->extra, e.node->first, e.node->second};
    CPOB* child = links[e.next++];
    if (child) stack.push_back({child, 0});
  }
}

void CPhysicObject::Free() {
  if (sphereTree) {
    sphereTree->Free();
    delete sphereTree;
    sphereTree = nullptr;
  }
  FreePob(pob);
  pob = nullptr;
}

void CPhysicObject::Release() {
  Free();
  delete partition;
  partition = nullptr;
}

CMatrix CPhysicObject::ActualOrientationMatrix() const {
  CMatrix r;
  r.Id();
  r.OrientationQuaternion(orientation);
  return r;
}

CMatrix CPhysicObject::ActualMatrix() const {
  CMatrix m = ActualOrientationMatrix();
  m.Translation(position);
  return m;
}

void CPhysicObject::Take(CPhysicObject& other) {
  if (&other == this) return;
  Release();
  static_cast<CPhysicObjectFields&>(*this) = other;
  other.pob = nullptr;
  other.sphereTree = nullptr;
  other.partition = nullptr;
}

void CPhysicObject::InitCube_x(float half, CVector axis) {
  PhysicNormalise(axis);
  axisX = axis;
  sizeX = half;
}

void CPhysicObject::InitCube_y(float half, CVector axis) {
  PhysicNormalise(axis);
  axisY = axis;
  sizeY = half;
}

void CPhysicObject::InitCube_z(float half, CVector axis) {
  PhysicNormalise(axis);
  axisZ = axis;
  sizeZ = half;
}

void CPhysicObject::InitCylinder(float r, float len, CVector axis) {
  PhysicNormalise(axis);
  cylinderAxis = axis;
  length = len;
  radius = r;
}

namespace {

void SelectSolid(CPhysicObject& b, short kind) {
  b.type = kind;
  b.localMatrix.Id();
  b.fullMesh = 0;
  b.mesh = nullptr;
}

void SelectMesh(CPhysicObject& b, unsigned char full, unsigned char ball) {
  b.type = PHYSIC_MESH;
  b.localMatrix.Id();
  b.fullMesh = full;
  b.meshBall = ball;
}

}  // namespace

void CPhysicObject::IsACube() { SelectSolid(*this, PHYSIC_CUBE); }
void CPhysicObject::IsASphere() { SelectSolid(*this, PHYSIC_SPHERE); }
void CPhysicObject::IsAPob() { SelectSolid(*this, PHYSIC_POB); }

void CPhysicObject::IsACylinder() {
  type = PHYSIC_CYLINDER;
  mesh = nullptr;
  fullMesh = 0;
}

void CPhysicObject::IsASphereTree() {
  if (sphereTree) {
    sphereTree->Free();
  } else {
    sphereTree = new CSphereTree{0, nullptr, 0};
  }
  type = PHYSIC_SPHERE_TREE;
  fullMesh = 0;
  mesh = nullptr;
}

void CPhysicObject::IsAMesh() { SelectMesh(*this, 0, 0); }
void CPhysicObject::IsAMeshBall() { SelectMesh(*this, 0, 1); }
void CPhysicObject::IsAFullMesh() { SelectMesh(*this, 1, 0); }

void CPhysicObject::SetMass(float m) {
  mass = m;
  inverseMass = (m > 0 && std::isfinite(m) && std::isfinite(1.0f / m)) ? 1.0f / m : 0.0f;
}

void CPhysicObject::SetEulerOrientation(float ax, float ay, float az) {
  const float k = -0.0174532942f;
  CQuaternion qx, qy, qz;
  qx.AxisAngle(CVector{1, 0, 0}, ax * k);
  qy.AxisAngle(CVector{0, 1, 0}, ay * k);
  qz.AxisAngle(CVector{0, 0, 1}, az * k);
  CQuaternion id;
  id.Id();
  orientation = HamiltonProduct(HamiltonProduct(HamiltonProduct(id, qz), qy), qx);
}

void CPhysicObject::Reset() {
  angularVelocity.Init(0, 0, 0);
  force.Init(0, 0, 0);
  velocity.Init(0, 0, 0);
  torque.Init(0, 0, 0);
  rotationAxis.Init(0, 0, 0);
  endOrientation = orientation;
  previousOrientation = orientation;
}

void CPhysicObject::InertiaTensor() {
  const float m = mass;
  float d[3];
  bool set = true;
  const auto box = [&](float hx, float hy, float hz) {
    const float a = 2 * hx, b = 2 * hy, c = 2 * hz;
    const float twelfth = 0.083333336f;
    d[0] = m * (b * b + c * c) * twelfth;
    d[1] = m * (a * a + c * c) * twelfth;
    d[2] = m * (a * a + b * b) * twelfth;
  };
  const auto ball = [&] { d[0] = d[1] = d[2] = 0.4f * m * radius * radius; };
  switch (type) {
    case PHYSIC_CUBE:
      box(sizeX, sizeY, sizeZ);
      break;
    case PHYSIC_SPHERE:
      ball();
      break;
    case PHYSIC_CYLINDER:
      d[0] = d[1] = 0.25f * m * (length * length * 0.33333334f + radius * radius);
      d[2] = 0.5f * m * radius * radius;
      break;
    case PHYSIC_MESH:
      if (meshBall) {
        ball();
        break;
      }
      [[fallthrough]];
    case PHYSIC_POB:
    case PHYSIC_SPHERE_TREE:
      // Without a volume tree the body is taken as its bounding ball.
      if (pob)
        box(pob->extentMax[0], pob->extentMax[1], pob->extentMax[2]);
      else
        ball();
      break;
    default:
      set = false;
  }
  if (set) {
    inertia.Id();
    inertia.m[0] = d[0];
    inertia.m[5] = d[1];
    inertia.m[10] = d[2];
  }
  inverseInertia.Id();
  for (int k = 0; k < 3; ++k) {
    const float v = inertia.m[5 * k];
    const float r = 1.0f / v;
    inverseInertia.m[5 * k] = (v != 0 && std::isfinite(r)) ? r : 0.0f;
  }
}

void CPhysicObject::PlaceMesh() {
  CObject3D* o = mesh;
  if (!o) return;
  o->Calculate(&worldMatrix, &orientationMatrix);
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    if (face.v0 < 0 || face.v1 < 0 || face.v2 < 0 || face.v0 >= o->nVertices || face.v1 >= o->nVertices ||
        face.v2 >= o->nVertices)
      continue;
    const CVector c = (o->Vertices[face.v0].Calc + o->Vertices[face.v1].Calc + o->Vertices[face.v2].Calc) * 0.33333334f;
    face.mp0.x = c.x, face.mp0.y = c.y, face.mp1.x = c.z;
  }
  if (partition)
    for (CSpherePartitionCell& cell : partition->Cells) cell.CenterCalc = cell.Center * worldMatrix;
}
