// Contact tests of spheres, free balls and cylinders against balls. A ball is a
// centre and a radius handed in by the caller (a sphere-tree node, a sphere
// body's shape); the body indices name the owners, and contacts name the second.
#include <math.h>

#include "physics/physic.h"
#include "physics/spheretests.h"

namespace {

// Appends one body contact seen from the first body: normal points from the
// second body towards the first.
void AddBodyContact(CContactList& list, const CVector& normal, const CVector& point, int other) {
  CContact* c = list.Append();
  c->depth = 0.0f;
  c->normal = normal;
  c->point = point;
  c->kind = CONTACT_BODY;
  c->other = other;
}

}  // namespace

CVector ProjectionPointSurAxe(const CVector& P, const CVector& A, const CVector& U) {
  const CVector B = A + U * 5.0f;
  const float den = U.dot(B) - U.dot(A);
  if (!(den != 0.0f)) return A;
  const float t = (U.dot(P) - U.dot(A)) / den;
  return A + (B - A) * t;
}

void ResoudAttBtC(float a, float b, float c, float* x1, float* x2, float* delta) {
  const float d = b * b - 4.0f * a * c;
  *delta = d;
  if (!(d >= 0.0f)) return;
  if (a == 0.0f) {
    if (b == 0.0f) return;
    *x1 = *x2 = -c / b;
    return;
  }
  const float s = sqrtf(d);
  *x1 = (s - b) / (2.0f * a);
  *x2 = -(s + b) / (2.0f * a);
}

bool CPhysic::BallPairValid(int b1, int b2, int slot) const {
  return b1 >= 0 && b2 >= 0 && b1 < nObjects && b2 < nObjects && slot >= 0 && slot < PHYSIC_SLOTS;
}

int CPhysic::IsSphere1CollidingSphere2(int b1, int b2, int mode, int slot) {
  if (!BallPairValid(b1, b2, slot) || !objects[b1] || !objects[b2]) return 0;
  const CPhysicObject& o1 = *objects[b1];
  const CPhysicObject& o2 = *objects[b2];
  CVector D = o2.position - o1.position;
  const float reach = o1.radius + o2.radius;
  if (!(D.dot(D) < reach * reach)) return 0;
  if (mode != 0) {
    // Coincident centres leave n at zero: the contact has no direction.
    PhysicNormalise(D);
    AddBodyContact(contacts[slot], -D, o1.position + D * o1.radius, b2);
  }
  return 1;
}

int CPhysic::IsBall1CollidingSphere2(int b1, int b2, CVector centre, float r, int mode, int slot) {
  if (!BallPairValid(b1, b2, slot) || !objects[b2]) return 0;
  const CPhysicObject& o2 = *objects[b2];
  CVector D = o2.position - centre;
  const float d = PhysicLength(D);
  if (!(d < o2.radius + r)) return 0;
  if (mode != 0) {
    PhysicNormalise(D);
    AddBodyContact(contacts[slot], -D, centre + D * r, b2);
  }
  return 1;
}

int CPhysic::IsSphere1CollidingBall2(int b1, int b2, CVector centre, float r, int mode, int slot) {
  if (!BallPairValid(b1, b2, slot) || !objects[b1]) return 0;
  const CPhysicObject& o1 = *objects[b1];
  CVector D = centre - o1.position;
  const float d = PhysicLength(D);
  if (!(d < r + o1.radius)) return 0;
  if (mode != 0) {
    PhysicNormalise(D);
    AddBodyContact(contacts[slot], -D, o1.position + D * o1.radius, b2);
  }
  return 1;
}

int CPhysic::IsBall1CollidingBall2(int b1, int b2, CVector c1, float r1, CVector c2, float r2, int mode,
                                   int slot) {
  if (!BallPairValid(b1, b2, slot)) return 0;
  CVector D = c2 - c1;
  // The reach is twice the second radius; the first does not enter the test.
  const float reach = 2.0f * r2;
  if (!(D.dot(D) < reach * reach)) return 0;
  if (mode != 0) {
    PhysicNormalise(D);
    AddBodyContact(contacts[slot], -D, c1 + D * r1, b2);
  }
  return 1;
}

int CPhysic::IsCylinder1CollidingBall2(int b1, int b2, CVector centre, float r, int mode, int slot) {
  if (!BallPairValid(b1, b2, slot) || !objects[b1]) return 0;
  const CPhysicObject& cyl = *objects[b1];
  CVector u = cyl.cylinderAxis * cyl.orientationMatrix;
  if (PhysicNormalise(u) == 0.0f) return 0;  // no axis, no solid
  const CVector& P1 = cyl.position;
  // Inside the infinite cylinder of radius R + r and the slab of half
  // thickness L/2 + r: a ball just past a rim still counts.
  const CVector Q = ProjectionPointSurAxe(centre, P1, u);
  if (!(PhysicLength(Q - centre) < cyl.radius + r)) return 0;
  if (!(fabsf(u.dot(centre - P1)) < 0.5f * cyl.length + r)) return 0;
  if (mode != 0) {
    // Towards the cylinder's centre; zero when the centres coincide.
    CVector n = P1 - centre;
    PhysicNormalise(n);
    AddBodyContact(contacts[slot], n, centre + n * r, b2);
  }
  return 1;
}

int CPhysic::IsBall1CollidingCylinder2(int b1, int b2, CVector centre, float r, int mode, int slot) {
  if (!BallPairValid(b1, b2, slot)) return 0;
  CContactList& list = contacts[slot];
  const int before = list.Count();
  const int res = IsCylinder1CollidingBall2(b2, b1, centre, r, mode, slot);
  if (mode == 0) return res;
  for (int i = before; i < list.Count(); ++i) {
    list[i].normal = -list[i].normal;
    list[i].other = b2;
  }
  return res;
}
