// Joints: creation and its limits, slots and rows, the constraint blocks,
// the group solve and the spring forces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/matrix_mxn.h"
#include "foundation/runtime.h"
#include "physics/physic.h"

namespace {

CVector JtV(float x, float y, float z) { return CVector{x, y, z}; }

// A body with mass m, diagonal inertia d, at p, with its matrices as a step
// sets them for the identity orientation.
void JtBody(CPhysicObject& b, float m, CVector d, CVector p) {
  b.IsASphere();
  b.radius = 0.5f;
  b.SetMass(m);
  b.position = p;
  b.inertia.Id();
  b.inverseInertia.Id();
  const float dd[3] = {d.x, d.y, d.z};
  for (int k = 0; k < 3; ++k) {
    b.inertia.m[5 * k] = dd[k];
    b.inverseInertia.m[5 * k] = dd[k] != 0 ? 1.0f / dd[k] : 0.0f;
  }
  b.worldInertia = b.inertia;
  b.worldInverseInertia = b.inverseInertia;
  b.orientationMatrix.Id();
  b.worldMatrix = b.ActualMatrix();
  b.restCount = 10;
}

struct JtEnv {
  std::unique_ptr<CPhysic> env{new CPhysic};
  JtEnv() {
    env->SetIterations(1);
    env->stepIterations = 1;
  }
  ~JtEnv() { env->Free(); }
  CPhysic* operator->() { return env.get(); }
};

void JtExpectNear(const CVector& got, const CVector& want, float tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

TEST(Joints, TheWorldBodyIsImmovableFromTheStart) { EXPECT_EQ(FIXED.immovable, 1); }

TEST(Joints, ANewJointHasItsDefaultsAndMarksItsBodies) {
  CPhysicObject a, b;
  JtEnv e;
  CPhysicJoint* j = e->AddBaseJoint(&a, &b, JtV(2, 0, 0), JtV(0, 0, -3));
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(e->nbBaseJoints, 1);
  EXPECT_EQ(e->baseJoints[0], j);
  EXPECT_EQ(j->type, JOINT_MOBIL);
  EXPECT_EQ(j->stiffness, 1.0f);
  EXPECT_EQ(j->limitAngle, -1.0f);
  EXPECT_EQ(j->relax, 0);
  EXPECT_EQ(j->multithread, 0);
  EXPECT_EQ(j->next, nullptr);
  EXPECT_EQ(j->rowStart, nullptr);
  EXPECT_EQ(a.jointed, 1);
  EXPECT_EQ(b.jointed, 1);
  ASSERT_EQ(a.nAnchors, 1);
  ASSERT_EQ(b.nAnchors, 1);
  JtExpectNear(a.anchors[0], JtV(1, 0, 0), 1e-6f, "anchors are kept normalised");
  JtExpectNear(b.anchors[0], JtV(0, 0, -1), 1e-6f, "anchors are kept normalised");
  CPhysicJoint* f = e->AddBaseJointFixed(JtV(1, 2, 3), &a, JtV(0, 1, 0));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->obj2, &FIXED);
  EXPECT_EQ(FIXED.jointed, 0) << "the world body is never marked";
  EXPECT_EQ(FIXED.nAnchors, 0);
  JtExpectNear(f->fixedPoint, JtV(1, 2, 3), 0, "world point");
}

TEST(Joints, SlotsAndRowsOfChains) {
  CPhysicObject a, b, c;
  JtEnv e;
  CPhysicJoint* h = e->AddBaseJoint(&a, &b, JtV(0, 0, 0), JtV(0, 0, 0));
  CPhysicJoint* second = h->AddJoint(&b, &c, JtV(0, 0, 0), JtV(0, 0, 0));
  ASSERT_NE(second, nullptr);
  h->setupJacobian();
  EXPECT_EQ(h->nBodies, 3);
  EXPECT_EQ(h->nJoints, 2);
  EXPECT_EQ(h->index, 0);
  EXPECT_EQ(second->index, 1);
  EXPECT_EQ(h->bodies[0], &a);
  EXPECT_EQ(h->bodies[1], &b);
  EXPECT_EQ(h->bodies[2], &c);
  EXPECT_EQ(c.jointSlot, 2);
  EXPECT_EQ(h->nRows, 8);
  EXPECT_EQ(h->rowStart[1], 4);

  // Two fixed joints on one body: a slot of the world body for each.
  CPhysicJoint* g = e->AddBaseJointFixed(JtV(0, 0, 0), &a, JtV(0, 0, 0));
  g->Fixe(JtV(1, 0, 0), &a, JtV(0, 0, 0));
  EXPECT_EQ(g->NbreOp(), 3);
  EXPECT_EQ(g->bodies[1], &FIXED);
  EXPECT_EQ(g->bodies[2], &FIXED);

  // A joint added on a record that is not the head goes to the chain's end;
  // the rows are laid out again for the longer chain.
  CPhysicJoint* third = second->AddJointBall(&c, &a, JtV(0, 0, 0), JtV(0, 0, 0));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(second->next, third);
  h->setupJacobian();
  EXPECT_EQ(h->nJoints, 3);
  EXPECT_EQ(h->rowStart[2], 8);
  EXPECT_EQ(h->rowCount[2], 3);
  EXPECT_EQ(h->nRows, 11);
}

TEST(Joints, SpringRestLengths) {
  CPhysicObject a, b;
  JtEnv e;
  a.position = JtV(1, 0, 0);
  b.position = JtV(1, 3, 4);
  struct Case {
    const char* name;
    CPhysicJoint* joint;
    float rest;
  } cases[] = {
      {"spring: between the centres", e->AddBaseJointSpring(&a, &b, JtV(0, 0, 0), JtV(0, 0, 0), 0.5f), 5},
      // The anchor's world image (1, 2, 0) is not the world point (5, 0, 0).
      {"fixed spring head: the anchor's length", e->AddBaseSpringFixed(JtV(5, 0, 0), &a, JtV(0, 2, 0), 0.5f), 2},
      {"fixed spring member: centre to world point", nullptr, 4},
  };
  cases[2].joint = cases[0].joint->FixeSpring(JtV(5, 0, 0), &a, JtV(0, 2, 0), 0.5f);
  for (const Case& c : cases) {
    ASSERT_NE(c.joint, nullptr) << c.name;
    EXPECT_FLOAT_EQ(c.joint->restLength, c.rest) << c.name;
    EXPECT_EQ(c.joint->stiffness, 0.5f) << c.name;
    EXPECT_EQ(c.joint->stretch, 0.0f) << c.name;
  }
}

TEST(Joints, CallsPastTheLimitsRefuseAndChangeNothing) {
  std::vector<std::unique_ptr<CPhysicObject>> many;
  for (int i = 0; i < 40; ++i) many.emplace_back(new CPhysicObject);
  JtEnv e;
  // A chain of 32 slots: 31 links.
  CPhysicJoint* h = e->AddBaseJointBall(many[0].get(), many[1].get(), JtV(0, 0, 0), JtV(0, 0, 0));
  for (int i = 1; i < 31; ++i) ASSERT_NE(h->AddJointBall(many[i].get(), many[i + 1].get(), JtV(0, 0, 0), JtV(0, 0, 0)), nullptr);
  EXPECT_EQ(h->NbreOp(), 32);
  CPhysicObject full;
  full.nAnchors = PHYSIC_ANCHORS;
  CPhysicObject* fresh = many[35].get();
  struct Case {
    const char* name;
    CPhysicJoint* (*call)(CPhysic&, CPhysicJoint*, CPhysicObject*, CPhysicObject*);
    CPhysicObject* body;
  } cases[] = {
      {"a 33rd body", [](CPhysic&, CPhysicJoint* c, CPhysicObject* x, CPhysicObject*) {
         return c->AddJoint(c->bodies[31], x, JtV(0, 0, 0), JtV(0, 0, 0)); }, fresh},
      {"a joint to the world takes a 33rd slot", [](CPhysic&, CPhysicJoint* c, CPhysicObject*, CPhysicObject*) {
         return c->Fixe(JtV(0, 0, 0), c->bodies[0], JtV(0, 0, 0)); }, fresh},
      {"a 33rd anchor", [](CPhysic& p, CPhysicJoint*, CPhysicObject*, CPhysicObject* f) {
         return p.AddBaseJointFixed(JtV(0, 0, 0), f, JtV(0, 0, 0)); }, fresh},
      {"a missing body", [](CPhysic& p, CPhysicJoint*, CPhysicObject* x, CPhysicObject*) {
         return p.AddBaseJoint(x, nullptr, JtV(0, 0, 0), JtV(0, 0, 0)); }, fresh},
  };
  for (const Case& c : cases) {
    const int groups = e->nbBaseJoints, anchors = fresh->nAnchors;
    EXPECT_EQ(c.call(*e.env, h, c.body, &full), nullptr) << c.name;
    EXPECT_EQ(e->nbBaseJoints, groups) << c.name;
    EXPECT_EQ(h->Nbre(), 31) << c.name;
    EXPECT_EQ(h->NbreOp(), 32) << c.name;
    EXPECT_EQ(fresh->nAnchors, anchors) << c.name;
    EXPECT_EQ(fresh->jointed, 0) << c.name;
    EXPECT_EQ(full.nAnchors, PHYSIC_ANCHORS) << c.name;
  }
  // A full head table.
  CPhysicJoint* keep = e->baseJoints[0];
  e->baseJoints[0] = nullptr;
  const int groups = e->nbBaseJoints;
  e->nbBaseJoints = PHYSIC_BASE_JOINTS;
  EXPECT_EQ(e->AddBaseJointBall(many[36].get(), many[37].get(), JtV(0, 0, 0), JtV(0, 0, 0)), nullptr);
  EXPECT_EQ(many[36]->jointed, 0);
  e->nbBaseJoints = groups;
  e->baseJoints[0] = keep;
}

TEST(Joints, ResetDeletesEachOwnedSecondBodyOnce) {
  CPhysicObject a, b, c;
  JtEnv e;
  // Owned by the groups once they are immovable second bodies; the shared
  // one is the second body of three joints in two groups.
  CPhysicObject* shared = new CPhysicObject;
  CPhysicObject* other = new CPhysicObject;
  shared->immovable = other->immovable = 1;
  CPhysicJoint* h = e->AddBaseJointBall(&a, shared, JtV(0, 0, 0), JtV(0, 0, 0));
  h->AddJointBall(&b, shared, JtV(0, 0, 0), JtV(0, 0, 0));
  h->Fixe(JtV(0, 0, 0), &c, JtV(0, 0, 0));
  e->AddBaseJointBall(&c, shared, JtV(0, 0, 0), JtV(0, 0, 0))->AddJoint(&c, other, JtV(0, 0, 0), JtV(0, 0, 0));
  EXPECT_EQ(e->ResetObjsArray(), 2);
  EXPECT_EQ(e->nbBaseJoints, 0);
  EXPECT_EQ(e->baseJoints[0], nullptr);
  EXPECT_EQ(FIXED.immovable, 1);
  // The same through Reset, with a fresh owned body.
  CPhysicObject* third = new CPhysicObject;
  third->immovable = 1;
  e->AddBaseJoint(&a, third, JtV(0, 0, 0), JtV(0, 0, 0))->AddJoint(&b, third, JtV(0, 0, 0), JtV(0, 0, 0));
  e->Reset();
  EXPECT_EQ(e->nbBaseJoints, 0);
}

// Expected rows of the blocks, written out from their definitions.
TEST(JointBlocks, BuildersWriteTheirRows) {
  const CVector r = JtV(1, 2, 3);
  CMatrix_MxN J;
  struct Case {
    const char* name;
    int (*build)(CMatrix_MxN&, const CVector&);
    int rows;
    std::vector<float> want;
  } cases[] = {
      {"Jacobian, c = -1", [](CMatrix_MxN& m, const CVector& v) { return m.Jacobian(v, -1); }, 4,
       {0, -3, 2, -1, 0, 0, /**/ 3, 0, -1, 0, -1, 0, /**/ -2, 1, 0, 0, 0, -1, /**/ 1, 2, 3, 0, 0, 0}},
      {"JacobianSpring, c = 1, k = 0.5", [](CMatrix_MxN& m, const CVector& v) { return m.JacobianSpring(v, 1, 0.5f); },
       4, {0, 3, -2, 0.5f, 0, 0, /**/ -3, 0, 1, 0, 0.5f, 0, /**/ 2, -1, 0, 0, 0, 0.5f, /**/ 1, 2, 3, 0, 0, 0}},
      {"Jacobian3, c = 1", [](CMatrix_MxN& m, const CVector& v) { return m.Jacobian3(v, 1); }, 3,
       {0, 3, -2, 1, 0, 0, /**/ -3, 0, 1, 0, 1, 0, /**/ 2, -1, 0, 0, 0, 1}},
      {"JacobianPivot, axis +z, c = -1",
       [](CMatrix_MxN& m, const CVector& v) { return m.JacobianPivot(v, JtV(0, 0, 2), -1); }, 6,
       {0, -3, 2, -1, 0, 0, /**/ 3, 0, -1, 0, -1, 0, /**/ -2, 1, 0, 0, 0, -1,
        /**/ 0, -1, 0, 0, 0, 0, /**/ 1, 0, 0, 0, 0, 0, /**/ 1, 2, 3, 0, 0, 0}},
      {"JacobianPivotFixe drops the lever row",
       [](CMatrix_MxN& m, const CVector& v) { return m.JacobianPivotFixe(v, JtV(0, 0, 2), 1); }, 5,
       {0, 3, -2, 1, 0, 0, /**/ -3, 0, 1, 0, 1, 0, /**/ 2, -1, 0, 0, 0, 1,
        /**/ 0, -1, 0, 0, 0, 0, /**/ 1, 0, 0, 0, 0, 0}},
      // n = (0, 1, 0), q - p = (1, 0, 0): n x (q - p) = (0, 0, -1).
      {"JacobianContact, c = 2",
       [](CMatrix_MxN& m, const CVector&) { return m.JacobianContact(JtV(1, 1, 1), JtV(0, 1, 0), JtV(2, 1, 1), 2); }, 1,
       {0, 2, 0, 0, 0, -2}},
  };
  for (const Case& c : cases) {
    // The target is resized (and cleared) from whatever it held.
    J.Init(7, 7);
    for (int i = 0; i < 49; ++i) J.m[i] = 9;
    ASSERT_EQ(c.build(J, r), 1) << c.name;
    ASSERT_EQ(J.rows, c.rows) << c.name;
    ASSERT_EQ(J.columns, 6) << c.name;
    for (int i = 0; i < c.rows * 6; ++i) EXPECT_FLOAT_EQ(J.m[i], c.want[static_cast<size_t>(i)]) << c.name << " " << i;
  }
}

TEST(JointBlocks, HingeVectorsAcrossTheAxis) {
  struct Case {
    CVector axis, u, w;
  } cases[] = {
      {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
      {{0, 3, 0}, {-1, 0, 0}, {0, 0, 1}},  // normalised first
      {{0, 0, 0}, {0, -1, 0}, {0, 0, 0}},  // a zero axis stays zero
  };
  CMatrix_MxN J;
  for (const Case& c : cases) {
    ASSERT_EQ(J.JacobianPivot(JtV(0, 0, 0), c.axis, 1), 1);
    JtExpectNear(JtV(J.m[18], J.m[19], J.m[20]), c.u, 1e-6f, "u");
    JtExpectNear(JtV(J.m[24], J.m[25], J.m[26]), c.w, 1e-6f, "w");
  }
}

TEST(JointBlocks, ABallBetweenTwoBodiesFillsTheSaddlePointRows) {
  CPhysicObject a, b;
  JtEnv e;
  JtBody(a, 1, JtV(1, 1, 1), JtV(0, 0, 0));
  JtBody(b, 1, JtV(1, 1, 1), JtV(1, 0, 0));
  CPhysicJoint* h = e->AddBaseJointBall(&a, &b, JtV(0.5f, 0.25f, 0), JtV(-0.5f, 0.25f, 0.5f));
  h->setupJacobian();
  const int N = 6 * h->nBodies + h->nRows;
  ASSERT_EQ(N, 15);
  CMatrix_MxN A, B1, B2;
  A.Init(N, N);
  h->BigJacobianPatch(&A, 12, -1);
  B1.Jacobian3(JtV(0.5f, 0.25f, 0), 1);
  B2.Jacobian3(JtV(-0.5f, 0.25f, 0.5f), -1);
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 6; ++c) {
      EXPECT_EQ(A.m[(12 + i) * N + c], B1.m[i * 6 + c]) << i << " " << c;
      EXPECT_EQ(A.m[(12 + i) * N + 6 + c], B2.m[i * 6 + c]) << i << " " << c;
      EXPECT_EQ(A.m[c * N + 12 + i], -B1.m[i * 6 + c]) << i << " " << c;
      EXPECT_EQ(A.m[(6 + c) * N + 12 + i], -B2.m[i * 6 + c]) << i << " " << c;
    }
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 12; ++c) EXPECT_EQ(A.m[r * N + c], 0.0f) << "the mass part is the caller's";

  // A fixed joint has three rows and no block for the world body.
  CPhysicJoint* f = e->AddBaseJointFixed(JtV(0, 0, 0), &a, JtV(0, 1, 0));
  std::unique_ptr<CMatrix_MxN> J(f->BigJacobian());
  ASSERT_EQ(J->rows, 3);
  ASSERT_EQ(J->columns, 12);
  for (int i = 0; i < 3; ++i)
    for (int c = 6; c < 12; ++c) EXPECT_EQ(J->m[i * 12 + c], 0.0f);
  EXPECT_EQ(J->m[3], 1.0f);
}

TEST(JointBlocks, ABlockPatchWritesOnlyInsideTheMatrix) {
  CMatrix_MxN A, B;
  A.Init(3, 4);
  B.Init(2, 2);
  B.m[0] = 1, B.m[1] = 2, B.m[2] = 3, B.m[3] = 4;
  // Rows 1 + 0 and 2, columns 2 and 3; the mirror places (2..3, 1..2) only
  // where they fall inside 3 x 4.
  PatchMatandtMat(&A, 1, 0, 2, &B);
  const float want[12] = {0, 0, 0, 0, /**/ 0, 0, 1, 2, /**/ 0, -1, -3, 4};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(A.m[i], want[i]) << i;
  PatchMatandtMat(&A, 40, 0, -7, &B);  // wholly outside: nothing
  for (int i = 0; i < 12; ++i) EXPECT_EQ(A.m[i], want[i]) << i;
  PatchMatandtMat(nullptr, 0, 0, 0, &B);
  PatchMatandtMat(&A, 0, 0, 0, nullptr);
}

// A chain grown past a group's slots through a record that is not its head
// is left alone by the solver.
TEST(JointSolve, AChainPastTheSlotsIsNotSolved) {
  std::vector<std::unique_ptr<CPhysicObject>> many;
  for (int i = 0; i < 40; ++i) {
    many.emplace_back(new CPhysicObject);
    JtBody(*many.back(), 1, JtV(1, 1, 1), JtV(static_cast<float>(i), 0, 0));
    many.back()->velocity = JtV(0, 1, 0);
  }
  JtEnv e;
  CPhysicJoint* h = e->AddBaseJointBall(many[0].get(), many[1].get(), JtV(0.5f, 0, 0), JtV(-0.5f, 0, 0));
  for (int i = 1; i < 39; ++i) ASSERT_NE(h->Last()->AddJointBall(many[i].get(), many[i + 1].get(), JtV(0.5f, 0, 0), JtV(-0.5f, 0, 0)), nullptr) << i;
  e->ProcessBaseJoints(0, 0.1f, 0.1f);
  EXPECT_EQ(h->overfull, 1);
  EXPECT_EQ(h->nSlots, JOINT_GROUP_SLOTS);
  for (auto& b : many) JtExpectNear(b->velocity, JtV(0, 1, 0), 0, "left alone");
  JtExpectNear(many[5]->position, JtV(5, 0, 0), 0, "left alone");
}

// The velocity solve of two free bodies against the saddle-point system
// solved by numpy in double (the rows built from the constraint meanings).
TEST(JointSolve, VelocitiesMatchTheDenseSolution) {
  struct Case {
    const char* name;
    int type;
    float stiffness;
    float want[12];
  } cases[] = {
      {"ball", JOINT_BALL, 1, {0.084965f, -0.174956f, 0.468908f, 0.777178f, 0.229388f, 0.439965f, 0.646940f, 0.857229f,
                               0.431293f, 0.445644f, 0.841224f, 0.120070f}},
      {"link", JOINT_MOBIL, 1, {0.154515f, -0.151296f, 0.476912f, 0.778155f, 0.238681f, 0.438733f, 0.339494f,
                                0.860949f, 0.521255f, 0.443690f, 0.822638f, 0.122535f}},
      {"spring", JOINT_SPRING, 0.5f, {0.165353f, -0.211164f, 0.446844f, 0.868251f, 0.142390f, 0.489608f, 0.218211f,
                                      0.762664f, 0.316881f, 0.263497f, 1.015220f, 0.020784f}},
      {"pivot about z", JOINT_PIVOT, 1, {0.170562f, 0.037906f, 0.585115f, 0.718585f, 0.327919f, 0.331755f, 0.170562f,
                                         0.037906f, -0.037906f, 0.562830f, 0.644163f, 0.336489f}},
  };
  for (const Case& c : cases) {
    CPhysicObject a, b;
    JtEnv e;
    JtBody(a, 2, JtV(0.5f, 0.8f, 1.1f), JtV(0, 0, 0));
    JtBody(b, 1, JtV(0.1f, 0.2f, 0.3f), JtV(1, 0.25f, -0.25f));
    a.angularVelocity = JtV(0.25f, -0.5f, 0.5f);
    a.velocity = JtV(1, 0, 0.5f);
    a.force = JtV(0, 2, 0);
    a.torque = JtV(0.1f, 0, 0);
    a.jointDamping = 0.5f;
    b.velocity = JtV(0, 1, 0);
    b.force = JtV(0, 1, 0);
    const CVector a1 = JtV(0.5f, 0.25f, 0), a2 = JtV(-0.5f, 0, 0.25f);
    switch (c.type) {
      case JOINT_BALL: e->AddBaseJointBall(&a, &b, a1, a2); break;
      case JOINT_MOBIL: e->AddBaseJoint(&a, &b, a1, a2); break;
      case JOINT_SPRING: e->AddBaseJointSpring(&a, &b, a1, a2, c.stiffness); break;
      default: e->AddBaseJointPivot(&a, &b, a1, a2, JtV(0, 0, 1), JtV(0, 0, 1)); break;
    }
    e->ProcessBaseJoints(0, 0.1f, 0.1f);
    const CVector got[4] = {a.angularVelocity, a.velocity, b.angularVelocity, b.velocity};
    for (int k = 0; k < 4; ++k)
      JtExpectNear(got[k], JtV(c.want[3 * k], c.want[3 * k + 1], c.want[3 * k + 2]), 2e-4f, c.name);
  }
}

TEST(JointSolve, AHingedPairMayTurnAsOneAboutAnAxisAcrossTheHinge) {
  CPhysicObject a, b;
  JtEnv e;
  JtBody(a, 1, JtV(0.4f, 0.4f, 0.4f), JtV(-0.5f, 0, 0));
  JtBody(b, 1, JtV(0.4f, 0.4f, 0.4f), JtV(0.5f, 0, 0));
  // Both turn about y through the hinge point (the origin).
  a.angularVelocity = b.angularVelocity = JtV(0, 1, 0);
  a.velocity = JtV(0, 0, 0.5f);
  b.velocity = JtV(0, 0, -0.5f);
  e->AddBaseJointPivot(&a, &b, JtV(0.5f, 0, 0), JtV(-0.5f, 0, 0), JtV(0, 0, 1), JtV(0, 0, 1));
  e->ProcessBaseJoints(0, 0.01f, 0.01f);
  JtExpectNear(a.angularVelocity, JtV(0, 1, 0), 1e-5f, "a keeps its turn");
  JtExpectNear(b.angularVelocity, JtV(0, 1, 0), 1e-5f, "b keeps its turn");
  JtExpectNear(a.velocity, JtV(0, 0, 0.5f), 1e-5f, "a");
  JtExpectNear(b.velocity, JtV(0, 0, -0.5f), 1e-5f, "b");
}

TEST(JointSolve, AFixedJointTakesBackItsDrift) {
  struct Case {
    const char* name;
    CVector anchor;
    float turn;  // degrees about z
    float ratio;  // drift after over drift before, at most
  } cases[] = {
      {"pure translation: exactly", {0, 0, 0}, 0, 1e-5f},
      {"a turned body: to first order", {0.5f, 0, 0}, 5, 0.1f},
  };
  for (const Case& c : cases) {
    CPhysicObject a;
    JtEnv e;
    JtBody(a, 2, JtV(0.4f, 0.4f, 0.4f), JtV(0, 0, 0));
    a.orientation.AxisAngle(JtV(0, 0, 1), c.turn * 3.14159265f / 180);
    a.orientationMatrix = a.ActualOrientationMatrix();
    // The world point where the anchor would be unturned, moved by a drift.
    const CVector point = c.anchor + JtV(0.03f, -0.02f, 0.01f);
    e->AddBaseJointFixed(point, &a, c.anchor);
    const float before = PhysicLength(a.position + JointLever(&a, c.anchor) - point);
    e->ProcessBaseJoints(0, 0.1f, 0.1f);
    a.orientationMatrix = a.ActualOrientationMatrix();
    const float after = PhysicLength(a.position + JointLever(&a, c.anchor) - point);
    EXPECT_LE(after, c.ratio * before + 1e-7f) << c.name << " " << before << " " << after;
  }
}

TEST(JointSolve, GroupsThatCannotMoveAndFailedSolves) {
  // Immovable bodies (owned by the group once second bodies): only the slots
  // and rotation axes change.
  {
    CPhysicObject a;
    CPhysicObject* b = new CPhysicObject;
    JtEnv e;
    JtBody(a, 0, JtV(1, 1, 1), JtV(0, 0, 0));  // no mass: counts as immovable
    JtBody(*b, 1, JtV(1, 1, 1), JtV(1, 0, 0));
    b->immovable = 1;
    a.velocity = JtV(1, 2, 3);
    a.angularVelocity = JtV(0, 0, 2);
    b->force = JtV(0, 5, 0);
    e->AddBaseJointBall(&a, b, JtV(0.5f, 0, 0), JtV(-0.5f, 0, 0));
    a.jointSlot = b->jointSlot = 7;
    e->ProcessBaseJoints(0, 0.1f, 0.1f);
    JtExpectNear(a.position, JtV(0, 0, 0), 0, "a stays");
    JtExpectNear(a.velocity, JtV(1, 2, 3), 0, "a keeps its velocity");
    JtExpectNear(b->position, JtV(1, 0, 0), 0, "b stays");
    JtExpectNear(a.rotationAxis, JtV(0, 0, 1), 1e-6f, "rotation axis");
    EXPECT_EQ(a.jointSlot, 0);
    EXPECT_EQ(b->jointSlot, 1);
    EXPECT_EQ(a.resting, 0);
  }
  // A body without inertia makes the system singular: the free move, and no
  // positional correction.
  {
    CPhysicObject a;
    JtEnv e;
    JtBody(a, 2, JtV(0, 0, 0), JtV(0, 0, 0));
    a.velocity = JtV(1, 0, 0);
    a.force = JtV(0, 4, 0);
    e->AddBaseJointFixed(JtV(0, 1, 0), &a, JtV(0, 0, 0));
    e->ProcessBaseJoints(0, 0.1f, 0.1f);
    JtExpectNear(a.velocity, JtV(1, 0.2f, 0), 1e-6f, "free move");
    JtExpectNear(a.position, JtV(0.1f, 0, 0), 1e-6f, "no correction");
  }
}

TEST(JointSolve, ARelaxedGroupMovesFreelyAndKeepsAwake) {
  CPhysicObject a;
  JtEnv e;
  e->setStaticDeterminationMethod(7);
  JtBody(a, 2, JtV(0.4f, 0.4f, 0.4f), JtV(0, 0, 0));
  a.restCount = 0;
  a.velocity = JtV(1, 0, 0);
  a.force = JtV(0, 4, 0);
  CPhysicJoint* h = e->AddBaseJointFixed(JtV(0, 0, 0), &a, JtV(0, 0, 0));
  h->relax = 1;
  e->ProcessBaseJoints(0, 0.1f, 0.1f);
  JtExpectNear(a.velocity, JtV(1, 0.2f, 0), 1e-6f, "momentum form");
  EXPECT_EQ(a.restCount, 7);
  JtExpectNear(a.displacement, JtV(0.1f, 0, 0), 1e-6f, "the free move's displacement");
  // The positional solve holds it to the point.
  JtExpectNear(a.position, JtV(0, 0, 0), 1e-6f, "held");
}

TEST(JointSolve, BendLimits) {
  const float t = 0.5f;
  struct Case {
    const char* name;
    CVector r1, r2;
    float limit;
    CVector axis;  // rotation axis of body 1 after the solve
  } cases[] = {
      {"straight, with a limit", {0.5f, 0, 0}, {-0.5f, 0, 0}, 0.3f, {1, 0, 0}},
      {"bent within the limit", {0.5f, 0, 0}, {-0.5f * std::cos(t), 0.5f * std::sin(t), 0}, 0.6f, {1, 0, 0}},
      {"bent past the limit", {0.5f, 0, 0}, {-0.5f * std::cos(t), 0.5f * std::sin(t), 0}, 0.3f, {1, 0, 0.2f}},
      {"no limit", {0.5f, 0, 0}, {-0.5f * std::cos(t), 0.5f * std::sin(t), 0}, -1, {1, 0, 0}},
      {"opposite levers, cosine rounded past 1", {0.1f, 0.2f, 0.3f}, {-0.3f, -0.6f, -0.9f}, 0.1f, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    CPhysicObject a, b;
    JtEnv e;
    JtBody(a, 1, JtV(1, 1, 1), JtV(0, 0, 0));
    JtBody(b, 1, JtV(1, 1, 1), c.r1 - c.r2);
    a.angularVelocity = JtV(3, 0, 0);
    e->AddBaseJointBall(&a, &b, c.r1, c.r2)->limitAngle = c.limit;
    e->ProcessBaseJoints(0, 0.01f, 0.01f);
    JtExpectNear(a.rotationAxis, c.axis, 1e-5f, c.name);
  }
}

TEST(JointSprings, ForcesOfTheSpringPass) {
  struct Case {
    const char* name;
    bool world;
    CVector p2;  // second body, or world point
    float dt;
    CVector f1, f2;
  } cases[] = {
      // Rest length 2 made at (2, 0, 0); stretched by 1 along -x from body 1.
      {"stretched spring", false, {3, 0, 0}, 0.01f, {30, 0, 0}, {-30, 0, 0}},
      {"spring at rest", false, {2, 0, 0}, 0.01f, {0, 0, 0}, {0, 0, 0}},
      {"coincident ends", false, {0, 0, 0}, 0.01f, {0, 0, 0}, {0, 0, 0}},
      // Rest length 2 (the anchor); 1 away from the point: stretch -1.
      {"fixed spring", true, {0, 1, 0}, 0.01f, {0, -15, 0}, {0, 0, 0}},
      // Over a long iteration the pull stops where it would carry the bodies
      // a quarter of the stretch: 0.25 x 1 / ((1 + 1) x 1 x 1).
      {"stiff spring over a long iteration", false, {3, 0, 0}, 1, {0.125f, 0, 0}, {-0.125f, 0, 0}},
      {"stiff fixed spring over a long iteration", true, {0, 1, 0}, 1, {0, -0.25f, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    CPhysicObject a, b;
    JtEnv e;
    e->stepIterations = 3;
    e->subStep = c.dt;
    JtBody(a, 1, JtV(1, 1, 1), JtV(0, 0, 0));
    JtBody(b, 1, JtV(1, 1, 1), JtV(2, 0, 0));
    CPhysicJoint* j = c.world ? e->AddBaseSpringFixed(c.p2, &a, JtV(0, 2, 0), 1)
                              : e->AddBaseJointSpring(&a, &b, JtV(0, 0, 0), JtV(0, 0, 0), 1);
    if (!c.world) b.position = c.p2;
    e->JointSpringForces();
    JtExpectNear(a.force, c.f1, 1e-4f, c.name);
    JtExpectNear(b.force, c.f2, 1e-4f, c.name);
    if (!c.world) {
      EXPECT_FLOAT_EQ(j->stretch, PhysicLength(c.p2) - 2) << c.name;
    }
    // A spring at rest has no positional error either: the solve leaves the
    // bodies where their velocities take them.
    if (!c.world && c.p2.x == 2 && c.dt < 1) {
      e->ProcessBaseJoints(0, 0.1f, 0.1f);
      JtExpectNear(a.position, JtV(0, 0, 0), 1e-6f, c.name);
      JtExpectNear(b.position, JtV(2, 0, 0), 1e-6f, c.name);
    }
  }
}

// In a step: a chain hung from a fixed point stays together, and jointed
// bodies never collide with each other.
TEST(JointSolve, AHangingChainInTheStepKeepsItsLinks) {
  for (int pooled : {0, 1}) {
    const int saved = PhysicMultithreadToggle;
    PhysicMultithreadToggle = pooled;
    CPhysicObject body[4];
    JtEnv e;
    e->nThreads = 2;
    e->SetIterations(10);
    e->SetTimeInterval(1.0f / 60);
    e->SetGravity(9.81f);
    e->setStaticDeterminationMethod(1);
    e->enableEvents();
    for (int i = 0; i < 4; ++i) {
      body[i].IsASphere();
      body[i].radius = 0.5f;
      body[i].SetMass(1);
      body[i].restCount = 10;
      body[i].position = JtV(static_cast<float>(i), 0, 0);
      e->NewObject(&body[i], true);
    }
    e->Init();
    CPhysicJoint* h = e->AddBaseJointFixed(JtV(-0.5f, 0, 0), &body[0], JtV(-0.5f, 0, 0));
    for (int i = 0; i < 3; ++i) h->AddJointBall(&body[i], &body[i + 1], JtV(0.5f, 0, 0), JtV(-0.5f, 0, 0));
    h->multithread = 1;
    float worst = 0, lowest = 0;
    for (int s = 0; s < 120; ++s) {
      e->CalculateScene();
      lowest = std::fmax(lowest, body[3].position.y);
      EXPECT_EQ(e->events.Count(), 0) << s;
      for (int i = 0; i < 3; ++i) {
        const CVector p1 = body[i].position + JointLever(&body[i], JtV(0.5f, 0, 0));
        const CVector p2 = body[i + 1].position + JointLever(&body[i + 1], JtV(-0.5f, 0, 0));
        worst = std::fmax(worst, PhysicLength(p1 - p2));
      }
    }
    EXPECT_LT(worst, 0.01f) << pooled;
    EXPECT_GT(lowest, 3.0f) << "the chain swung down";
    PhysicMultithreadToggle = saved;
  }
}

// Springs pull their bodies back toward the rest length over the iterations,
// without overshooting it, whether stretched or compressed.
TEST(JointSprings, ThePositionalSolveMovesTowardTheRestLength) {
  struct Case {
    const char* name;
    bool world;
    float start;  // distance at the start; the rest length is 2
  } cases[] = {
      {"stretched spring", false, 3.5f},
      {"compressed spring", false, 1.0f},
      {"stretched fixed spring", true, 4.0f},
      {"compressed fixed spring", true, 0.5f},
  };
  for (const Case& c : cases) {
    CPhysicObject a, b;
    JtEnv e;
    e->stepIterations = 10;
    JtBody(a, 1, JtV(0.4f, 0.4f, 0.4f), JtV(0, 0, 0));
    JtBody(b, 1, JtV(0.4f, 0.4f, 0.4f), JtV(2, 0, 0));
    if (c.world)
      e->AddBaseJointFixed(JtV(-1, -1, 0), &b, JtV(0, 0, 0))->FixeSpring(JtV(0, 0, 0), &a, JtV(0, 0, 0), 1)->restLength = 2;
    else
      e->AddBaseJointSpring(&a, &b, JtV(0, 0, 0), JtV(0, 0, 0), 1);
    a.position = JtV(2 - c.start, 0, 0);
    const CVector far = c.world ? JtV(0, 0, 0) : b.position;
    const float lo = std::fmin(c.start, 2) - 1e-3f, hi = std::fmax(c.start, 2) + 1e-3f;
    float d = c.start;
    for (int k = 0; k < 60; ++k) {
      a.force = b.force = JtV(0, 0, 0);
      a.velocity = b.velocity = JtV(0, 0, 0);
      e->JointSpringForces();
      e->ProcessBaseJoints(0, 0.01f, 0.01f);
      d = PhysicLength(a.position - (c.world ? far : b.position));
      ASSERT_GE(d, lo) << c.name << " " << k;
      ASSERT_LE(d, hi) << c.name << " " << k;
    }
    EXPECT_NEAR(d, 2, 0.05f) << c.name;
  }
}

}  // namespace
