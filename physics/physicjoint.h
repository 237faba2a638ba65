// Joints: links, balls, pivots and springs between two bodies, and fixed
// points, pivots and springs that hold a body to the world. A group is a
// chain of joints whose head sits in the environment's base-joint table; the
// step solves each group as one dense system.
#pragma once

#include "foundation/vector.h"

class CPhysicObject;
struct CMatrix_MxN;

// Joint kinds.
enum {
  JOINT_MOBIL = 1,
  JOINT_FIXED = 2,
  JOINT_PIVOT = 3,
  JOINT_BALL = 4,
  JOINT_SPRING = 5,
  JOINT_FIXED_PIVOT = 6,
  JOINT_FIXED_SPRING = 7,
};

enum {
  JOINT_GROUP_SLOTS = 32,  // body slots of one group; each joint to the world takes one
  JOINT_MAX_ROWS = 6,      // constraint rows of the largest block
};

// Constraint rows of each kind; read when a group is laid out, and taken
// between 0 and the rows of the kind's block.
extern int MOBIL_JOINT_DIM, FIXED_JOINT_DIM, PIVOT_JOINT_DIM, BALL_JOINT_DIM, SPRING_JOINT_DIM, FIXED_PIVOT_DIM;

// True for the kinds whose second body is the world.
inline bool JointToWorld(int type) {
  return type == JOINT_FIXED || type == JOINT_FIXED_PIVOT || type == JOINT_FIXED_SPRING;
}

struct CPhysicJoint {
  int type = 0;
  int index = 0;    // place in the chain
  int nBodies = 0;  // head: body slots of the group
  int nJoints = 0;  // head: joints of the chain
  CPhysicObject* bodies[JOINT_GROUP_SLOTS] = {};  // head: the slot bodies
  int nSlots = 0;                                 // head: slots filled by the last NbreOp
  CVector fixedPoint = {0, 0, 0};  // world point of the kinds held to the world
  CVector axis1 = {0, 0, 0};       // hinge axis in body 1's frame
  CVector axis2 = {0, 0, 0};       // hinge axis in body 2's frame
  CPhysicObject* obj1 = nullptr;
  CPhysicObject* obj2 = nullptr;  // FIXED for the kinds held to the world
  CVector anchor1 = {0, 0, 0};    // body 1's frame, offset from its centre
  CVector anchor2 = {0, 0, 0};
  CPhysicJoint* next = nullptr;
  int* rowStart = nullptr;  // head: first constraint row of each joint
  int* rowCount = nullptr;  // head: rows of each joint
  int nRows = 0;            // head: rows of the chain
  float stiffness = 1.0f;
  float currentLength = 0;
  float restLength = 0;
  float stretch = 0;
  float limitAngle = -1.0f;  // bend limit in radians; only values above 0 act
  unsigned char relax = 0;        // head: skip the velocity solve
  unsigned char skeleton = 0;     // kept for scripts: a joint of a merged chain
  unsigned char multithread = 0;  // head: the group may run on the pool
  // Slots of the two bodies in the group (-1: none), set by NbreOp.
  int slot1 = -1, slot2 = -1;
  // Head: entries of rowStart and rowCount; 1 when NbreOp found the chain
  // needs more slots than a group holds (the group is then not solved).
  int rowJoints = 0;
  unsigned char overfull = 0;

  CPhysicJoint() = default;
  ~CPhysicJoint();
  CPhysicJoint(const CPhysicJoint&) = delete;
  CPhysicJoint& operator=(const CPhysicJoint&) = delete;

  // Chain members: appended at the end of the chain this record is in. Each
  // returns the new joint, or null (nothing changed) for a missing body, a
  // body whose anchors are full, or a chain that would need more slots than
  // a group holds.
  CPhysicJoint* AddJoint(CPhysicObject* body1, CPhysicObject* body2, CVector anchor1, CVector anchor2);
  CPhysicJoint* AddJointSpring(CPhysicObject* body1, CPhysicObject* body2, CVector anchor1, CVector anchor2,
                               float stiffness);
  CPhysicJoint* AddJointBall(CPhysicObject* body1, CPhysicObject* body2, CVector anchor1, CVector anchor2);
  CPhysicJoint* AddJointPivot(CPhysicObject* body1, CPhysicObject* body2, CVector anchor1, CVector anchor2,
                              CVector axis1, CVector axis2);
  CPhysicJoint* Fixe(CVector point, CPhysicObject* body, CVector anchor);
  CPhysicJoint* FixePivot(CVector point, CPhysicObject* body, CVector anchor, CVector axis);
  // Rest length: the distance from the body's centre to the world point.
  CPhysicJoint* FixeSpring(CVector point, CPhysicObject* body, CVector anchor, float stiffness);

  // Numbers the chain from this record (index 0, 1, ...) and returns its length.
  int Nbre();
  // On a head: fills the slots in chain order and returns their count.
  int NbreOp();
  // On a head: numbers the chain, fills the slots and lays out the rows.
  void setupJacobian();
  // On a head: writes each joint's blocks B of slot k at rows first +
  // rowStart[j] + i, columns 6k + c, and -B transposed at the mirror places,
  // for the bodies that move (JointBodyMoves).
  void BigJacobianPatch(CMatrix_MxN* A, int first, int unused);
  // On a head: a new nRows x 6 nBodies matrix of the blocks (caller deletes).
  CMatrix_MxN* BigJacobian();

  // The last record of the chain.
  CPhysicJoint* Last();
};

// One block of B written at (row + offset + i, column + j) of A, and -B at
// the mirror place; parts outside A are not written.
void PatchMatandtMat(CMatrix_MxN* A, int row, int offset, int column, CMatrix_MxN* B);

// The lever arm of an anchor (or a hinge axis in world orientation).
CVector JointLever(const CPhysicObject* body, const CVector& anchor);

// True for a body the joint solver moves: not FIXED, not immovable, with a
// mass that is positive and finite. Only such bodies get constraint blocks;
// the others hold their joints as the world does.
bool JointBodyMoves(const CPhysicObject* body);
