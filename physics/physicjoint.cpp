// Joint records: creation of groups and chain members, slot assignment, row
// layout and the constraint blocks written into a group's system.
#include "physics/physicjoint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/matrix_mxn.h"
#include "physics/physic.h"

int MOBIL_JOINT_DIM = 4;
int FIXED_JOINT_DIM = 3;
int PIVOT_JOINT_DIM = 6;
int BALL_JOINT_DIM = 3;
int SPRING_JOINT_DIM = 4;
int FIXED_PIVOT_DIM = 5;

namespace {

// Rows of each kind's block, and the global that sets the rows laid out.
int JointBlockRows(int type) {
  static const int kRows[8] = {0, 4, 3, 6, 3, 4, 5, 4};
  return type >= 1 && type <= 7 ? kRows[type] : 0;
}

int JointRows(int type) {
  int rows = 0;
  switch (type) {
    case JOINT_MOBIL: rows = MOBIL_JOINT_DIM; break;
    case JOINT_FIXED: rows = FIXED_JOINT_DIM; break;
    case JOINT_PIVOT: rows = PIVOT_JOINT_DIM; break;
    case JOINT_BALL: rows = BALL_JOINT_DIM; break;
    case JOINT_SPRING:
    case JOINT_FIXED_SPRING: rows = SPRING_JOINT_DIM; break;
    case JOINT_FIXED_PIVOT: rows = FIXED_PIVOT_DIM; break;
    default: return 0;
  }
  return std::max(0, std::min(rows, JointBlockRows(type)));
}

// Slot of body among slots[0 .. n), appended when absent (always appended
// when fresh is set); -1 when the group is full or the body is missing.
int JointSlotOf(CPhysicObject** slots, int& n, CPhysicObject* body, bool fresh) {
  if (!body) return -1;
  if (!fresh)
    for (int s = 0; s < n; ++s)
      if (slots[s] == body) return s;
  if (n >= JOINT_GROUP_SLOTS) return -1;
  slots[n] = body;
  return n++;
}

// True when the chain from `from`, with one more joint of the given kind and
// bodies, still fits in a group's slots.
bool JointChainFits(const CPhysicJoint* from, int type, CPhysicObject* body1, CPhysicObject* body2) {
  CPhysicObject* slots[JOINT_GROUP_SLOTS];
  int n = 0;
  for (const CPhysicJoint* j = from; j; j = j->next) {
    // Records already in the chain that do not fit leave the group unsolved
    // anyway; they do not stop a new joint.
    JointSlotOf(slots, n, j->obj1, false);
    JointSlotOf(slots, n, j->obj2, JointToWorld(j->type));
  }
  return JointSlotOf(slots, n, body1, false) >= 0 && JointSlotOf(slots, n, body2, JointToWorld(type)) >= 0;
}

// Room in the anchor lists of the real bodies a new joint names.
bool JointAnchorsFit(CPhysicObject* body1, CPhysicObject* body2) {
  CPhysicObject* named[2] = {body1 != &FIXED ? body1 : nullptr, body2 != &FIXED ? body2 : nullptr};
  for (int k = 0; k < 2; ++k) {
    CPhysicObject* b = named[k];
    if (!b) continue;
    const int need = (named[0] == b) + (named[1] == b);
    if (b->nAnchors < 0 || b->nAnchors > PHYSIC_ANCHORS - need) return false;
  }
  return true;
}

void JointAppendAnchor(CPhysicObject* body, CVector anchor) {
  if (!body || body == &FIXED) return;
  body->jointed = 1;
  PhysicNormalise(anchor);
  body->anchors[body->nAnchors++] = anchor;
}

// A joint of the given kind, or null when the bodies cannot take it. `from`
// is the chain it joins (null for a new group).
CPhysicJoint* JointMake(const CPhysicJoint* from, int type, CPhysicObject* body1, CPhysicObject* body2,
                        CVector anchor1, CVector anchor2) {
  if (!body1 || !body2) return nullptr;
  if (!JointAnchorsFit(body1, JointToWorld(type) ? nullptr : body2)) return nullptr;
  if (!JointChainFits(from, type, body1, body2)) return nullptr;
  CPhysicJoint* j = new CPhysicJoint;
  j->type = type;
  j->obj1 = body1;
  j->obj2 = body2;
  j->anchor1 = anchor1;
  j->anchor2 = anchor2;
  JointAppendAnchor(body1, anchor1);
  if (!JointToWorld(type)) JointAppendAnchor(body2, anchor2);
  return j;
}

CPhysicJoint* JointMakeFixed(const CPhysicJoint* from, int type, CVector point, CPhysicObject* body,
                             CVector anchor) {
  CPhysicJoint* j = JointMake(from, type, body, &FIXED, anchor, CVector{0, 0, 0});
  if (j) j->fixedPoint = point;
  return j;
}

void JointSetSpring(CPhysicJoint* j, float stiffness, float rest) {
  j->stiffness = stiffness;
  j->restLength = rest;
  j->stretch = 0;
}

}  // namespace

CVector JointLever(const CPhysicObject* body, const CVector& anchor) { return anchor * body->orientationMatrix; }

bool JointBodyMoves(const CPhysicObject* b) {
  return b && b != &FIXED && !b->immovable && b->mass > 0 && std::isfinite(b->mass);
}

CPhysicJoint::~CPhysicJoint() {
  delete[] rowStart;
  delete[] rowCount;
}

CPhysicJoint* CPhysicJoint::Last() {
  CPhysicJoint* j = this;
  while (j->next) j = j->next;
  return j;
}

namespace {

CPhysicJoint* JointLink(CPhysicJoint* chain, CPhysicJoint* j) {
  if (j) chain->Last()->next = j;
  return j;
}

}  // namespace

CPhysicJoint* CPhysicJoint::AddJoint(CPhysicObject* body1, CPhysicObject* body2, CVector a1, CVector a2) {
  return JointLink(this, JointMake(this, JOINT_MOBIL, body1, body2, a1, a2));
}

CPhysicJoint* CPhysicJoint::AddJointSpring(CPhysicObject* body1, CPhysicObject* body2, CVector a1, CVector a2,
                                           float k) {
  CPhysicJoint* j = JointMake(this, JOINT_SPRING, body1, body2, a1, a2);
  if (j) JointSetSpring(j, k, PhysicLength(body1->position - body2->position));
  return JointLink(this, j);
}

CPhysicJoint* CPhysicJoint::AddJointBall(CPhysicObject* body1, CPhysicObject* body2, CVector a1, CVector a2) {
  return JointLink(this, JointMake(this, JOINT_BALL, body1, body2, a1, a2));
}

CPhysicJoint* CPhysicJoint::AddJointPivot(CPhysicObject* body1, CPhysicObject* body2, CVector a1, CVector a2,
                                          CVector axis1, CVector axis2) {
  CPhysicJoint* j = JointMake(this, JOINT_PIVOT, body1, body2, a1, a2);
  if (j) j->axis1 = axis1, j->axis2 = axis2;
  return JointLink(this, j);
}

CPhysicJoint* CPhysicJoint::Fixe(CVector point, CPhysicObject* body, CVector anchor) {
  return JointLink(this, JointMakeFixed(this, JOINT_FIXED, point, body, anchor));
}

CPhysicJoint* CPhysicJoint::FixePivot(CVector point, CPhysicObject* body, CVector anchor, CVector axis) {
  CPhysicJoint* j = JointMakeFixed(this, JOINT_FIXED_PIVOT, point, body, anchor);
  if (j) j->axis1 = axis;
  return JointLink(this, j);
}

CPhysicJoint* CPhysicJoint::FixeSpring(CVector point, CPhysicObject* body, CVector anchor, float k) {
  CPhysicJoint* j = JointMakeFixed(this, JOINT_FIXED_SPRING, point, body, anchor);
  if (j) JointSetSpring(j, k, PhysicLength(body->position - point));
  return JointLink(this, j);
}

namespace {

CPhysicJoint* JointHead(CPhysic& p, CPhysicJoint* j) {
  if (!j) return nullptr;
  p.baseJoints[p.nbBaseJoints++] = j;
  return j;
}

bool JointTableFull(const CPhysic& p) { return p.nbBaseJoints < 0 || p.nbBaseJoints >= PHYSIC_BASE_JOINTS; }

}  // namespace

CPhysicJoint* CPhysic::AddBaseJoint(CPhysicObject* body1, CPhysicObject* body2, CVector a1, CVector a2) {
  if (JointTableFull(*this)) return nullptr;
  return JointHead(*this, JointMake(nullptr, JOINT_MOBIL, body1, body2, a1, a2));
}

CPhysicJoint* CPhysic::AddBaseJointSpring(CPhysicObject* body1, CPhysicObject* body2, CVector a1, CVector a2,
                                          float k) {
  if (JointTableFull(*this)) return nullptr;
  CPhysicJoint* j = JointMake(nullptr, JOINT_SPRING, body1, body2, a1, a2);
  if (j) JointSetSpring(j, k, PhysicLength(body1->position - body2->position));
  return JointHead(*this, j);
}

CPhysicJoint* CPhysic::AddBaseJointBall(CPhysicObject* body1, CPhysicObject* body2, CVector a1, CVector a2) {
  if (JointTableFull(*this)) return nullptr;
  return JointHead(*this, JointMake(nullptr, JOINT_BALL, body1, body2, a1, a2));
}

CPhysicJoint* CPhysic::AddBaseJointPivot(CPhysicObject* body1, CPhysicObject* body2, CVector a1, CVector a2,
                                         CVector axis1, CVector axis2) {
  if (JointTableFull(*this)) return nullptr;
  CPhysicJoint* j = JointMake(nullptr, JOINT_PIVOT, body1, body2, a1, a2);
  if (j) j->axis1 = axis1, j->axis2 = axis2;
  return JointHead(*this, j);
}

CPhysicJoint* CPhysic::AddBaseJointFixed(CVector point, CPhysicObject* body, CVector anchor) {
  if (JointTableFull(*this)) return nullptr;
  return JointHead(*this, JointMakeFixed(nullptr, JOINT_FIXED, point, body, anchor));
}

CPhysicJoint* CPhysic::AddBasePivotFixed(CVector point, CPhysicObject* body, CVector anchor, CVector axis) {
  if (JointTableFull(*this)) return nullptr;
  CPhysicJoint* j = JointMakeFixed(nullptr, JOINT_FIXED_PIVOT, point, body, anchor);
  if (j) j->axis1 = axis;
  return JointHead(*this, j);
}

CPhysicJoint* CPhysic::AddBaseSpringFixed(CVector point, CPhysicObject* body, CVector anchor, float k) {
  if (JointTableFull(*this)) return nullptr;
  CPhysicJoint* j = JointMakeFixed(nullptr, JOINT_FIXED_SPRING, point, body, anchor);
  if (j) JointSetSpring(j, k, PhysicLength(anchor));
  return JointHead(*this, j);
}

void CPhysic::ReleaseJointGroups() {
  const int groups = std::max(0, std::min(nbBaseJoints, static_cast<int>(PHYSIC_BASE_JOINTS)));
  // The immovable second bodies the groups own, each once, gathered before
  // anything is deleted.
  std::vector<CPhysicObject*> owned;
  for (int g = 0; g < groups; ++g)
    for (CPhysicJoint* j = baseJoints[g]; j; j = j->next)
      if (j->obj2 && j->obj2 != &FIXED && j->obj2->immovable) owned.push_back(j->obj2);
  std::sort(owned.begin(), owned.end());
  owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
  for (int g = 0; g < groups; ++g) {
    CPhysicJoint* j = baseJoints[g];
    while (j) {
      CPhysicJoint* next = j->next;
      delete j;
      j = next;
    }
    baseJoints[g] = nullptr;
  }
  for (CPhysicObject* b : owned) delete b;
  nbBaseJoints = 0;
}

int CPhysicJoint::Nbre() {
  int n = 0;
  for (CPhysicJoint* j = this; j; j = j->next) j->index = n++;
  return n;
}

int CPhysicJoint::NbreOp() {
  nSlots = 0;
  overfull = 0;
  for (CPhysicJoint* j = this; j; j = j->next) {
    j->slot1 = JointSlotOf(bodies, nSlots, j->obj1, false);
    j->slot2 = JointSlotOf(bodies, nSlots, j->obj2, JointToWorld(j->type));
    if (j->slot1 < 0 || j->slot2 < 0) overfull = 1;
    // The world body is shared by every group and environment: its slot is
    // not written (nothing reads it).
    if (j->slot1 >= 0 && j->obj1 != &FIXED) j->obj1->jointSlot = j->slot1;
    if (j->slot2 >= 0 && j->obj2 != &FIXED) j->obj2->jointSlot = j->slot2;
  }
  return nSlots;
}

void CPhysicJoint::setupJacobian() {
  const int n = Nbre();
  NbreOp();
  if (!rowStart || !rowCount || rowJoints != n) {
    delete[] rowStart;
    delete[] rowCount;
    rowStart = new int[static_cast<size_t>(n)];
    rowCount = new int[static_cast<size_t>(n)];
    rowJoints = n;
  }
  int rows = 0, k = 0;
  for (CPhysicJoint* j = this; j; j = j->next, ++k) {
    rowStart[k] = rows;
    rowCount[k] = JointRows(j->type);
    rows += rowCount[k];
  }
  nRows = rows;
  nBodies = nSlots;
  nJoints = n;
}

namespace {

// The blocks of joint j for its two bodies; a block left empty is not written.
void JointBlocks(const CPhysicJoint& j, CMatrix_MxN& B1, CMatrix_MxN& B2) {
  B1.Free();
  B2.Free();
  const bool two = !JointToWorld(j.type);
  const CVector r1 = JointLever(j.obj1, j.anchor1);
  const CVector r2 = two ? JointLever(j.obj2, j.anchor2) : CVector{0, 0, 0};
  switch (j.type) {
    case JOINT_MOBIL:
      B1.Jacobian(r1, 1);
      B2.Jacobian(r2, -1);
      break;
    case JOINT_FIXED:
      B1.Jacobian3(r1, 1);
      break;
    case JOINT_PIVOT:
      B1.JacobianPivot(r1, JointLever(j.obj1, j.axis1), 1);
      B2.JacobianPivot(r2, JointLever(j.obj2, j.axis2), -1);
      // The hinge rows tie the angular velocities of the two bodies to each
      // other (u.w1 - u.w2 = 0), so the pair may still turn as one. The
      // lever row is left idle: with the lever across the axis it repeats the
      // hinge rows (a singular system), and along it it locks the hinge.
      if (B1.m)
        for (int c = 0; c < 6; ++c) B1.m[30 + c] = 0;
      if (B2.m) {
        for (int c = 0; c < 12; ++c) B2.m[18 + c] = -B2.m[18 + c];
        for (int c = 0; c < 6; ++c) B2.m[30 + c] = 0;
      }
      break;
    case JOINT_BALL:
      B1.Jacobian3(r1, 1);
      B2.Jacobian3(r2, -1);
      break;
    case JOINT_SPRING:
      B1.JacobianSpring(r1, 1, j.stiffness);
      B2.JacobianSpring(r2, -1, j.stiffness);
      break;
    case JOINT_FIXED_PIVOT:
      B1.JacobianPivotFixe(r1, JointLever(j.obj1, j.axis1), 1);
      break;
    case JOINT_FIXED_SPRING:
      B1.JacobianSpring(r1, 1, j.stiffness);
      break;
    default:
      break;
  }
}

// B's first `rows` rows at (row + i, column + c) of A and -B at the mirror
// places, element by element inside A only.
void JointWriteBlock(CMatrix_MxN* A, int row, int column, const CMatrix_MxN& B, int rows) {
  if (!A || !A->m || !B.m) return;
  rows = std::min(rows, B.rows);
  const long N = A->columns, M = A->rows, r0 = row, k0 = column, cols = B.columns;
  // A block that meets its own mirror keeps the element by element order.
  if (r0 < k0 + cols && k0 < r0 + rows) {
    for (int i = 0; i < rows; ++i)
      for (int c = 0; c < B.columns; ++c) {
        const float v = B.m[i * B.columns + c];
        const long r = r0 + i, k = k0 + c;
        if (r >= 0 && r < M && k >= 0 && k < N) A->m[r * N + k] = v;
        if (k >= 0 && k < M && r >= 0 && r < N) A->m[k * N + r] = -v;
      }
    return;
  }
  const long i0 = std::max(0L, -r0), c0 = std::max(0L, -k0);
  const long iDirect = std::min<long>(rows, M - r0), cDirect = std::min(cols, N - k0);
  const long iMirror = std::min<long>(rows, N - r0), cMirror = std::min(cols, M - k0);
  for (long i = i0; i < iDirect; ++i)
    for (long c = c0; c < cDirect; ++c) A->m[(r0 + i) * N + k0 + c] = B.m[i * cols + c];
  for (long i = i0; i < iMirror; ++i)
    for (long c = c0; c < cMirror; ++c) A->m[(k0 + c) * N + r0 + i] = -B.m[i * cols + c];
}

}  // namespace

void PatchMatandtMat(CMatrix_MxN* A, int row, int offset, int column, CMatrix_MxN* B) {
  if (B) JointWriteBlock(A, row + offset, column, *B, B->rows);
}

void CPhysicJoint::BigJacobianPatch(CMatrix_MxN* A, int first, int) {
  if (!A || !rowStart || !rowCount) return;
  CMatrix_MxN B1, B2;
  int k = 0;
  for (CPhysicJoint* j = this; j && k < rowJoints; j = j->next, ++k) {
    if (!j->obj1 || !j->obj2 || rowCount[k] <= 0) continue;
    JointBlocks(*j, B1, B2);
    const int row = first + rowStart[k];
    if (j->slot1 >= 0 && JointBodyMoves(j->obj1)) JointWriteBlock(A, row, 6 * j->slot1, B1, rowCount[k]);
    if (j->slot2 >= 0 && JointBodyMoves(j->obj2)) JointWriteBlock(A, row, 6 * j->slot2, B2, rowCount[k]);
  }
}

CMatrix_MxN* CPhysicJoint::BigJacobian() {
  setupJacobian();
  CMatrix_MxN* J = new CMatrix_MxN;
  if (!J->Init(nRows, 6 * nBodies)) return J;
  CMatrix_MxN B1, B2;
  int k = 0;
  for (CPhysicJoint* j = this; j && k < rowJoints; j = j->next, ++k) {
    if (!j->obj1 || !j->obj2 || rowCount[k] <= 0) continue;
    JointBlocks(*j, B1, B2);
    if (j->slot1 >= 0 && JointBodyMoves(j->obj1) && B1.m)
      J->Patch(rowStart[k], 6 * j->slot1, &B1, 0, 0, std::min(rowCount[k], B1.rows), 6);
    if (j->slot2 >= 0 && JointBodyMoves(j->obj2) && B2.m)
      J->Patch(rowStart[k], 6 * j->slot2, &B2, 0, 0, std::min(rowCount[k], B2.rows), 6);
  }
  return J;
}
