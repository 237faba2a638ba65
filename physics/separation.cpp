// Pushing two overlapping bodies apart by a share of their overlap, and the
// checks of whether a body moves farther in one step than its shape is large.
#include <math.h>

#include <vector>

#include "physics/physic.h"
#include "physics/vectorops.h"

namespace {

// N made to point along dn, unit (zero stays zero).
void SepTurn(CVector& N, const CVector& dn) { N = PhysicUnit(N * dn.dot(N)); }

// A cube's half-axis vectors in world space.
void SepCubeAxes(const CPhysicObject& b, CVector A[3]) {
  const CMatrix R = b.ActualOrientationMatrix();
  A[0] = PhysicTurn(b.axisX, R) * b.sizeX;
  A[1] = PhysicTurn(b.axisY, R) * b.sizeY;
  A[2] = PhysicTurn(b.axisZ, R) * b.sizeZ;
}

// The smallest overlap of two cubes on their six face axes, capped by |d|;
// false when one axis separates them.
bool SepCubeCube(const CPhysicObject& c1, const CPhysicObject& c2, const CVector& d, float& m) {
  CVector A[3], B[3];
  SepCubeAxes(c1, A);
  SepCubeAxes(c2, B);
  const CVector axes[6] = {A[0], A[1], A[2], B[0], B[1], B[2]};
  m = PhysicLength(d);
  for (const CVector& a : axes) {
    const CVector L = PhysicUnit(a);
    float o = -fabsf(d.dot(L));
    for (int k = 0; k < 3; ++k) o += fabsf(A[k].dot(L)) + fabsf(B[k].dot(L));
    if (!(o >= 0.0f)) return false;
    if (o < m) m = o;
  }
  return true;
}

// The same for a cube and a sphere of radius r, on the cube's three axes.
bool SepCubeSphere(const CPhysicObject& cube, float r, const CVector& d, float& m) {
  CVector A[3];
  SepCubeAxes(cube, A);
  m = PhysicLength(d);
  for (const CVector& a : A) {
    const CVector L = PhysicUnit(a);
    const float o = fabsf(A[0].dot(L)) + fabsf(A[1].dot(L)) + fabsf(A[2].dot(L)) + r - fabsf(d.dot(L));
    if (!(o >= 0.0f)) return false;
    if (o < m) m = o;
  }
  return true;
}

}  // namespace

void CPhysic::ApproximateTimeCollision(int b1, int b2) {
  if (b1 < 0 || b2 < 0 || b1 >= nObjects || b2 >= nObjects || !objects[b1] || !objects[b2]) return;
  CPhysicObject& o1 = *objects[b1];
  CPhysicObject& o2 = *objects[b2];
  float& depth = overlapDepth[0];
  CVector& axis = overlapAxis[0];
  depth = 0.0f;
  const CVector d = o1.position - o2.position;
  const CVector dn = PhysicUnit(d);
  const float tol = fminf(0.00333f * o1.radius, 0.00333f * o2.radius);
  const float r1 = o1.radius, r2 = o2.radius;
  const int k1 = o1.type, k2 = o2.type;
  const auto is = [&](int a, int b) { return k1 == a && k2 == b; };
  // Body 2 goes back along a, body 1 forward along b; resting bodies may stay.
  const auto apart = [&](float k, const CVector& a, const CVector& b, bool keepResting) {
    if (!(keepResting && o2.resting)) o2.position -= a * k;
    if (!(keepResting && o1.resting)) o1.position += b * k;
  };
  // The stored overlap less the tolerance, when it exceeds it.
  const auto deep = [&]() {
    if (!(depth > tol)) return false;
    depth -= tol;
    return true;
  };

  float m = 0;
  if (is(PHYSIC_SPHERE, PHYSIC_SPHERE)) {
    const float len = PhysicLength(d);
    if (len < 0.99f * (r1 + r2)) apart((r1 + r2 - len) / 256.0f, dn, dn, false);
  } else if (is(PHYSIC_CYLINDER, PHYSIC_CYLINDER)) {
    const float len = PhysicLength(d);
    if (IsCylinder1CollidingCylinder2(b1, b2, 0, 0) && len < r1 + r2) apart((r1 + r2 - len) / 64.0f, dn, dn, false);
  } else if (is(PHYSIC_CYLINDER, PHYSIC_POB) || is(PHYSIC_POB, PHYSIC_CYLINDER)) {
    if (IsPob1CollidingPob2(b1, b2, o1.pob, o2.pob, 0, 0, 0) && deep()) {
      SepTurn(overlapAxis1, dn);
      SepTurn(overlapAxis2, dn);
      apart(depth / 64.0f, overlapAxis1, overlapAxis2, false);
    }
  } else if (is(PHYSIC_CUBE, PHYSIC_CUBE)) {
    if (SepCubeCube(o1, o2, d, m)) apart(m / 64.0f, dn, dn, false);
  } else if (is(PHYSIC_CUBE, PHYSIC_SPHERE)) {
    if (SepCubeSphere(o1, r2, d, m)) apart(m / 128.0f, dn, dn, false);
  } else if (is(PHYSIC_SPHERE, PHYSIC_CUBE)) {
    if (SepCubeSphere(o2, r1, d, m)) apart(m / 128.0f, dn, dn, false);
  }

  depth = 0.0f;
  axis = CVector{0, 0, 0};
  overlapAxis1 = overlapAxis2 = CVector{0, 0, 0};

  if (is(PHYSIC_POB, PHYSIC_SPHERE)) {
    if (IsPob1CollidingSphere2(b1, b2, o1.pob, 0, 0) && deep()) {
      SepTurn(axis, dn);
      apart(depth / 256.0f, dn, axis, false);
    }
  } else if (is(PHYSIC_SPHERE, PHYSIC_POB)) {
    if (IsSphere1CollidingPob2(b1, b2, o2.pob, 0, 0) && deep()) {
      SepTurn(axis, dn);
      apart(depth / 256.0f, axis, dn, false);
    }
  } else if (is(PHYSIC_POB, PHYSIC_CUBE)) {
    if (IsPob1CollidingCube2(b1, b2, o1.pob, 0, 0) && deep()) apart(depth / 64.0f, dn, dn, false);
  } else if (is(PHYSIC_CUBE, PHYSIC_POB)) {
    if (IsCube1CollidingPob2(b1, b2, o2.pob, 0, 0) && deep()) apart(depth / 64.0f, dn, dn, false);
  } else if (is(PHYSIC_MESH, PHYSIC_MESH)) {
    // The face test leaves no depth: this row does not move the bodies.
    if (IsObject1CollidingObject2(b1, b2, 0, 0) && deep()) {
      SepTurn(axis, dn);
      apart(depth / 16.0f, axis, axis, true);
    }
  } else if (is(PHYSIC_POB, PHYSIC_POB) || is(PHYSIC_MESH, PHYSIC_POB) || is(PHYSIC_POB, PHYSIC_MESH)) {
    if (IsPob1CollidingPob2(b1, b2, o1.pob, o2.pob, 0, 0, 0) && deep()) {
      SepTurn(overlapAxis1, dn);
      SepTurn(overlapAxis2, dn);
      apart(depth / 64.0f, overlapAxis1, overlapAxis2, true);
    }
  }
}

// --- step-displacement checks ---

bool CPhysic::IsObjVelocityTooHigh(int body, float dt, CVector v, CVector) {
  if (body < 0 || body >= nObjects || !objects[body]) return false;
  return PhysicLength(v * dt) > objects[body]->radius;
}

bool CPhysic::IsBallVelocityTooHigh(CVector, float radius, float dt, CVector v, CVector) {
  return PhysicLength(v * dt) > radius;
}

bool CPhysic::IsPOBClosingVelocityTooHigh(int, CPOB* node, float dt, CVector v, CVector) {
  if (!node) return false;
  const float D = PhysicLength(v * dt);
  return D > node->extentMax[0] || D > node->extentMax[1] || D > node->extentMax[2];
}

bool CPhysic::IsPOBVelocityTooHigh(int body, CPOB* node, float dt, CVector v, CVector w) {
  // Leaves and chain boxes are checked; tree nodes and multi heads only lead
  // on (a multi head to the chain behind it).
  std::vector<CPOB*> pending;
  while (node || !pending.empty()) {
    if (!node) {
      node = pending.back();
      pending.pop_back();
      continue;
    }
    switch (node->kind) {
      case 2:
        if (IsPOBClosingVelocityTooHigh(body, node, dt, v, w)) return true;
        node = nullptr;
        break;
      case 3:
        if (IsPOBClosingVelocityTooHigh(body, node, dt, v, w)) return true;
        node = node->first;
        break;
      case 4:
        node = node->first;
        break;
      default:
        pending.push_back(node->second);
        node = node->first;
        break;
    }
  }
  return false;
}

bool CPhysic::IsSphereTreeVelocityTooHigh(int body, int sphere, float dt, CVector v, CVector) {
  if (body < 0 || body >= nObjects || !objects[body]) return false;
  const CSphereTree* t = objects[body]->sphereTree;
  if (!t || !t->nodes || sphere < 0 || sphere >= t->count) return false;
  const float D = PhysicLength(v * dt);
  // A child comes before its parent, so the walk ends.
  std::vector<int> pending(1, sphere);
  while (!pending.empty()) {
    const int i = pending.back();
    pending.pop_back();
    const CSphereNode& n = t->nodes[i];
    if (n.level < 2) {
      if (D > n.radius) return true;
      continue;
    }
    for (int a = 2; a >= 0; --a)
      if (n.children[a] >= 0 && n.children[a] < i) pending.push_back(n.children[a]);
  }
  return false;
}
