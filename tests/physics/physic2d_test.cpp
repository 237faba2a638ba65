// The 2D world: bodies, outlines and joints, the pair tests, the step's
// integration, sleeping, joint solve and springs, and the guards on bad input.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/matrix_mxn.h"
#include "physics/physic2d.h"
#include "physics2d_reference.h"

namespace {

std::unique_ptr<CPhysic2D> twodWorld() { return std::unique_ptr<CPhysic2D>(new CPhysic2D); }

// An outline body of the given local segments (start, end).
void twodSegments(CPhysicObject2D* b, std::initializer_list<float> xy) {
  const float* p = xy.begin();
  for (size_t i = 0; i + 3 < xy.size(); i += 4) b->add(p[i + 2], p[i + 3], p[i], p[i + 1]);
}

TEST(Physic2DWorld, IdentifiersNameTheSlots) {
  auto w = twodWorld();
  CPhysicObject2D* s = w->addStatic();
  CPhysicObject2D* d0 = w->addDynamic();
  CPhysicObject2D* d1 = w->addDynamicBall(2.0f);
  struct Row { CPhysicObject2D* body; int id, shape, kind; float mass; };
  const Row rows[] = {{s, 0, PHYSIC2D_OUTLINE, PHYSIC2D_STATIC, 0.0f},
                      {d0, -1, PHYSIC2D_OUTLINE, PHYSIC2D_DYNAMIC, 0.1f},
                      {d1, -2, PHYSIC2D_BALL, PHYSIC2D_DYNAMIC, 0.1f}};
  for (const Row& r : rows) {
    ASSERT_NE(r.body, nullptr);
    EXPECT_EQ(r.body->identifier, r.id);
    EXPECT_EQ(r.body->shape, r.shape);
    EXPECT_EQ(r.body->kind, r.kind);
    EXPECT_FLOAT_EQ(r.body->mass, r.mass);
    EXPECT_EQ(r.body->wakeCounter, 1);
    EXPECT_EQ(r.body->jointGroup, -1);
    EXPECT_FLOAT_EQ(r.body->momentum, 8.0f);
  }
  EXPECT_FLOAT_EQ(d1->radius, 2.0f);
  EXPECT_EQ(s->staticMarker, 1);
}

TEST(Physic2DWorld, SegmentsBoxesAndCentring) {
  auto w = twodWorld();
  CPhysicObject2D* b = w->addDynamic();
  b->position.x = 3, b->position.y = 4;
  b->add(10, 0, 0, 0);
  const CSeg2D* s = b->outline[0];
  EXPECT_EQ(s->startX, 0.0f);
  EXPECT_EQ(s->endX, 10.0f);
  EXPECT_EQ(b->boxMin.x, 0.0f);
  EXPECT_EQ(b->boxMin.y, 0.0f);
  EXPECT_EQ(b->boxMax.x, 10.0f);
  EXPECT_EQ(b->boxMax.y, 0.0f);
  EXPECT_FLOAT_EQ(b->radius, 10.0f);
  b->center();
  EXPECT_EQ(s->startX, -5.0f);
  EXPECT_EQ(s->endX, 5.0f);
  EXPECT_EQ(s->startY, 0.0f);
  EXPECT_EQ(b->boxMin.x, -5.0f);
  EXPECT_EQ(b->boxMax.y, 0.0f);
  EXPECT_EQ(b->position.x, 3.0f);
  EXPECT_EQ(b->position.y, 4.0f);
  // Far coordinates are boxed too.
  CPhysicObject2D* far = w->addStatic();
  far->add(300000, 200000, 250000, 100000);
  EXPECT_EQ(far->boxMin.x, 250000.0f);
  EXPECT_EQ(far->boxMax.y, 200000.0f);
}

TEST(Physic2DWorld, WorldSegmentsAndInertia) {
  // Expected values: python (math) on the transform and inertia formulas.
  auto w = twodWorld();
  CPhysicObject2D* box = w->addDynamic();
  twodSegments(box, {-1, -0.5f, 1, -0.5f, 1, -0.5f, 1, 0.5f});
  box->angle = 0.5235988f;  // 30 degrees
  box->position.x = 1, box->position.y = 2;
  box->calculate();
  const CSeg2D* s = box->outline[1];
  EXPECT_NEAR(s->worldStartX, 1.6160254f, 1e-5);
  EXPECT_NEAR(s->worldStartY, 1.0669873f, 1e-5);
  EXPECT_NEAR(s->worldEndX, 2.1160254f, 1e-5);
  EXPECT_NEAR(s->worldEndY, 1.9330127f, 1e-5);
  // w = 2, h = 1: v = (1, 2); o0 = 1.2 / (0.1 * 5), o1 = o0 / 4.
  EXPECT_NEAR(box->rotatedInertia[0], 1.05f, 1e-5);
  EXPECT_NEAR(box->rotatedInertia[1], 0.7794229f, 1e-5);
  EXPECT_NEAR(box->rotatedInertia[3], 1.95f, 1e-5);
  EXPECT_NEAR(box->massFactor, 33.541020f, 1e-4);

  struct Row { const char* name; int shape; float radius, mass; float xy[4]; float inertia, factor; };
  const Row rows[] = {
      {"ball", PHYSIC2D_BALL, 1.0f, 0.1f, {0, 0, 0, 0}, 9.75f, 15.0f},
      {"ball of radius 0", PHYSIC2D_BALL, 0.0f, 0.1f, {0, 0, 0, 0}, 0.0f, 0.0f},
      {"ball of mass 0", PHYSIC2D_BALL, 1.0f, 0.0f, {0, 0, 0, 0}, 0.0f, 0.0f},
      {"ball of mass NaN", PHYSIC2D_BALL, 1.0f, NAN, {0, 0, 0, 0}, 0.0f, 0.0f},
      {"flat outline counts as square", PHYSIC2D_OUTLINE, 0, 0.1f, {0, 0, 4, 0}, 0.75f, 60.0f},
      {"empty outline", PHYSIC2D_OUTLINE, 0, 0.1f, {0, 0, 0, 0}, 0.0f, 0.0f},
  };
  for (const Row& r : rows) {
    CPhysicObject2D* b = r.shape == PHYSIC2D_BALL ? w->addDynamicBall(r.radius) : w->addDynamic();
    b->mass = r.mass;
    if (r.xy[2] != 0) b->add(r.xy[2], r.xy[3], r.xy[0], r.xy[1]);
    b->calculate();
    EXPECT_NEAR(b->rotatedInertia[0], r.inertia, 1e-5) << r.name;
    EXPECT_NEAR(b->rotatedInertia[3], r.inertia, 1e-5) << r.name;
    EXPECT_NEAR(b->massFactor, r.factor, 1e-4) << r.name;
  }
}

TEST(Physic2DWorld, DeletingMovesTheLaterBodiesDown) {
  auto w = twodWorld();
  CPhysicObject2D* d[3];
  for (auto& p : d) p = w->addDynamicBall(1);
  struct Row { int slot, count; };
  for (const Row& r : {Row{-1, 3}, Row{3, 3}, Row{0, 2}}) {
    w->delDynamic(r.slot);
    EXPECT_EQ(w->dynamicCount, r.count) << r.slot;
  }
  EXPECT_EQ(w->dynamics[0], d[1]);
  EXPECT_EQ(w->dynamics[1], d[2]);
  EXPECT_EQ(w->dynamics[2], nullptr);
  EXPECT_EQ(d[1]->identifier, -1);
  EXPECT_EQ(d[2]->identifier, -2);
  CPhysicObject2D* s0 = w->addStatic();
  CPhysicObject2D* s1 = w->addStatic();
  (void)s0;
  w->delStatic(0);
  EXPECT_EQ(w->statics[0], s1);
  EXPECT_EQ(s1->identifier, 0);
}

TEST(Physic2DWorld, TablesRefuseWhenFull) {
  auto w = twodWorld();
  for (int i = 0; i < PHYSIC2D_BODIES; i++) {
    ASSERT_NE(w->addStatic(), nullptr);
    ASSERT_NE(w->addDynamic(), nullptr);
  }
  EXPECT_EQ(w->addStatic(), nullptr);
  EXPECT_EQ(w->addDynamic(), nullptr);
  EXPECT_EQ(w->addDynamicBall(1), nullptr);
  EXPECT_EQ(w->staticCount, PHYSIC2D_BODIES);
  EXPECT_EQ(w->dynamicCount, PHYSIC2D_BODIES);
  CPhysicObject2D* a = w->dynamics[0];
  CPhysicObject2D* b = w->dynamics[1];
  for (int j = 0; j < PHYSIC2D_GROUP_JOINTS; j++) ASSERT_EQ(w->addJoint(a, b, 0, 0), j);
  EXPECT_EQ(w->addJoint(a, b, 0, 0), -1);
  EXPECT_EQ(w->jointCount[0], PHYSIC2D_GROUP_JOINTS);
}

TEST(Physic2DWorld, JointAddsRefuseBadGroupsAndForeignBodies) {
  auto w = twodWorld();
  auto other = twodWorld();
  CPhysicObject2D* a = w->addDynamicBall(1);
  CPhysicObject2D* b = w->addDynamicBall(1);
  CPhysicObject2D* foreign = other->addDynamicBall(1);
  struct Row { const char* name; int group; CPhysicObject2D *a, *b, *fixedBody; };
  const Row rows[] = {{"group -1", -1, a, b, a},
                      {"group 64", 64, a, b, a},
                      {"null body", 0, nullptr, b, nullptr},
                      {"null second body", 0, a, nullptr, nullptr},
                      {"foreign body", 0, a, foreign, foreign}};
  for (const Row& r : rows) {
    w->currentGroup = r.group;
    EXPECT_EQ(w->addSpring(r.a, r.b, 0, 0, 1), -1) << r.name;
    EXPECT_EQ(w->addJointFixe(r.fixedBody, 0, 0), -1) << r.name;
  }
  EXPECT_EQ(w->groupsInUse, 0);
  EXPECT_EQ(a->inJoint, 0);
  EXPECT_EQ(b->inJoint, 0);
  w->currentGroup = 5;
  EXPECT_EQ(w->addJoint(a, b, 0, 0), 0);
  EXPECT_EQ(w->groupsInUse, 6);
  EXPECT_EQ(a->jointGroup, 5);
  EXPECT_EQ(a->inJoint, 1);
}

TEST(Physic2DWorld, JointRecordsAndRemoval) {
  auto w = twodWorld();
  CPhysicObject2D* a = w->addDynamicBall(1);
  CPhysicObject2D* b = w->addDynamicBall(1);
  a->position.x = 1, a->angle = 0.5235988f;
  b->position.x = 4;
  EXPECT_EQ(w->addJoint(b, a, 2, 1), 0);
  EXPECT_EQ(w->addSpring(a, b, 2, 1, 3.0f, 7.0f), 1);
  EXPECT_EQ(w->addJointFixe(a, 2, 1), 2);
  const CPhysicJoint2D& sp = w->joints[0][1];
  EXPECT_TRUE(sp.spring);
  EXPECT_FALSE(sp.pivot);
  EXPECT_FLOAT_EQ(sp.restLength, 3.0f);
  EXPECT_FLOAT_EQ(sp.limit, 7.0f);
  // (1, 1) from a's position, taken to a's frame turned by 30 degrees (python).
  EXPECT_NEAR(sp.anchorA.x, 0.3660254f, 1e-6);
  EXPECT_NEAR(sp.anchorA.y, 1.3660254f, 1e-6);
  EXPECT_NEAR(sp.anchorB.x, -2.0f, 1e-6);
  EXPECT_EQ(w->joints[0][2].bodyB, nullptr);
  EXPECT_FLOAT_EQ(w->joints[0][2].fixedPoint.x, 2.0f);
  EXPECT_FLOAT_EQ(w->joints[0][0].limit, -1.0f);

  w->delJoint(a, b);  // the spring, not the link made from b to a
  ASSERT_EQ(w->jointCount[0], 2);
  EXPECT_EQ(w->joints[0][0].bodyA, b);
  EXPECT_TRUE(w->joints[0][1].fixed);
  for (int bad : {-1, 2}) w->delJoint(bad);
  EXPECT_EQ(w->jointCount[0], 2);
  w->delJoint(a);
  EXPECT_EQ(w->jointCount[0], 1);
  EXPECT_EQ(a->inJoint, 1);  // kept after its joints are gone
}

TEST(Physic2DWorld, DeletingABodyRemovesEveryJointThatNamesIt) {
  auto w = twodWorld();
  CPhysicObject2D* a = w->addDynamicBall(1);
  CPhysicObject2D* b = w->addDynamicBall(1);
  CPhysicObject2D* c = w->addDynamicBall(1);
  w->addJoint(a, b, 0, 0);
  w->addJoint(b, c, 0, 0);
  w->currentGroup = 3;
  w->addJointFixe(b, 0, 0);
  w->addPivot(a, c, 0, 0);
  w->delDynamic(1);
  EXPECT_EQ(w->jointCount[0], 0);
  ASSERT_EQ(w->jointCount[3], 1);
  EXPECT_EQ(w->joints[3][0].bodyA, a);
  EXPECT_EQ(w->joints[3][0].bodyB, c);
  w->process(0.1f);  // nothing left points at the deleted body
}

TEST(Physic2DWorld, BigJacobianBlocks) {
  auto w = twodWorld();
  CPhysicObject2D* a = w->addDynamicBall(1);
  CPhysicObject2D* b = w->addDynamicBall(1);
  b->position.x = 2;
  w->addJoint(a, b, 1, 0.5f);
  w->addPivot(a, b, 1, 0.5f);
  w->addSpring(a, b, 1, 0.5f, 1);
  w->addJointFixe(a, 1, 0.5f);
  // levers (1, 0.5) from a and (-1, 0.5) from b
  struct Row { int joint; float J[12]; };
  const Row rows[] = {
      {0, {0.5f, 1, 0, -0.5f, -1, 0, -1, 0, 1, -1, 0, -1}},
      {1, {0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1}},
      {2, {0.5f, 0.02f, 0, -0.5f, -0.02f, 0, -1, 0, 0.02f, -1, 0, -0.02f}},
      {3, {0.5f, 1, 0, -1, 0, 1}},
  };
  for (const Row& r : rows) {
    std::unique_ptr<CMatrix_MxN> J(w->joints[0][r.joint].BigJacobian());
    const int cols = r.joint == 3 ? 3 : 6;
    ASSERT_EQ(J->rows, 2);
    ASSERT_EQ(J->columns, cols);
    for (int i = 0; i < 2 * cols; i++) EXPECT_NEAR(J->m[i], r.J[i], 1e-6) << r.joint << " " << i;
  }
  // A builder reshapes a matrix of another size.
  CMatrix_MxN M;
  M.Init(3, 2);
  M.Jacobian2DPivot(5, 5, -1);
  EXPECT_EQ(M.rows, 2);
  EXPECT_EQ(M.columns, 3);
  EXPECT_EQ(M.m[1], -1.0f);
  EXPECT_EQ(M.m[0], 0.0f);
}

struct TwodContact { float x, y, nx, ny; int other; float depth; };

void twodExpectContacts(const CPhysic2D& w, std::initializer_list<TwodContact> expected,
                        const char* name) {
  ASSERT_EQ(w.contactCount, (int)expected.size()) << name;
  int k = 0;
  for (const TwodContact& c : expected) {
    EXPECT_NEAR(w.contactX[k], c.x, 1e-5) << name << " " << k;
    EXPECT_NEAR(w.contactY[k], c.y, 1e-5) << name << " " << k;
    EXPECT_NEAR(w.normalX[k], c.nx, 1e-5) << name << " " << k;
    EXPECT_NEAR(w.normalY[k], c.ny, 1e-5) << name << " " << k;
    EXPECT_EQ(w.contactOther[k], c.other) << name << " " << k;
    EXPECT_NEAR(w.contactDepth[k], c.depth, 1e-5) << name << " " << k;
    k++;
  }
}

TEST(Physic2DContacts, PairTests) {
  const float h3 = 0.8660254f;
  struct Ball { float x, y, r; };
  struct Row {
    const char* name;
    Ball a;        // tested body: a ball, or an outline when r < 0
    Ball b;        // other body: a ball, or a static outline when r < 0
    float segA[4], segB[4];
    std::initializer_list<TwodContact> expected;
  };
  const Row rows[] = {
      {"balls overlapping", {0, 0, 1}, {1.5f, 0, 1}, {}, {}, {{1, 0, -1, 0, -2, 0.5f}}},
      {"balls exactly touching", {0, 0, 1}, {2, 0, 1}, {}, {}, {}},
      {"coincident centres", {0, 0, 1}, {0, 0, 1}, {}, {}, {}},
      {"ball over a segment", {0, 0.5f, 1}, {0, 0, -1}, {}, {-2, 0, 2, 0},
       {{h3, 0, -h3, 0.5f, 0, 0}, {-h3, 0, h3, 0.5f, 0, 0}}},
      {"segment inside the circle", {0, 0, 3}, {0, 0, -1}, {}, {-1, 0, 1, 0}, {}},
      {"segment under a ball", {0, 0, -1}, {0, 0.5f, 1}, {-2, 0, 2, 0}, {},
       {{h3, 0, h3, -0.5f, -2, 0}, {-h3, 0, -h3, -0.5f, -2, 0}}},
      {"crossing segments", {0, 0, -1}, {0, 0, -1}, {0, -1, 0, 1}, {-1, 0, 1, 0},
       {{0, 0, 0, 1, 0, 1}}},
      {"parallel segments", {0, 0, -1}, {0, 0, -1}, {-1, 0.1f, 1, 0.1f}, {-1, 0, 1, 0}, {}},
      {"collinear segments", {0, 0, -1}, {0, 0, -1}, {-1, 0, 0.5f, 0}, {-0.5f, 0, 1, 0}, {}},
      {"point segment", {0, 0, -1}, {0, 0, -1}, {0, 0, 0, 0}, {-1, 0, 1, 0}, {}},
      {"segments meeting at their ends", {0, 0, -1}, {0, 0, -1}, {0, -1, 0, 0}, {0, 0, 1, 0},
       {{0, 0, 0, 1, 0, 1}}},
      {"segment ending on a circle", {0, 0, 1}, {0, 0, -1}, {}, {1, 0, 3, 0}, {{1, 0, -1, 0, 0, 0}}},
  };
  for (const Row& r : rows) {
    auto w = twodWorld();
    CPhysicObject2D* other;
    if (r.b.r >= 0) {
      w->addDynamicBall(9);  // so that the other ball is slot 1, identifier -2
      other = w->addDynamicBall(r.b.r);
    } else {
      other = w->addStatic();
      other->add(r.segB[2], r.segB[3], r.segB[0], r.segB[1]);
    }
    other->position.x = r.b.x, other->position.y = r.b.y;
    CPhysicObject2D* a = r.a.r >= 0 ? w->addDynamicBall(r.a.r) : w->addDynamic();
    if (r.a.r < 0) a->add(r.segA[2], r.segA[3], r.segA[0], r.segA[1]);
    a->position.x = r.a.x, a->position.y = r.a.y;
    w->calculate();
    w->contactCount = 0;
    const bool hit = w->collision(a, other);
    EXPECT_EQ(hit, r.expected.size() > 0) << r.name;
    twodExpectContacts(*w, r.expected, r.name);
  }
}

// Centres about the radius sum apart, a few roundings either way and along
// several directions: two balls touch exactly when the rounded length of the
// centres' difference is under the sum.
TEST(Physic2DContacts, BallsTouchByTheRoundedLength) {
  const float radii[][2] = {{1, 1}, {0.25f, 0.85f}, {3e-10f, 5e-10f}, {1e15f, 2e15f}};
  const float turns[] = {0, 0.3f, 0.7853982f, 1.2f};
  int touching = 0, apart = 0;
  for (const auto& r : radii)
    for (const float turn : turns)
      for (int k = -40; k <= 40; k++) {
        const float sum = r[0] + r[1], d = sum * (1 + k * 0x1p-24f);
        auto w = twodWorld();
        CPhysicObject2D* b = w->addDynamicBall(r[1]);
        CPhysicObject2D* a = w->addDynamicBall(r[0]);
        a->position.x = 0.5f, a->position.y = -0.25f;
        b->position.x = a->position.x + d * cosf(turn), b->position.y = a->position.y + d * sinf(turn);
        w->calculate();
        w->contactCount = 0;
        const float dx = a->position.x - b->position.x, dy = a->position.y - b->position.y;
        const bool touch = PhysicLength(CVector{dx, dy, 0}) < sum && (dx != 0 || dy != 0);
        EXPECT_EQ(w->collision(a, b), touch) << r[0] << " " << r[1] << " " << turn << " " << k;
        (touch ? touching : apart)++;
      }
  EXPECT_GT(touching, 100);
  EXPECT_GT(apart, 100);
}

TEST(Physic2DContacts, ContactsPastTheTableAreDropped) {
  // 40 × 40 crossing segments: 1,600 crossings for a table of 1,024.
  auto w = twodWorld();
  CPhysicObject2D* grid = w->addStatic();
  CPhysicObject2D* comb = w->addDynamic();
  for (int i = 0; i < 40; i++) {
    const float c = -10 + 0.5f * i;
    grid->add(c, 15, c, -15);
    comb->add(15, c, -15, c);
  }
  w->calculate();
  w->contactCount = 0;
  EXPECT_TRUE(w->collision(comb, grid));
  EXPECT_EQ(w->contactCount, PHYSIC2D_CONTACTS);
  EXPECT_TRUE(w->collision(comb, grid));  // the answer stands with a full table
  EXPECT_EQ(w->contactCount, PHYSIC2D_CONTACTS);
  w->subStepCount = 2;
  w->process(0.1f);
  EXPECT_TRUE(comb->hitStatic);
  EXPECT_TRUE(isfinite(comb->position.x) && isfinite(comb->position.y));
}

TEST(Physic2DContacts, CollisionOffSkipsOnlyItsOwnGroup) {
  struct Row { const char* name; int off, groupO, groupB; unsigned char hit; };
  const Row rows[] = {{"collisions on", 0, -1, -1, 1},
                      {"off, same group", 1, -1, -1, 0},
                      {"off, other group", 1, 2, -1, 1},
                      {"own flag does not stop the tester", 0, 4, 4, 1}};
  for (const Row& r : rows) {
    auto w = twodWorld();
    w->subStepCount = 1;
    CPhysicObject2D* B = w->addDynamicBall(1);
    CPhysicObject2D* O = w->addDynamicBall(1);
    O->position.x = 1.5f;
    O->collisionOff = r.off;
    O->jointGroup = r.groupO;
    B->jointGroup = r.groupB;
    B->collisionOff = 1;
    w->process(0.01f);
    EXPECT_EQ(B->hitDynamic, r.hit) << r.name;
  }
}

TEST(Physic2DStep, IntegrationForcesAndSleeping) {
  struct Row {
    const char* name;
    float gravity, radius, dt, forceX;
    int subSteps;
    float vx, vy, px, py, ax;
    unsigned char resting;
  };
  const Row rows[] = {
      {"falls with its creation acceleration", 10, 1, 0.1f, 0, 1, 0, -1, 0, -0.1f, 0, 0},
      {"force acts for one sub-step", 0, 1, 0.1f, 1, 2, 0.5f, 0, 0.025f, 0, 0, 0},
      {"slow body integrated once, then frozen", 0, 0.001f, 0.1f, 0, 2, 0, 0, 0, 0, 0, 1},
      {"no sub-steps", 10, 1, 0.1f, 0, 0, 0, 0, 0, 0, 0, 0},
      {"dt 0", 10, 1, 0.0f, 0, 1, 0, 0, 0, 0, 0, 0},
      {"dt negative", 10, 1, -0.1f, 0, 1, 0, 0, 0, 0, 0, 0},
      {"dt NaN", 10, 1, NAN, 0, 1, 0, 0, 0, 0, 0, 0},
      {"dt infinite", 10, 1, INFINITY, 0, 1, 0, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    auto w = twodWorld();
    w->gravity = r.gravity;
    CPhysicObject2D* b = w->addDynamicBall(r.radius);
    w->subStepCount = r.subSteps;
    b->force.x = r.forceX;
    b->hitStatic = b->hitDynamic = 1;
    w->process(r.dt);
    EXPECT_NEAR(b->velocity.x, r.vx, 1e-6) << r.name;
    EXPECT_NEAR(b->velocity.y, r.vy, 1e-6) << r.name;
    EXPECT_NEAR(b->position.x, r.px, 1e-6) << r.name;
    EXPECT_NEAR(b->position.y, r.py, 1e-6) << r.name;
    EXPECT_EQ(b->resting, r.resting) << r.name;
    EXPECT_EQ(b->hitStatic, 0) << r.name;
    EXPECT_EQ(b->hitDynamic, 0) << r.name;
  }
}

// A body turning at angularVelocity / mass = 1 moves its world point (1, 0) at
// (0, -1): measured over one sub-step of 0.001 from the local point's two
// poses, and as the point velocity gives it.
TEST(Physic2DStep, PointVelocityMatchesTheTurnOfASubStep) {
  auto w = twodWorld();
  w->gravity = 0;
  w->subStepCount = 1;
  CPhysicObject2D* b = w->addDynamicBall(1);
  b->mass = 2;
  b->angularVelocity = 2;
  const float h = 0.001f;
  w->process(h);
  ASSERT_EQ(b->resting, 0);
  // Local (1, 0) at angle θ lies at (cos θ, -sin θ) from the position.
  const float c = cosf(b->angle), s = sinf(b->angle);
  const float mx = (b->position.x + c - 1) / h, my = (b->position.y - s) / h;
  EXPECT_NEAR(mx, 0, 1e-3);
  EXPECT_NEAR(my, -1, 1e-3);
  float ux, uy;
  CPhysicObject2D still;
  still.mass = 2;
  still.angularVelocity = 2;
  still.pointVelocity(1, 0, &ux, &uy);
  EXPECT_NEAR(ux, 0, 1e-6);
  EXPECT_NEAR(uy, -1, 1e-6);
}

// A still ball of radius 1 without gravity is slow: its first sub-step spends
// its wake sub-step, the second freezes it.
TEST(Physic2DStep, StillLargeBallFreezesOnItsSecondSubStep) {
  auto w = twodWorld();
  w->gravity = 0;
  w->subStepCount = 1;
  CPhysicObject2D* b = w->addDynamicBall(1);
  w->process(0.01f);
  EXPECT_EQ(b->resting, 0);
  w->process(0.01f);
  EXPECT_EQ(b->resting, 1);
}

// One contact of a ball with a static segment: the answer changes the velocity
// at once, at the segment's point nearest the centre and along the direction
// from it to the centre (the segment's end (0, 0) here, up): restitution 0
// stops the normal point velocity, 1 reverses it, and an approach below the
// bounce threshold does not bounce.
TEST(Physic2DContacts, ResponseSetsTheNormalPointVelocity) {
  struct Row { const char* name; float restitution, speed, spin, after; };
  const Row rows[] = {{"restitution 0", 0, 3, 0, 0},
                      {"restitution 0, spinning", 0, 3, 0.7f, 0},
                      {"restitution 1 reverses", 1, 3, 0, 1},
                      {"below the threshold", 1, 0.3f, 0, 0}};
  for (const Row& r : rows) {
    auto w = twodWorld();
    w->gravity = 0;
    CPhysicObject2D* floor = w->addStatic();
    floor->add(5, 0, 0, 0);  // from (0, 0) to (5, 0): the circle crosses it once
    floor->restitution = r.restitution;
    CPhysicObject2D* b = w->addDynamicBall(1);
    b->mass = 1.5f;  // mass factor 1
    b->restitution = 0;
    b->position.y = 0.99f;
    b->velocity.y = -r.speed;
    b->angularVelocity = r.spin;
    w->calculate();
    w->respond(0.01f);
    ASSERT_EQ(w->contactCount, 1) << r.name;
    float ux, uy;
    b->pointVelocity(0, -0.99f, &ux, &uy);
    EXPECT_NEAR(uy, r.after * r.speed, 1e-4) << r.name;
  }
}

TEST(Physic2DStep, BodiesThatCannotMoveStayPutWithoutNaN) {
  const float bad[][2] = {{0, 8}, {-1, 8}, {NAN, 8}, {INFINITY, 8}, {0.1f, 0}, {0.1f, NAN}};
  for (const auto& mm : bad) {
    auto w = twodWorld();
    w->gravity = 10;
    w->subStepCount = 4;
    CPhysicObject2D* floor = w->addStatic();
    floor->add(5, 0, -5, 0);
    CPhysicObject2D* b = w->addDynamicBall(1);
    b->position.y = 0.5f;
    b->mass = mm[0], b->momentum = mm[1];
    CPhysicObject2D* c = w->addDynamicBall(1);
    c->position.x = 1, c->position.y = 1;
    w->addJoint(b, c, 0.5f, 0.5f);
    for (int i = 0; i < 5; i++) w->process(0.05f);
    EXPECT_EQ(b->position.x, 0.0f) << mm[0] << " " << mm[1];
    EXPECT_EQ(b->position.y, 0.5f) << mm[0] << " " << mm[1];
    for (const CPhysicObject2D* o : {b, c}) {
      EXPECT_TRUE(isfinite(o->acceleration.x) && isfinite(o->acceleration.y));
      EXPECT_TRUE(isfinite(o->velocity.x) && isfinite(o->velocity.y));
    }
  }
}

TEST(Physic2DStep, SpringForces) {
  struct Row { const char* name; float bx, ax; float accA, accB; };
  // Made at rest length 3; A then moved to ax. n points from B to A.
  const Row rows[] = {{"stretched by 1", 0, 4, -5, 5},
                      {"at its rest length", 0, 3, 0, 0},
                      {"coincident bodies", 0, 0, 0, 0}};
  for (const Row& r : rows) {
    auto w = twodWorld();
    w->subStepCount = 1;
    CPhysicObject2D* A = w->addDynamicBall(0.1f);
    CPhysicObject2D* B = w->addDynamicBall(0.1f);
    A->position.x = 3;
    w->addSpring(A, B, 1, 0, 5);
    // Keep the world anchors together so that the joint solve leaves the bodies.
    A->position.x = r.ax;
    w->joints[0][0].anchorA.x -= r.ax - 3;
    w->process(0.1f);
    EXPECT_NEAR(A->acceleration.x, r.accA, 1e-5) << r.name;
    EXPECT_NEAR(B->acceleration.x, r.accB, 1e-5) << r.name;
    EXPECT_EQ(A->acceleration.y, 0.0f) << r.name;
    EXPECT_NEAR(w->joints[0][0].stretch, r.ax - 3, 1e-5) << r.name;
  }
}

TEST(Physic2DStep, FixedJointSolve) {
  // A ball hanging from a fixed point one unit to its right; expected values from a
  // python (numpy) transcription of the two solves.
  auto w = twodWorld();
  w->gravity = 10;
  w->subStepCount = 1;
  CPhysicObject2D* b = w->addDynamicBall(0.5f);
  ASSERT_EQ(w->addJointFixe(b, 1, 0), 0);
  const float expected[3][6] = {
      {0, 0, 0, 0, -0.8888889f, -0.8888889f},
      {0.003929558f, -0.08856477f, -0.08868095f, 0, -1.777778f, -1.777778f},
      {0.03404096f, -0.2587386f, -0.261713f, 0.07841488f, -2.659694f, -2.663174f},
  };
  for (const auto& e : expected) {
    w->process(0.1f);
    const float got[6] = {b->position.x, b->position.y, b->angle,
                          b->velocity.x, b->velocity.y, b->angularVelocity};
    for (int i = 0; i < 6; i++) EXPECT_NEAR(got[i], e[i], 2e-5) << i;
  }
}

TEST(Physic2DStep, SpringJointSolve) {
  // Two balls on a spring at (1, 0.5); the second then moved 0.5 away. Two calls of
  // two sub-steps without gravity; expected values from a python (numpy)
  // transcription of the solves and the spring force.
  auto w = twodWorld();
  w->subStepCount = 2;
  CPhysicObject2D* a = w->addDynamicBall(0.1f);
  CPhysicObject2D* b = w->addDynamicBall(0.1f);
  b->position.x = 2;
  ASSERT_EQ(w->addSpring(a, b, 1, 0.5f, 0.2f), 0);
  b->position.x = 2.5f;
  const float expected[2][8] = {
      {2.505737e-05f, 0, 0.004998909f, 0.00499874f, 2.499975f, -0.004998909f, -0.00499874f,
       0.09998998f},
      {0.0008001141f, 0, 0.00995743f, 0.01499044f, 2.4992f, -0.00995743f, -0.01499044f,
       0.09967995f},
  };
  for (const auto& e : expected) {
    w->process(0.1f);
    const float got[8] = {a->position.x, a->position.y, a->angle, a->velocity.x,
                          b->position.x, b->angle,      b->velocity.x, a->acceleration.x};
    for (int i = 0; i < 8; i++) EXPECT_NEAR(got[i], e[i], 2e-6) << i;
  }
}

TEST(Physic2DStep, BendLimitsAndFailedSolves) {
  // Two bodies on a link at the origin, levers at right angles (A left, B below):
  // a limit of 100 (pi/18) halves both spins; a straight link or a fixed joint keeps them.
  struct Row { const char* name; float bx, by; int fixedLimit; float factor; };
  const Row rows[] = {{"bent link", 0, 1, 0, 0.5f},
                      {"straight link", 1, 0, 0, 1.0f},
                      {"fixed joint with a limit", 0, 1, 1, 1.0f}};
  for (const Row& r : rows) {
    float spins[2][2];
    for (int limited = 0; limited < 2; limited++) {
      auto w = twodWorld();
      w->subStepCount = 1;
      CPhysicObject2D* A = w->addDynamicBall(0.1f);
      CPhysicObject2D* B = w->addDynamicBall(0.1f);
      A->position.x = -1;
      B->position.x = r.bx, B->position.y = r.by;
      A->angularVelocity = 1, B->angularVelocity = -2;
      const float limit = limited ? 100.0f : -1.0f;
      if (r.fixedLimit) {
        w->addJointFixe(A, 0, 0, limit);
        w->addJointFixe(B, 0, 0, limit);
      } else {
        w->addJoint(A, B, 0, 0, limit);
      }
      w->process(0.01f);
      spins[limited][0] = A->angularVelocity;
      spins[limited][1] = B->angularVelocity;
    }
    EXPECT_NE(spins[0][0], 0.0f) << r.name;
    EXPECT_FLOAT_EQ(spins[1][0], spins[0][0] * r.factor) << r.name;
    EXPECT_FLOAT_EQ(spins[1][1], spins[0][1] * r.factor) << r.name;
  }

  // Two fixed joints at one point give a singular system: neither solve moves
  // the body, which keeps its offset from the fixed point.
  auto w = twodWorld();
  w->gravity = 10;
  w->subStepCount = 1;
  CPhysicObject2D* b = w->addDynamicBall(0.5f);
  b->mass = 0.5f;
  w->addJointFixe(b, 0, 0);
  w->addJointFixe(b, 0, 0);
  b->position.x = 0.25f;
  w->process(0.1f);
  EXPECT_EQ(b->position.x, 0.25f);
  EXPECT_EQ(b->position.y, 0.0f);
  EXPECT_EQ(b->velocity.y, 0.0f);
}

TEST(Physic2DStep, ResetKeepsVelocities) {
  auto w = twodWorld();
  w->gravity = 10;
  w->subStepCount = 1;
  CPhysicObject2D* b = w->addDynamicBall(1);
  b->angularVelocity = 3;
  w->process(0.1f);
  w->reset();
  EXPECT_EQ(b->acceleration.y, 0.0f);
  EXPECT_EQ(b->angularVelocity, 0.0f);
  EXPECT_FLOAT_EQ(b->velocity.y, -1.0f);
}

TEST(Physic2DStep, BallsSettleOnAFloorInsideWalls) {
  auto w = twodWorld();
  w->gravity = 10;
  w->subStepCount = 8;
  CPhysicObject2D* box = w->addStatic();
  twodSegments(box, {-5, 0, 5, 0, 5, 0, 5, 10, -5, 10, -5, 0});
  for (int i = 0; i < 12; i++) {
    CPhysicObject2D* b = w->addDynamicBall(0.4f);
    b->position.x = -3.5f + 0.9f * (i % 8) + 0.1f * (i / 8);
    b->position.y = 1 + 1.2f * (i / 8);
  }
  for (int f = 0; f < 240; f++) w->process(1.0f / 60);
  for (int i = 0; i < w->dynamicCount; i++) {
    const CPhysicObject2D* b = w->dynamics[i];
    EXPECT_TRUE(isfinite(b->position.x) && isfinite(b->position.y)) << i;
    EXPECT_GT(b->position.y, 0.0f) << i;
    EXPECT_GT(b->position.x, -5.0f) << i;
    EXPECT_LT(b->position.x, 5.0f) << i;
  }
}

// Bodies laid on the floor of a box, just apart: a ball, a 20 x 10 heap of
// balls, a tower of five boxes and ten such towers side by side. Every body
// sleeps by frame 300 where it was laid (within 1 % of the stack's height
// sideways: a lone ball does not start to roll), and the energy never rises
// above the start.
TEST(Physic2DStep, StacksComeToRestInPlace) {
  struct Row { const char* name; int layers, columns; bool boxes; };
  const Row rows[] = {{"a ball", 1, 1, false}, {"a heap of balls", 10, 20, false}, {"a tower of boxes", 5, 1, true},
                      {"ten towers of boxes", 5, 10, true}};
  for (const Row& r : rows) {
    auto w = twodWorld();
    w->gravity = 10;
    w->subStepCount = 8;
    CPhysicObject2D* box = w->addStatic();
    twodSegments(box, {-12, 0, 12, 0, 12, 0, 12, 40, 12, 40, -12, 40, -12, 40, -12, 0});
    const float side = r.boxes ? 0.6f : 0.5f, gap = 0.001f;
    for (int l = 0; l < r.layers; l++)
      for (int c = 0; c < r.columns; c++) {
        CPhysicObject2D* b = r.boxes ? w->addDynamic() : w->addDynamicBall(0.25f);
        if (r.boxes)
          twodSegments(b, {-0.3f, -0.3f, -0.3f, 0.3f, -0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, -0.3f, 0.3f, -0.3f,
                           -0.3f, -0.3f});
        b->mass = r.boxes ? 1.27f : 0.375f;
        b->position.x = -5 + float(c) * (side + gap);
        b->position.y = side / 2 + gap + float(l) * (side + gap);
      }
    const auto energy = [&w] {
      double e = 0;
      for (int i = 0; i < w->dynamicCount; i++) {
        const CPhysicObject2D* b = w->dynamics[i];
        e += b->mass * (0.5 * (b->velocity.x * b->velocity.x + b->velocity.y * b->velocity.y) + 10.0 * b->position.y);
      }
      return e;
    };
    const double start = energy();
    std::vector<float> x0;
    for (int i = 0; i < w->dynamicCount; i++) x0.push_back(w->dynamics[i]->position.x);
    double most = start;
    for (int f = 0; f < 300; f++) {
      w->process(1.0f / 60);
      most = std::max(most, energy());
    }
    EXPECT_LE(most, start) << r.name;
    for (int i = 0; i < w->dynamicCount; i++) {
      const CPhysicObject2D* b = w->dynamics[i];
      EXPECT_EQ(b->resting, 1) << r.name << ", body " << i;
      EXPECT_NEAR(b->position.x, x0[size_t(i)], 0.01f * side * float(r.layers)) << r.name << ", body " << i;
    }
  }
}

// A box asleep on the floor is a wall to a ball that comes at it slowly (0.02,
// under the wake speed of 50 times the rest level), and wakes for one that
// comes at it at 0.2; either way the ball ends asleep on top of it.
TEST(Physic2DStep, ARestingBodyWakesOnlyForAFastApproach) {
  struct Row { const char* name; float speed; bool wakes; };
  const Row rows[] = {{"slow", 0.02f, false}, {"fast", 0.2f, true}};
  for (const Row& r : rows) {
    auto w = twodWorld();
    w->gravity = 10;
    w->subStepCount = 8;
    CPhysicObject2D* floor = w->addStatic();
    twodSegments(floor, {-5, 0, 5, 0});
    CPhysicObject2D* box = w->addDynamic();
    twodSegments(box, {-0.3f, -0.3f, -0.3f, 0.3f, -0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, -0.3f, 0.3f, -0.3f, -0.3f,
                       -0.3f});
    box->mass = 1.27f;
    box->position.y = 0.301f;
    for (int f = 0; f < 120 && !box->resting; f++) w->process(1.0f / 60);
    ASSERT_EQ(box->resting, 1) << r.name;
    CPhysicObject2D* ball = w->addDynamicBall(0.25f);
    ball->mass = 0.375f;
    ball->position.y = box->position.y + 0.3f + 0.2499f;  // just touching
    ball->velocity.y = -r.speed;
    bool woke = false;
    w->subStepCount = 1;  // the same sub-steps, each looked at
    for (int f = 0; f < 120 * 8; f++) {
      w->process(1.0f / 480);
      woke = woke || !box->resting;
    }
    EXPECT_EQ(woke, r.wakes) << r.name;
    EXPECT_EQ(ball->resting, 1) << r.name;
    EXPECT_GT(ball->position.y, box->position.y + 0.5f) << r.name;
  }
}

// A box on the floor of a well as wide as itself, under a column of balls:
// it stays on the floor, the balls' push-out does not drive it through.
TEST(Physic2DStep, ABoxUnderAColumnOfBallsStaysOnTheFloor) {
  for (int balls : {1, 6, 12}) {
    auto w = twodWorld();
    w->gravity = 10;
    w->subStepCount = 8;
    CPhysicObject2D* well = w->addStatic();
    twodSegments(well, {-0.32f, 0, 0.32f, 0, 0.32f, 0, 0.32f, 20, 0.32f, 20, -0.32f, 20, -0.32f, 20, -0.32f, 0});
    CPhysicObject2D* box = w->addDynamic();
    twodSegments(box, {-0.3f, -0.3f, -0.3f, 0.3f, -0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, -0.3f, 0.3f, -0.3f, -0.3f,
                       -0.3f});
    box->mass = 1.27f;
    box->position.y = 0.3f;
    for (int i = 0; i < balls; i++) {
      CPhysicObject2D* b = w->addDynamicBall(0.25f);
      b->mass = 0.375f;
      b->position.x = 0.01f * float(i % 2);
      b->position.y = 0.9f + 0.55f * float(i);
    }
    for (int f = 0; f < 600; f++) w->process(1.0f / 60);
    EXPECT_GT(box->position.y, 0.29f) << balls << " balls";
    EXPECT_LT(box->position.y, 0.31f) << balls << " balls";
    for (int i = 1; i < w->dynamicCount; i++) EXPECT_GT(w->dynamics[i]->position.y, 0.6f) << balls << " balls, " << i;
  }
}

}  // namespace

namespace {

// A seeded scene: balls and boxes over a static floor, a chain of links hanging
// from a fixed point and a spring pair.
void twodThreadsScene(CPhysic2D* w, unsigned seed) {
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return (float)((seed >> 8) & 0xFFFF) / 65536.0f;
  };
  w->gravity = 10;
  w->subStepCount = 8;
  CPhysicObject2D* floor = w->addStatic();
  twodSegments(floor, {-12, 0, 12, 0, 12, 0, 12, 20, -12, 20, -12, 0});
  for (int i = 0; i < 30; i++) {
    CPhysicObject2D* b = w->addDynamicBall(0.3f + 0.3f * next());
    b->position.x = -10 + 20 * next(), b->position.y = 2 + 10 * next();
  }
  for (int i = 0; i < 6; i++) {
    CPhysicObject2D* b = w->addDynamic();
    twodSegments(b, {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f,
                     -0.5f, 0.5f, -0.5f, -0.5f});
    b->position.x = -8 + 3 * i, b->position.y = 14 + next();
    b->angle = next();
  }
  CPhysicObject2D* prev = nullptr;
  for (int i = 0; i < 4; i++) {
    CPhysicObject2D* b = w->addDynamicBall(0.2f);
    b->position.x = 5 + i, b->position.y = 18;
    b->collisionOff = 1;
    if (prev) w->addJoint(prev, b, 4.5f + i, 18);
    else w->addJointFixe(b, 4.5f, 18);
    prev = b;
  }
  w->currentGroup = 1;
  CPhysicObject2D* s0 = w->addDynamicBall(0.3f);
  CPhysicObject2D* s1 = w->addDynamicBall(0.3f);
  s0->position.x = -6, s0->position.y = 17;
  s1->position.x = -4, s1->position.y = 17;
  w->addSpring(s0, s1, -5, 17, 3);
}

std::vector<unsigned char> twodBytes(const CPhysic2D& w) {
  std::vector<unsigned char> out;
  for (int i = 0; i < w.dynamicCount; i++) {
    const CPhysicObject2D* b = w.dynamics[i];
    const float v[] = {b->position.x,     b->position.y, b->velocity.x,    b->velocity.y,
                       b->angle,          b->angularVelocity, b->acceleration.x, b->acceleration.y,
                       b->torque,         (float)b->resting, (float)b->hitStatic, (float)b->hitDynamic};
    const unsigned char* p = reinterpret_cast<const unsigned char*>(v);
    out.insert(out.end(), p, p + sizeof v);
  }
  return out;
}

std::vector<unsigned char> twodRunScene(unsigned seed) {
  std::unique_ptr<CPhysic2D> w(new CPhysic2D);
  twodThreadsScene(w.get(), seed);
  for (int f = 0; f < 60; f++) w->process(1.0f / 60);
  return twodBytes(*w);
}

TEST(PhysicsThreads2D, TwoWorldsSteppedAtOnceGiveTheirSequentialBytes) {
  const unsigned seeds[2] = {7, 1234};
  std::vector<unsigned char> alone[2];
  for (int k = 0; k < 2; k++) {
    alone[k] = twodRunScene(seeds[k]);
    const float* v = reinterpret_cast<const float*>(alone[k].data());
    for (size_t i = 0; i < alone[k].size() / sizeof(float); i++) ASSERT_TRUE(isfinite(v[i])) << i;
  }
  ASSERT_NE(alone[0], alone[1]);
  for (int rep = 0; rep < 3; rep++) {
    std::vector<unsigned char> together[2];
    std::thread t0([&] { together[0] = twodRunScene(seeds[0]); });
    std::thread t1([&] { together[1] = twodRunScene(seeds[1]); });
    t0.join();
    t1.join();
    EXPECT_EQ(together[0], alone[0]) << rep;
    EXPECT_EQ(together[1], alone[1]) << rep;
  }
}

// Two worlds swapped half-way and swapped back: each goes on as if alone, and
// the swap itself exchanged bodies, joints, groups and settings.
TEST(Physic2DWorld, SwappedWorldsKeepTheirOwnRuns) {
  std::unique_ptr<CPhysic2D> a(new CPhysic2D), b(new CPhysic2D);
  twodThreadsScene(a.get(), 7);
  twodThreadsScene(b.get(), 1234);
  a->subStepCount = 3;
  a->currentGroup = 5;
  CPhysicObject2D* first = a->dynamics[0];
  CPhysicObject2D* second = a->dynamics[1];
  ASSERT_EQ(a->addJoint(first, second, 0, 0), 0);
  const int bodies = b->dynamicCount, group = b->currentGroup;
  ASSERT_NE(group, 5);
  for (int f = 0; f < 30; f++) a->process(1.0f / 60), b->process(1.0f / 60);
  a->swap(*b);
  EXPECT_EQ(b->dynamics[0], first);
  EXPECT_EQ(b->jointCount[5], 1);
  EXPECT_EQ(b->joints[5][0].bodyB, second);
  EXPECT_EQ(b->subStepCount, 3);
  EXPECT_EQ(a->currentGroup, group);
  EXPECT_EQ(a->dynamicCount, bodies);
  for (int f = 0; f < 30; f++) a->process(1.0f / 60), b->process(1.0f / 60);
  a->swap(*b);
  std::unique_ptr<CPhysic2D> alone(new CPhysic2D);
  twodThreadsScene(alone.get(), 1234);
  for (int f = 0; f < 60; f++) alone->process(1.0f / 60);
  EXPECT_EQ(twodBytes(*b), twodBytes(*alone));
}

}  // namespace

namespace {

// About 100 bodies of mixed sizes, a few of them large, dropped into a box with
// a shelf; some start overlapping.
void twodGridScene(CPhysic2D* w, unsigned seed) {
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (float)((seed >> 8) & 0xFFFF) / 65536.0f;
  };
  w->gravity = 10;
  w->subStepCount = 4;
  CPhysicObject2D* box = w->addStatic();
  twodSegments(box, {-15, 0, 15, 0, 15, 0, 15, 30, -15, 30, -15, 0});
  CPhysicObject2D* shelf = w->addStatic();
  twodSegments(shelf, {-10, 8, 0, 6});
  for (int i = 0; i < 90; i++) {
    CPhysicObject2D* b = w->addDynamicBall(i % 17 == 0 ? 2.0f : 0.2f + 0.4f * next());
    b->position.x = -14 + 28 * next(), b->position.y = 1 + 25 * next();
    b->velocity.x = 4 * next() - 2;
  }
  for (int i = 0; i < 10; i++) {
    CPhysicObject2D* b = w->addDynamic();
    const float e = i == 3 ? 3.0f : 0.6f;
    twodSegments(b, {-e, -e, e, -e, e, -e, e, e, e, e, -e, e, -e, e, -e, -e});
    b->position.x = -12 + 2.5f * i, b->position.y = 20 + 5 * next();
    b->angle = 3 * next();
  }
}

TEST(Physic2DGrid, PairGridGivesTheAllPairsBytes) {
  for (unsigned seed : {3u, 99u}) {
    std::unique_ptr<CPhysic2D> grid(new CPhysic2D), all(new CPhysic2D);
    twodGridScene(grid.get(), seed);
    twodGridScene(all.get(), seed);
    for (int f = 0; f < 90; f++) {
      grid->process(1.0f / 60);
      Physic2DAllPairsProcess(*all, 1.0f / 60);
      if (f == 45) {  // a body flung far away stretches the grid
        grid->dynamics[7]->position.x = all->dynamics[7]->position.x = 400;
        grid->delDynamic(20);
        all->delDynamic(20);
      }
    }
    EXPECT_EQ(twodBytes(*grid), twodBytes(*all)) << seed;
    int touched = 0;
    for (int i = 0; i < all->dynamicCount; i++) touched += all->dynamics[i]->hitDynamic;
    EXPECT_GT(touched, 10) << seed;
  }
}

}  // namespace
