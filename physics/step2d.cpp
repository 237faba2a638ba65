// The 2D world's step: sub-steps of free integration and sleeping, joint groups
// solved as two dense systems (velocities, then positions), forces, springs and
// the contact passes.
#include <math.h>  // Required for: cosf(), sinf(), isfinite(), fabsf()

#include "foundation/matrix_mxn.h"     // Required for: CMatrix_MxN
#include "mesh/object/physicobject.h"  // Required for: PhysicLength(), PhysicNormalise()
#include "physics/physic2d.h"

namespace {

// The anchor (ax, ay) of a body turned by the body's angle.
inline void rotatedAnchor(const CPhysicObject2D* b, const CVector2& a, float* ox, float* oy) {
  const float c = cosf(b->angle), s = sinf(b->angle);
  *ox = c * a.x + s * a.y;
  *oy = -s * a.x + c * a.y;
}

void integrate(CPhysicObject2D* b, float h) {
  b->velocity.x += b->acceleration.x * h;
  b->velocity.y += b->acceleration.y * h;
  b->position.x += b->velocity.x * h;
  b->position.y += b->velocity.y * h;
  b->angularVelocity += b->torque * h;
  b->angle += b->angularVelocity * h / b->mass;
}

void freeze(CPhysicObject2D* b) {
  b->velocity.x = b->velocity.y = 0;
  b->angularVelocity = 0;
  b->resting = 1;
}

// The solve of one system; null when it failed (a zero or undefined pivot, or
// no room), and then the caller applies nothing.
CMatrix_MxN* solveSystem(const CMatrix_MxN& A, const CMatrix_MxN& b) {
  int fault = 0;
  CMatrix_MxN* x = A.ResolveAXB(&b, &fault);
  if (x && (fault || !x->m || x->rows != A.rows)) {
    delete x;
    return nullptr;
  }
  if (x)
    for (int i = 0; i < x->rows; i++)
      if (!isfinite(x->m[i])) {
        delete x;
        return nullptr;
      }
  return x;
}

}  // namespace

CMatrix_MxN* CPhysicJoint2D::BigJacobian() const {
  CMatrix_MxN* J = new CMatrix_MxN;
  if (!bodyA) return J;
  float oax, oay;
  rotatedAnchor(bodyA, anchorA, &oax, &oay);
  if (fixed || !bodyB) {
    J->Jacobian2D(oax, oay, 1.0f);
    return J;
  }
  float obx, oby;
  rotatedAnchor(bodyB, anchorB, &obx, &oby);
  if (!J->Init(2, 6)) return J;
  CMatrix_MxN left, right;
  if (pivot) {
    left.Jacobian2DPivot(oax, oay, 1.0f);
    right.Jacobian2DPivot(obx, oby, -1.0f);
  } else if (spring) {
    left.Jacobian2DSpring(oax, oay, 1.0f, 0.02f);
    right.Jacobian2DSpring(obx, oby, -1.0f, 0.02f);
  } else {
    left.Jacobian2D(oax, oay, 1.0f);
    right.Jacobian2D(obx, oby, -1.0f);
  }
  J->Patch(0, 0, &left);
  J->Patch(0, 3, &right);
  return J;
}

// Places each joint's constraint block and its negated transpose in A.
static void patchJacobians(CMatrix_MxN& A, const CPhysicJoint2D* const* list, const int* sa,
                           const int* sb, int k, int m) {
  for (int j = 0; j < k; j++) {
    const int r = 3 * m + 2 * j;
    CMatrix_MxN* J = list[j]->BigJacobian();
    CMatrix_MxN* T = J->TransposeSign();
    if (J->columns == 3) {
      A.Patch(r, 3 * sa[j], J);
      A.Patch(3 * sa[j], r, T);
    } else if (J->columns == 6) {
      A.Patch(r, 3 * sa[j], J, 0, 0, 2, 3);
      A.Patch(r, 3 * sb[j], J, 0, 3, 2, 3);
      A.Patch(3 * sa[j], r, T, 0, 0, 3, 2);
      A.Patch(3 * sb[j], r, T, 3, 0, 3, 2);
    }
    delete J;
    delete T;
  }
}

void CPhysic2D::solveGroup(int group, float h) {
  // System members: every joint-marked dynamic body that can move.
  CPhysicObject2D* members[PHYSIC2D_BODIES];
  int m = 0;
  for (int i = 0; i < dynamicCount; i++) {
    CPhysicObject2D* b = dynamics[i];
    if (!b) continue;
    if (b->inJoint && b->movable()) {
      b->systemIndex = m;
      members[m++] = b;
    } else {
      b->systemIndex = -1;
    }
  }
  // Joints whose bodies are all members; the others (a static or unmovable body)
  // are left out of the system.
  auto memberIndex = [&](const CPhysicObject2D* b) -> int {
    if (!b || b->kind != PHYSIC2D_DYNAMIC) return -1;
    const int slot = ~b->identifier;
    if (slot < 0 || slot >= dynamicCount || dynamics[slot] != b) return -1;
    return b->systemIndex;
  };
  const CPhysicJoint2D* list[PHYSIC2D_GROUP_JOINTS];
  int sa[PHYSIC2D_GROUP_JOINTS], sb[PHYSIC2D_GROUP_JOINTS];
  int k = 0;
  const int count = jointCount[group] < PHYSIC2D_GROUP_JOINTS ? jointCount[group]
                                                              : PHYSIC2D_GROUP_JOINTS;
  for (int j = 0; j < count; j++) {
    const CPhysicJoint2D& jt = joints[group][j];
    const int a = memberIndex(jt.bodyA);
    if (a < 0) continue;
    const bool one = jt.fixed || !jt.bodyB;
    const int b = one ? -1 : memberIndex(jt.bodyB);
    if (!one && b < 0) continue;
    list[k] = &jt, sa[k] = a, sb[k] = b;
    k++;
  }
  if (m == 0 || k == 0) return;
  const int N = 3 * m + 2 * k;
  CMatrix_MxN A, b;
  if (!A.Init(N, N) || !b.Init(N, 1)) return;

  // Velocities.
  for (int s = 0; s < m; s++) {
    const CPhysicObject2D* o = members[s];
    A.m[(3 * s) * N + 3 * s] = o->mass / o->momentum;
    A.m[(3 * s + 1) * N + 3 * s + 1] = o->mass;
    A.m[(3 * s + 2) * N + 3 * s + 2] = o->mass;
  }
  patchJacobians(A, list, sa, sb, k, m);
  for (int s = 0; s < m; s++) {
    const CPhysicObject2D* o = members[s];
    b.m[3 * s] = o->torque * h;
    b.m[3 * s + 1] = o->acceleration.x * h;
    b.m[3 * s + 2] = o->acceleration.y * h;
  }
  if (CMatrix_MxN* x = solveSystem(A, b)) {
    // A result that would leave a body's state non-finite counts as failed.
    bool finite = true;
    for (int s = 0; s < m && finite; s++) {
      const CPhysicObject2D* o = members[s];
      finite = isfinite(o->position.x + o->velocity.x * h) &&
               isfinite(o->position.y + o->velocity.y * h) &&
               isfinite(o->angle + o->angularVelocity * h) &&
               isfinite(o->angularVelocity + o->mass * x->m[3 * s]) &&
               isfinite(o->velocity.x + o->mass * x->m[3 * s + 1]) &&
               isfinite(o->velocity.y + o->mass * x->m[3 * s + 2]);
    }
    for (int s = 0; s < m && finite; s++) {
      CPhysicObject2D* o = members[s];
      o->position.x += o->velocity.x * h;
      o->position.y += o->velocity.y * h;
      o->angle += o->angularVelocity * h;
      o->angularVelocity += o->mass * x->m[3 * s];
      o->velocity.x += o->mass * x->m[3 * s + 1];
      o->velocity.y += o->mass * x->m[3 * s + 2];
    }
    delete x;
  }

  // Positions.
  A.Zero();
  b.Zero();
  for (int s = 0; s < m; s++) {
    A.m[(3 * s) * N + 3 * s] = 1.0f / members[s]->momentum;
    A.m[(3 * s + 1) * N + 3 * s + 1] = 1.0f;
    A.m[(3 * s + 2) * N + 3 * s + 2] = 1.0f;
  }
  patchJacobians(A, list, sa, sb, k, m);
  for (int j = 0; j < k; j++) {
    const CPhysicJoint2D& jt = *list[j];
    const CPhysicObject2D* pa = jt.bodyA;
    float oax, oay;
    rotatedAnchor(pa, jt.anchorA, &oax, &oay);
    float ex, ey;
    if (sb[j] < 0) {
      ex = jt.fixedPoint.x - (pa->position.x + oax);
      ey = jt.fixedPoint.y - (pa->position.y + oay);
    } else {
      const CPhysicObject2D* pb = jt.bodyB;
      float obx, oby;
      rotatedAnchor(pb, jt.anchorB, &obx, &oby);
      ex = (pb->position.x + obx) - (pa->position.x + oax);
      ey = (pb->position.y + oby) - (pa->position.y + oay);
      if (jt.spring) {
        const float f = jt.stiffness * 0.049999997f / (float)subStepCount;
        ex *= f, ey *= f;
      }
    }
    b.m[3 * m + 2 * j] = ex;
    b.m[3 * m + 2 * j + 1] = ey;
  }
  if (CMatrix_MxN* x = solveSystem(A, b)) {
    bool finite = true;
    for (int s = 0; s < m && finite; s++) {
      const CPhysicObject2D* o = members[s];
      finite = isfinite(o->angle + x->m[3 * s]) && isfinite(o->position.x + x->m[3 * s + 1]) &&
               isfinite(o->position.y + x->m[3 * s + 2]);
    }
    for (int s = 0; s < m && finite; s++) {
      CPhysicObject2D* o = members[s];
      o->angle += x->m[3 * s];
      o->position.x += x->m[3 * s + 1];
      o->position.y += x->m[3 * s + 2];
    }
    delete x;
  }

  // Bend limits (pi/1800 per unit of limit); a fixed joint has no second body to bend against.
  for (int j = 0; j < k; j++) {
    const CPhysicJoint2D& jt = *list[j];
    if (!(jt.limit > 0) || sb[j] < 0) continue;
    float oax, oay, obx, oby;
    rotatedAnchor(jt.bodyA, jt.anchorA, &oax, &oay);
    rotatedAnchor(jt.bodyB, jt.anchorB, &obx, &oby);
    const float la = PhysicLength(CVector{oax, oay, 0}), lb = PhysicLength(CVector{obx, oby, 0});
    const float den = la * lb;
    if (!(den > 0)) continue;
    const float q = -(oax * obx + oay * oby) / den;
    if (q < cosf(jt.limit * 0.0017453294f)) {
      jt.bodyA->angularVelocity *= 0.5f;
      jt.bodyB->angularVelocity *= 0.5f;
    }
  }
}

void CPhysic2D::process(float dt) {
  for (int i = 0; i < dynamicCount; i++)
    if (dynamics[i]) dynamics[i]->hitStatic = dynamics[i]->hitDynamic = 0;
  if (subStepCount < 1) return;
  if (!(dt > 0) || !isfinite(dt)) return;
  const float h = dt / (float)subStepCount;
  const float inv = 1.0f / dt;
  if (!(h > 0) || !isfinite(inv)) return;
  for (int step = 0; step < subStepCount; step++) {
    calculate();

    // Free bodies: integrated, or frozen once slow and out of wake sub-steps.
    for (int i = 0; i < dynamicCount; i++) {
      CPhysicObject2D* b = dynamics[i];
      if (!b) continue;
      const bool touching = b->contactFlag != 0;  // in the last sub-step's response
      b->contactFlag = 0;
      b->previousAngle = b->angle;
      b->previousPosition = b->position;
      if (b->inJoint || !b->movable()) continue;
      // The speed of the body's rim: its velocity and its turn rate times its radius.
      const float w = b->angularVelocity;
      const float speed =
          PhysicLength(CVector{b->velocity.x, b->velocity.y, 0}) + b->radius * fabsf(w / b->mass);
      // A force or spring of the last sub-step still to act keeps the body awake.
      const bool pushed = b->acceleration.x != 0 || b->acceleration.y != -gravity;
      // Touching others and slower than ten times the rest levels for half a
      // second, it sleeps as if under them: a pile creeping that slowly has
      // come to rest (a body alone keeps its slow drift).
      const bool slow = touching && speed <= PHYSIC2D_SLEEP_FACTOR * linearRest &&
                        fabsf(w) <= PHYSIC2D_SLEEP_FACTOR * angularRest;
      b->slowTime = slow ? b->slowTime + h : 0;
      const bool still = b->slowTime >= PHYSIC2D_SLEEP_TIME;
      if ((!still && (speed > linearRest || fabsf(w) > angularRest)) || (pushed && !b->resting)) {
        if (b->resting) freeze(b);
        else integrate(b, h);
      } else if (b->wakeCounter > 0) {
        integrate(b, h);
        b->wakeCounter--;
      } else {
        freeze(b);
      }
    }

    for (int g = 0; g < groupsInUse && g < PHYSIC2D_GROUPS; g++)
      if (jointCount[g] >= 1) solveGroup(g, h);

    // Forces of the next sub-step: the script's force as an impulse, and gravity.
    for (int i = 0; i < dynamicCount; i++) {
      CPhysicObject2D* b = dynamics[i];
      if (!b) continue;
      b->torque = 0;
      b->acceleration.x = b->force.x * inv;
      b->acceleration.y = b->force.y * inv - gravity;
      b->displacement.x = b->position.x - b->previousPosition.x;
      b->displacement.y = b->position.y - b->previousPosition.y;
      b->force.x = b->force.y = 0;
    }

    // Springs pull their bodies' positions back to the rest length; coincident
    // bodies have no direction and get no force, nor does a force past the floats.
    for (int g = 0; g < groupsInUse && g < PHYSIC2D_GROUPS; g++)
      for (int j = 0; j < jointCount[g] && j < PHYSIC2D_GROUP_JOINTS; j++) {
        CPhysicJoint2D& jt = joints[g][j];
        if (!jt.spring || !jt.bodyA || !jt.bodyB) continue;
        CPhysicObject2D* a = jt.bodyA;
        CPhysicObject2D* b = jt.bodyB;
        CVector n{a->position.x - b->position.x, a->position.y - b->position.y, 0};
        const float L = PhysicNormalise(n);
        jt.stretch = L - jt.restLength;
        const float f = jt.stretch * jt.stiffness;
        if (!(L > 0) || !isfinite(f)) continue;
        a->acceleration.x -= f * n.x;
        a->acceleration.y -= f * n.y;
        b->acceleration.x += f * n.x;
        b->acceleration.y += f * n.y;
      }

    respond(h);
    clip();
    pushOut();
  }
}
