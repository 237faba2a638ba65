// The collision response: impulses, friction, resting contacts, events and the
// time correction, driven through contact lists set up by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "physics/physic.h"

namespace {

// A unit sphere of mass 1 at the origin in an environment with one floor plane
// under it and sub-step dt.
struct RespScene {
  std::unique_ptr<CPhysic> env{new CPhysic};
  CPhysicObject body;
  CPhysicObject other;
  RespScene() {
    body.IsASphere();
    body.radius = 1;
    body.SetMass(1);
    body.InertiaTensor();
    other.IsASphere();
    other.radius = 1;
    other.SetMass(1);
    other.InertiaTensor();
    other.position.Init(0, 2, 0);
    env->SetGravity(0);
    env->NewObject(&body);
    env->NewObject(&other);
    env->AddPlan(0, -1, 0, 1, 0, 0);  // y = 1, normal up
    env->subStep = 0.1f;
    for (CPhysicObject* b : {&body, &other}) {
      b->worldMatrix = b->ActualMatrix();
      b->orientationMatrix = b->ActualOrientationMatrix();
      b->worldInverseInertia = b->inverseInertia;
    }
    env->heightRank = {1, 0};
  }
  // A contact under the body, normal up.
  void Contact(int kind, int other_index, CVector point = {0, 1, 0}, CVector normal = {0, -1, 0}) {
    CContact* c = env->contacts[0].Append();
    c->normal = normal;
    c->point = point;
    c->kind = kind;
    c->other = other_index;
  }
  void Answer(int nB, int nS) { env->AnswerContacts(0, 0, nB, nS, false); }
};

TEST(PhysicResponse, PlaneImpulseTakesAwayOrReversesTheNormalSpeed) {
  struct Case {
    float restitution, speed_after;
  };
  for (const Case& k : {Case{0, 0}, Case{1, -2}, Case{0.5f, -1}}) {
    RespScene s;
    s.env->planeResponse[0] = k.restitution;
    s.body.velocity.Init(0, 2, 0);
    s.Contact(CONTACT_PLANE, 0);
    s.Answer(0, 1);
    // The next integration: v += force * inverseMass * dt.
    const float after = s.body.velocity.y + s.body.force.y * s.body.inverseMass * s.env->subStep;
    EXPECT_NEAR(after, k.speed_after, 1e-5f) << k.restitution;
    EXPECT_NEAR(s.body.force.x, 0, 1e-6f);
  }
}

TEST(PhysicResponse, ThreeContactsShareTheImpulse) {
  RespScene s;
  s.env->planeResponse[0] = 0;
  s.body.velocity.Init(0, 2, 0);
  for (int k = 0; k < 3; ++k) s.Contact(CONTACT_PLANE, 0);
  s.Answer(0, 3);
  EXPECT_NEAR(s.body.force.y, -20, 1e-4f);  // each a third of -2 / 0.1
}

TEST(PhysicResponse, FrictionBendsTheImpulseWithAUnitTangent) {
  // Sliding at 3 across the floor, approaching at 2: the tangent is clamped to
  // length 1, d = normalise(n - f t), K = m (n . d), P = d j / dt.
  struct Case {
    float friction;
    CVector force, torque;
  };
  const Case cases[] = {
      {0.5f, {-10, -20, 0}, {0, 0, 10}},
      {0.0f, {0, -20, 0}, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    RespScene s;
    s.env->planeResponse[0] = 0;
    s.env->planeFriction[0] = k.friction;
    s.body.velocity.Init(3, 2, 0);
    s.Contact(CONTACT_PLANE, 0);
    s.Answer(0, 1);
    EXPECT_NEAR(s.body.force.x, k.force.x, 1e-4f) << k.friction;
    EXPECT_NEAR(s.body.force.y, k.force.y, 1e-4f) << k.friction;
    EXPECT_NEAR(s.body.torque.z, k.torque.z, 1e-4f) << k.friction;
  }
}

TEST(PhysicResponse, SlowContactsRestAndTheThresholdItselfDoesNothing) {
  struct Case {
    const char* what;
    float speed;  // toward the plane
    bool zeroed;
    int events;
  };
  const Case cases[] = {
      {"resting contact", 0.5e-5f, true, 1},
      {"exactly SMALLF", 1e-5f, false, 0},
      {"leaving", -1.0f, false, 0},
  };
  for (const Case& k : cases) {
    RespScene s;
    s.env->enableEvents();
    s.body.velocity.Init(0, k.speed, 0);
    s.body.force.Init(0, 5, 0);
    s.body.torque.Init(1, 0, 0);
    s.Contact(CONTACT_PLANE, 0);
    s.Answer(0, 1);
    EXPECT_EQ(s.body.force.y, k.zeroed ? 0.0f : 5.0f) << k.what;
    EXPECT_EQ(s.body.torque.x, k.zeroed ? 0.0f : 1.0f) << k.what;
    ASSERT_EQ(static_cast<int>(s.env->slotEvents[0].size()), k.events) << k.what;
    if (k.events) {
      const CPhysicEvent& e = s.env->slotEvents[0][0];
      EXPECT_EQ(e.kind, 2);
      EXPECT_EQ(e.flags, 1 + 4);
      EXPECT_EQ(e.other, 0);
      EXPECT_EQ(e.body, 0);
      EXPECT_FLOAT_EQ(e.speed, -k.speed);
    }
  }
}

TEST(PhysicResponse, UnusableContactsGiveNoImpulse) {
  struct Case {
    const char* what;
    CVector normal;
    float inverse_mass;
    float response;
  };
  const Case cases[] = {
      {"zero normal", {0, 0, 0}, 1, 0},
      {"K of zero (immovable, push along the lever)", {0, -1, 0}, 0, 0},
      {"water plane", {0, -1, 0}, 1, -2},
  };
  for (const Case& k : cases) {
    RespScene s;
    s.env->planeResponse[0] = k.response;
    s.body.inverseMass = k.inverse_mass;
    s.body.velocity.Init(0, 2, 0);
    s.body.force.Init(0, 3, 0);
    s.Contact(CONTACT_PLANE, 0, {0, 1, 0}, k.normal);
    s.Answer(0, 1);
    EXPECT_EQ(s.body.force.y, 3.0f) << k.what;
    EXPECT_TRUE(s.body.torque.finite()) << k.what;
  }
}

TEST(PhysicResponse, BodyContactsUseTheOtherBodysMotionOnlyWhenItMovesFast) {
  // vn = -2 against a still body: j = 1.5 * 2 / 1; against one coming at 1
  // (vn = -3) with both inverse masses in K = 2: j = 1.5 * 3 / 2.
  struct Case {
    int fast;
    float force_y;
  };
  for (const Case& k : {Case{0, -30}, Case{1, -22.5f}}) {
    RespScene s;
    s.other.restitution = 0.5f;
    s.other.friction = 0;
    s.other.fastMoving = k.fast;
    s.env->velocities[1].Init(0, -1, 0);
    s.body.velocity.Init(0, 2, 0);
    s.Contact(CONTACT_BODY, 1);
    s.Answer(1, 0);
    EXPECT_NEAR(s.body.force.y, k.force_y, 1e-4f) << k.fast;
    EXPECT_EQ(s.body.support, &s.other) << k.fast;  // the other body is lower
  }
}

TEST(PhysicResponse, ContactsLoseTheDisplacementIntoTheirNormal) {
  RespScene s;
  s.body.displacement.Init(1, 2, 0);
  s.Contact(CONTACT_PLANE, 0);
  s.Answer(0, 1);
  EXPECT_FLOAT_EQ(s.body.displacement.x, 1);
  EXPECT_FLOAT_EQ(s.body.displacement.y, 0);
}

TEST(PhysicTimeCorrection, PullsABodyBackAlongItsMove) {
  struct Case {
    const char* what;
    float predicted_y, displacement_y;
    float factor;
    bool stopped;
  };
  const Case cases[] = {
      {"half the move kept", 1, 0.5f, 0.5f * 0.42857146f + 0.5714286f, false},
      {"tiny move", 0.0005f, 0.25f, 0.3f * 0.42857146f + 0.5714286f, false},
      {"nothing left", 1, 0, 0.2f, true},
  };
  for (const Case& k : cases) {
    RespScene s;
    s.body.contactFlags = 2;
    s.body.support = &s.other;
    s.body.previousPosition.Init(0, 0, 0);
    s.body.predicted.Init(0, k.predicted_y, 0);
    s.body.displacement.Init(0, k.displacement_y, 0);
    s.body.velocity.Init(0, 1, 0);
    s.env->ProcessBodyTime(0, 0);
    EXPECT_NEAR(s.body.position.y, k.displacement_y * k.factor, 1e-6f) << k.what;
    EXPECT_EQ(s.body.velocity.y, k.stopped ? 0.0f : 1.0f) << k.what;
  }
  // Without a support nothing moves.
  RespScene s;
  s.body.contactFlags = 2;
  s.body.position.Init(0, 7, 0);
  s.env->ProcessBodyTime(0, 0);
  EXPECT_EQ(s.body.position.y, 7.0f);
}

}  // namespace
