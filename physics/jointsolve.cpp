// The joint phase of the step: each group's velocity solve (or free move),
// its positional solve, and the spring forces, with the groups spread over
// the worker pool when their heads allow it and they share no body.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/matrix_mxn.h"
#include "physics/physic.h"
#include "physics/vectorops.h"
#include "physics/pool.h"

namespace {

// The angular velocity less its damped part along the rotation axis.
CVector JointDamped(const CPhysicObject& b) {
  const CVector& w = b.angularVelocity;
  const CVector& n = b.rotationAxis;
  return w - n * (b.jointDamping * n.dot(w));
}

// Mass blocks of every slot: the identity for bodies that do not move, the
// world inertia (transposed into the rows) and the mass for free ones; with
// rhs, the momenta plus the impulses of the forces over dt.
void JointMassBlocks(const CPhysicJoint& H, const bool* free, CMatrix_MxN& A, CMatrix_MxN* rhs, float dt) {
  const int N = A.columns;
  for (int k = 0; k < H.nSlots; ++k) {
    const int o = 6 * k;
    if (!free[k]) {
      for (int i = 0; i < 6; ++i) A.m[(o + i) * N + o + i] = 1.0f;
      if (rhs)
        for (int i = 0; i < 6; ++i) rhs->m[o + i] = 0;
      continue;
    }
    const CPhysicObject& b = *H.bodies[k];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) A.m[(o + i) * N + o + j] = b.worldInertia.m[4 * j + i];
    for (int i = 3; i < 6; ++i) A.m[(o + i) * N + o + i] = b.mass;
    if (rhs) {
      const CVector L = PhysicTurn(JointDamped(b), b.worldInertia) + b.torque * dt;
      const CVector p = b.velocity * b.mass + b.force * dt;
      const float v[6] = {L.x, L.y, L.z, p.x, p.y, p.z};
      for (int i = 0; i < 6; ++i) rhs->m[o + i] = v[i];
    }
  }
}

// For each constraint row, the first columns of the (at most two) body slots
// its joint's blocks lie in, lower first, -1 for none: every other column left
// of the mass blocks' end is zero in that row.
void JointRowSlots(const CPhysicJoint& H, std::vector<int>& spans) {
  spans.assign(2 * static_cast<size_t>(std::max(0, H.nRows)), -1);
  if (!H.rowStart || !H.rowCount) return;
  int k = 0;
  for (const CPhysicJoint* j = &H; j && k < H.rowJoints; j = j->next, ++k) {
    int a = j->slot1 >= 0 && j->slot1 < H.nSlots ? 6 * j->slot1 : -1;
    int b = j->slot2 >= 0 && j->slot2 < H.nSlots ? 6 * j->slot2 : -1;
    if (a == b) b = -1;
    if (a < 0 || (b >= 0 && b < a)) std::swap(a, b);
    for (int i = 0; i < H.rowCount[k]; ++i) {
      const int r = H.rowStart[k] + i;
      if (r < 0 || r >= H.nRows) continue;
      spans[2 * r] = a;
      spans[2 * r + 1] = b;
    }
  }
}

// A constraint row that acts on no moving body (a joint between bodies that
// do not move, a lever row of zero length) asks nothing: 1 on its diagonal
// keeps it from counting as a singular system.
void JointIdleRows(CMatrix_MxN& A, int first, const std::vector<int>& spans) {
  const int N = A.columns;
  for (int r = first; r < A.rows; ++r) {
    const float* row = A.m + static_cast<size_t>(r) * N;
    const size_t q = 2 * static_cast<size_t>(r - first);
    bool idle = true;
    for (int s = 0; idle && s < 2 && q + s < spans.size(); ++s) {
      const int c0 = spans[q + s];
      for (int c = c0; idle && c0 >= 0 && c < c0 + 6 && c < first; ++c) idle = row[c] == 0;
    }
    if (idle) A.m[static_cast<size_t>(r) * N + r] = 1.0f;
  }
}

// x of A x = rhs, or null when the solve met a zero or undefined pivot or
// gave a value that is not finite. A is eliminated in place (left overwritten).
CMatrix_MxN* JointSolve(CMatrix_MxN& A, const CMatrix_MxN& rhs) {
  int fault = 0;
  const int n = A.rows;
  CMatrix_MxN* x = A.ResolveAXBInPlace(&rhs, &fault);
  if (!x) return nullptr;
  bool good = fault == 0 && x->m && x->rows == n;
  for (int i = 0; good && i < x->rows; ++i) good = std::isfinite(x->m[i]);
  if (good) return x;
  delete x;
  return nullptr;
}

// Kinetic energy (times two) of the free bodies for the slot velocities x, or
// for the momenta in rhs when momenta is set.
double JointEnergy(const CPhysicJoint& H, const bool* free, const CMatrix_MxN& v, bool momenta) {
  double e = 0;
  for (int k = 0; k < H.nSlots; ++k) {
    if (!free[k]) continue;
    const CPhysicObject& b = *H.bodies[k];
    const float* m = v.m + 6 * k;
    const CVector w = {m[0], m[1], m[2]}, l = {m[3], m[4], m[5]};
    if (momenta)
      e += static_cast<double>(w.dot(PhysicTurn(w, b.worldInverseInertia))) + static_cast<double>(l.dot(l)) / b.mass;
    else
      e += static_cast<double>(w.dot(PhysicTurn(w, b.worldInertia))) + static_cast<double>(l.dot(l)) * b.mass;
  }
  return e;
}

// A velocity solve keeps the free momenta and removes what the joints
// forbid, so it never gains energy; a solution that does came from a system
// too close to singular.
bool JointVelocitiesSound(const CPhysicJoint& H, const bool* free, const CMatrix_MxN& rhs, const CMatrix_MxN& x) {
  const double before = JointEnergy(H, free, rhs, true), after = JointEnergy(H, free, x, false);
  return after <= before * 1.01 + 1e-9;
}

// The joints' rows of A at their slot columns (12 values a row, zero where a
// row has no slot), kept for the correction check once A is eliminated.
void JointRowValues(const CMatrix_MxN& A, int first, const std::vector<int>& spans, std::vector<float>& out) {
  const int rows = A.rows - first;
  out.assign(12 * static_cast<size_t>(std::max(0, rows)), 0.0f);
  for (int r = 0; r < rows; ++r) {
    const float* row = A.m + static_cast<size_t>(first + r) * A.columns;
    for (int k = 0; k < 2 && 2 * static_cast<size_t>(r) + k < spans.size(); ++k) {
      const int c0 = spans[2 * static_cast<size_t>(r) + k];
      for (int c = 0; c0 >= 0 && c < 6 && c0 + c < first; ++c) out[12 * static_cast<size_t>(r) + 6 * k + c] = row[c0 + c];
    }
  }
}

// A positional correction must leave the joints' rows nearer their targets
// than no correction does (rows as JointRowValues keeps them).
bool JointCorrectionSound(const std::vector<float>& values, const CMatrix_MxN& rhs, const CMatrix_MxN& x, int first,
                          const std::vector<int>& spans) {
  double left = 0, target = 0;
  const int rows = rhs.rows - first;
  for (int r = 0; r < rows; ++r) {
    double s = 0;
    for (int k = 0; k < 2 && 2 * static_cast<size_t>(r) + k < spans.size(); ++k) {
      const int c0 = spans[2 * static_cast<size_t>(r) + k];
      for (int c = 0; c0 >= 0 && c < 6 && c0 + c < first; ++c)
        s += static_cast<double>(values[12 * static_cast<size_t>(r) + 6 * k + c]) * x.m[c0 + c];
    }
    const float t = rhs.m[first + r];
    left += (s - t) * (s - t);
    target += static_cast<double>(t) * t;
  }
  return left <= target;
}

// The free move of a relaxed group (or of a group whose velocity solve failed).
void JointFreeMove(CPhysicObject& b, float dt, int staticCount) {
  b.previousPosition = b.position;
  b.previousVelocity = b.velocity;
  b.previousAngularVelocity = b.angularVelocity;
  b.previousOrientation = b.orientation;
  const CVector L = PhysicTurn(JointDamped(b), b.worldInertia) + b.torque * dt;
  const CVector p = b.velocity * b.mass + b.force * dt;
  const CVector w = b.angularVelocity;
  b.position += b.velocity * dt;
  b.velocity = p * b.inverseMass;
  b.predicted = b.position;
  PhysicSpin(b.orientation, w, dt / 2);
  b.restCount = std::max(b.restCount, staticCount);
  b.angularVelocity = PhysicTurn(L, b.worldInverseInertia);
  b.endVelocity = b.velocity;
  b.endOrientation = b.orientation;
  b.endAngularVelocity = b.angularVelocity;
  b.displacement = b.position - b.previousPosition;
}

// Bend limits: a joint bent past its limit turns body 1's rotation axis.
void JointBendLimits(CPhysicJoint& H, float smallf) {
  for (CPhysicJoint* j = &H; j; j = j->next) {
    if (!(j->limitAngle > 0) || !j->obj1 || !j->obj2 || j->obj1 == &FIXED) continue;
    const CVector r1 = JointLever(j->obj1, j->anchor1), r2 = JointLever(j->obj2, j->anchor2);
    const float l1 = PhysicLength(r1), l2 = PhysicLength(r2);
    if (!(l1 > smallf) || !(l2 > smallf)) continue;
    const float c = std::max(-1.0f, std::min(1.0f, -r1.dot(r2) / (l1 * l2)));
    const float theta = std::acos(c);
    if (!(theta > j->limitAngle)) continue;
    CVector n = PhysicCross(r2, r1);
    PhysicNormalise(n);
    j->obj1->rotationAxis += n * (j->limitAngle - theta);
  }
}

// The anchors' drift from each other (or from the world point), by rows.
void JointErrors(const CPhysicJoint& H, CMatrix_MxN& rhs, float steps) {
  int k = 0;
  const int base = 6 * H.nSlots;
  for (const CPhysicJoint* j = &H; j && k < H.rowJoints; j = j->next, ++k) {
    if (!j->obj1 || !j->obj2) continue;
    const int e = base + H.rowStart[k], rows = H.rowCount[k];
    const CVector p1 = j->obj1->position + JointLever(j->obj1, j->anchor1);
    const CVector p2 = j->obj2->position + JointLever(j->obj2, j->anchor2);
    CVector d = {0, 0, 0};
    switch (j->type) {
      case JOINT_MOBIL:
      case JOINT_BALL:
      case JOINT_PIVOT: d = p2 - p1; break;
      // Springs: their stretch (measured between the centres, as the spring
      // pass measures it) along the spring, spread over the iterations, so
      // that the length moves toward the rest length.
      case JOINT_SPRING:
        d = j->obj2->position - j->obj1->position;
        PhysicNormalise(d);
        d = d * (j->stretch * j->stiffness / steps);
        break;
      case JOINT_FIXED:
      case JOINT_FIXED_PIVOT: d = j->fixedPoint - p1; break;
      case JOINT_FIXED_SPRING:
        d = j->fixedPoint - j->obj1->position;
        PhysicNormalise(d);
        d = d * (j->stretch * j->stiffness / steps);
        break;
      default: continue;
    }
    const float v[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3 && i < rows; ++i)
      if (e + i >= 0 && e + i < rhs.rows) rhs.m[e + i] = v[i];
  }
}

}  // namespace

void CPhysic::ProcessBaseJoints(int group, float dt, float) {
  if (group < 0 || group >= PHYSIC_BASE_JOINTS || group >= nbBaseJoints) return;
  CPhysicJoint* H = baseJoints[group];
  if (!H) return;
  int count = 0;
  for (CPhysicJoint* j = H; j; j = j->next) ++count;
  if (!H->rowStart || H->rowJoints != count)
    H->setupJacobian();
  else
    H->NbreOp();
  if (H->overfull) return;

  // 1. Rotation axes; a group with nothing to move stops here.
  bool free[JOINT_GROUP_SLOTS] = {};
  bool any = false;
  for (int k = 0; k < H->nSlots; ++k) {
    CPhysicObject* b = H->bodies[k];
    free[k] = JointBodyMoves(b);
    any = any || free[k];
    if (b == &FIXED) continue;
    b->rotationAxis = b->angularVelocity;
    PhysicNormalise(b->rotationAxis);
  }
  if (!any) return;

  // 2. The saddle-point system [M, -J^T; J, 0] of the group.
  const int N = 6 * H->nSlots + H->nRows;
  CMatrix_MxN A, rhs;
  if (!A.Init(N, N) || !rhs.Init(N, 1)) return;
  const int first = 6 * H->nSlots;
  std::vector<int> spans;
  JointRowSlots(*H, spans);

  // 3. Velocity solve, or the free move of a relaxed group.
  bool moved = false;
  if (!H->relax) {
    JointBendLimits(*H, ctx.smallf);
    JointMassBlocks(*H, free, A, &rhs, dt);
    H->BigJacobianPatch(&A, first, -1);
    JointIdleRows(A, first, spans);
    CMatrix_MxN* x = JointSolve(A, rhs);
    if (x && !JointVelocitiesSound(*H, free, rhs, *x)) {
      delete x;
      x = nullptr;
    }
    if (x) {
      for (int k = 0; k < H->nSlots; ++k) {
        if (!free[k]) continue;
        CPhysicObject& b = *H->bodies[k];
        b.resting = 0;
        b.position += b.velocity * dt;
        PhysicSpin(b.orientation, b.angularVelocity, dt / 2);
        const float* v = x->m + 6 * k;
        b.angularVelocity.Init(v[0], v[1], v[2]);
        b.velocity.Init(v[3], v[4], v[5]);
      }
      delete x;
      moved = true;
    }
  }
  // 4. The free move, for relaxed groups and failed velocity solves.
  if (!moved)
    for (int k = 0; k < H->nSlots; ++k)
      if (free[k]) JointFreeMove(*H->bodies[k], dt, staticCount);

  // 5. Placement of the moved bodies, then the positional errors.
  for (int k = 0; k < H->nSlots; ++k) {
    if (!free[k]) continue;
    CPhysicObject& b = *H->bodies[k];
    const CMatrix R = b.ActualOrientationMatrix();
    b.orientationMatrix = R;
    b.worldMatrix = R;
    b.worldMatrix.Translation(b.position);
    const CMatrix T = R.Transpose();
    b.worldInverseInertia = T * b.inverseInertia * R;
    b.worldInertia = T * b.inertia * R;
  }
  rhs.Zero();
  JointErrors(*H, rhs, static_cast<float>(std::max(1, stepIterations)));

  // 6. Positional solve; a failed one corrects nothing.
  A.Zero();
  JointMassBlocks(*H, free, A, nullptr, dt);
  H->BigJacobianPatch(&A, first, -1);
  JointIdleRows(A, first, spans);
  std::vector<float> values;
  JointRowValues(A, first, spans, values);
  CMatrix_MxN* x = JointSolve(A, rhs);
  if (x && !JointCorrectionSound(values, rhs, *x, first, spans)) {
    delete x;
    x = nullptr;
  }
  if (x) {
    for (int k = 0; k < H->nSlots; ++k) {
      if (!free[k]) continue;
      CPhysicObject& b = *H->bodies[k];
      const float* v = x->m + 6 * k;
      b.position += CVector{v[3], v[4], v[5]};
      PhysicSpin(b.orientation, CVector{v[0], v[1], v[2]}, 0.5f);
    }
    delete x;
  }
  A.Free();
  rhs.Free();

  // 7. Rest.
  for (int k = 0; k < H->nSlots; ++k) {
    if (!free[k]) continue;
    CPhysicObject& b = *H->bodies[k];
    if (PhysicLength(b.velocity) <= 0.01f && PhysicLength(b.angularVelocity) <= 0.01f) {
      if (b.restCount > 0)
        b.restCount--;
      else
        b.resting = 1;
    }
  }
}

void CPhysic::JointGroupJob(int group, int) { ProcessBaseJoints(group, subStep, subStep); }

void CPhysic::SetupJointGroups() {
  const int groups = std::max(0, std::min(nbBaseJoints, static_cast<int>(PHYSIC_BASE_JOINTS)));
  std::vector<std::pair<CPhysicObject*, int>> seen;
  for (int g = 0; g < groups; ++g) {
    CPhysicJoint* H = baseJoints[g];
    if (!H) continue;
    H->setupJacobian();
    for (const CPhysicJoint* j = H; j; j = j->next)
      for (CPhysicObject* b : {j->obj1, j->obj2})
        if (b && b != &FIXED) seen.emplace_back(b, g);
  }
  // Groups that name a body another group also names.
  jointShared.assign(static_cast<size_t>(groups), 0);
  std::sort(seen.begin(), seen.end());
  for (size_t s = 0; s < seen.size();) {
    size_t e = s + 1;
    while (e < seen.size() && seen[e].first == seen[s].first) ++e;
    if (seen[e - 1].second != seen[s].second)
      for (size_t k = s; k < e; ++k) jointShared[static_cast<size_t>(seen[k].second)] = 1;
    s = e;
  }
}

void CPhysic::JointPhase(bool pooled) {
  const int groups = std::max(0, std::min(nbBaseJoints, static_cast<int>(PHYSIC_BASE_JOINTS)));
  if (jointShared.size() < static_cast<size_t>(groups)) jointShared.resize(static_cast<size_t>(groups), 1);
  bool posted = false;
  if (pooled && pool) pool->Clear(PHYSIC_JOB_JOINTS);
  for (int g = 0; g < groups; ++g) {
    const CPhysicJoint* H = baseJoints[g];
    if (!H) continue;
    if (pooled && pool && H->multithread && !jointShared[static_cast<size_t>(g)]) {
      pool->Post(PHYSIC_JOB_JOINTS, g);
      posted = true;
    } else {
      ProcessBaseJoints(g, subStep, subStep);
    }
  }
  if (posted) pool->Run(PHYSIC_JOB_JOINTS, &CPhysic::JointGroupJob);
  for (int i : jointedBodies) {
    CPhysicObject* b = objects[i];
    b->endVelocity = b->velocity;
    b->endOrientation = b->orientation;
    b->endAngularVelocity = b->angularVelocity;
    b->displacement = b->position - b->previousPosition;
  }
}

namespace {

// A spring's pull over one iteration moves its bodies by F dt^2 (1/m1 +
// 1/m2); an explicit spring stiffer than a quarter of its stretch per
// iteration gains energy without bound, so its force stops there.
float JointSpringCap(float F, float stretch, float dt, const CPhysicObject* b1, const CPhysicObject* b2) {
  const float w = (JointBodyMoves(b1) ? b1->inverseMass : 0) + (b2 && JointBodyMoves(b2) ? b2->inverseMass : 0);
  const float reach = w * dt * dt;
  if (!(reach > 0) || !std::isfinite(reach)) return F;
  const float cap = 0.25f * std::fabs(stretch) / reach;
  return F > cap ? cap : F < -cap ? -cap : F;
}

}  // namespace

void CPhysic::JointSpringForces() {
  const int groups = std::max(0, std::min(nbBaseJoints, static_cast<int>(PHYSIC_BASE_JOINTS)));
  for (int g = 0; g < groups; ++g)
    for (CPhysicJoint* j = baseJoints[g]; j; j = j->next) {
      if (!j->obj1 || !j->obj2 || j->obj1 == &FIXED) continue;
      if (j->type == JOINT_SPRING) {
        CVector d = j->obj1->position - j->obj2->position;
        j->currentLength = PhysicNormalise(d);
        j->stretch = j->currentLength - j->restLength;
        const float F = JointSpringCap(
            j->stretch * j->stiffness * static_cast<float>(stepIterations) * 10.0f * j->obj1->mass, j->stretch,
            subStep, j->obj1, j->obj2);
        j->obj1->force -= d * F;
        if (j->obj2 != &FIXED) j->obj2->force += d * F;
      } else if (j->type == JOINT_FIXED_SPRING) {
        CVector d = j->obj1->position - j->fixedPoint;
        j->currentLength = PhysicNormalise(d);
        j->stretch = j->currentLength - j->restLength;
        const float F = JointSpringCap(j->stretch * 15.0f * j->obj1->mass * j->stiffness, j->stretch, subStep, j->obj1,
                                       nullptr);
        j->obj1->force -= d * F;
      }
    }
}
