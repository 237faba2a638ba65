// The collision response: impulses solved together, friction, resting
// contacts, events and the push-out, driven through contact lists set up by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mesh/object/object3d.h"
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
  // Both bodies take part in the passes, with their answers kept for the time pass.
  void InPass() {
    env->activeBodies = {1, 1};
    env->topLimit = 1000;
    env->bodyPass.resize(2);
  }
  // The body's point velocity at p along n.
  float PointSpeed(CVector p, CVector n) const {
    const CVector r = p - body.position;
    const CVector w = body.angularVelocity;
    const CVector u = body.velocity + CVector{w.y * r.z - w.z * r.y, w.z * r.x - w.x * r.z, w.x * r.y - w.y * r.x};
    return u.dot(n);
  }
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
    // The answer is in the velocity before the next integration moves the body.
    EXPECT_NEAR(s.body.velocity.y, k.speed_after, 1e-5f) << k.restitution;
    EXPECT_EQ(s.body.force.y, 0.0f);
    EXPECT_NEAR(s.body.velocity.x, 0, 1e-6f);
  }
}

TEST(PhysicResponse, ContactsAnsweredTogetherStopTheApproach) {
  // The unit ball approaching the floor y = 1 at 2, restitution 0, on one
  // to four points of the floor (a box lying flat meets it with three or
  // four): every point's normal speed ends at 0 or more, the centre's at 0.
  const float c = 0.5f, h = 0.8660254f;
  struct Case {
    const char* what;
    std::vector<CVector> points;
  };
  const Case cases[] = {
      {"one under the centre", {{0, 1, 0}}},
      {"three around it", {{1, 1, 0}, {-c, 1, h}, {-c, 1, -h}}},
      {"four corners", {{c, 1, c}, {-c, 1, c}, {c, 1, -c}, {-c, 1, -c}}},
      {"the same point three times", {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
  };
  for (const Case& k : cases) {
    RespScene s;
    s.env->planeResponse[0] = 0;
    s.body.velocity.Init(0, 2, 0);
    for (const CVector& p : k.points) s.Contact(CONTACT_PLANE, 0, p);
    s.Answer(0, static_cast<int>(k.points.size()));
    EXPECT_NEAR(s.body.velocity.y, 0, 1e-4f) << k.what;
    EXPECT_NEAR(PhysicLength(s.body.angularVelocity), 0, 1e-4f) << k.what;
    for (const CVector& p : k.points) EXPECT_GE(s.PointSpeed(p, {0, -1, 0}), -1e-4f) << k.what;
  }
}

TEST(PhysicResponse, FrictionStaysWithinFrictionTimesTheNormalImpulse) {
  // Sliding at 3 across the floor, approaching at 2, restitution 0: the normal
  // impulse is 2. Stopping the slip at the contact takes 3 / (1 + 2.5) (the
  // ball's inverse inertia 2.5 about its centre): friction 0.5 allows 1 and
  // stops it, 0.2 allows 0.4 and the ball slides on at 2.6.
  struct Case {
    float friction, slip;
    float vx;
  };
  const Case cases[] = {{0.5f, 0, 3 - 3 / 3.5f}, {0.2f, -1, 2.6f}, {0, -1, 3}};
  for (const Case& k : cases) {
    RespScene s;
    s.env->planeResponse[0] = 0;
    s.env->planeFriction[0] = k.friction;
    s.body.velocity.Init(3, 2, 0);
    s.Contact(CONTACT_PLANE, 0);
    s.Answer(0, 1);
    EXPECT_NEAR(s.body.velocity.y, 0, 1e-4f) << k.friction;
    EXPECT_NEAR(s.body.velocity.x, k.vx, 1e-4f) << k.friction;
    if (k.slip == 0) EXPECT_NEAR(s.PointSpeed({0, 1, 0}, {1, 0, 0}), 0, 1e-4f) << k.friction;
    EXPECT_EQ(s.body.force.x, 0.0f) << k.friction;
  }
}

TEST(PhysicResponse, SlowApproachesStopWithoutBounceAndAreRecorded) {
  // Restitution 1: an approach under the bounce threshold stops, one above
  // it reverses. Gravity and script forces stay in the force.
  struct Case {
    const char* what;
    float speed;  // toward the plane
    float after;
    int events;
    int flags;
  };
  const Case cases[] = {
      {"resting contact", 0.5e-5f, 0, 1, 1 + 4},
      {"under the bounce threshold", 0.3f, 0, 1, 1},
      {"above it", 2, -2, 1, 1},
      {"leaving", -1.0f, -1, 0, 0},
  };
  for (const Case& k : cases) {
    RespScene s;
    s.env->enableEvents();
    s.env->planeResponse[0] = 1;
    s.body.velocity.Init(0, k.speed, 0);
    s.body.force.Init(0, 5, 0);
    s.body.torque.Init(1, 0, 0);
    s.Contact(CONTACT_PLANE, 0);
    s.Answer(0, 1);
    EXPECT_NEAR(s.body.velocity.y, k.after, 1e-5f) << k.what;
    EXPECT_EQ(s.body.force.y, 5.0f) << k.what;
    EXPECT_EQ(s.body.torque.x, 1.0f) << k.what;
    ASSERT_EQ(static_cast<int>(s.env->slotEvents[0].size()), k.events) << k.what;
    if (k.events) {
      const CPhysicEvent& e = s.env->slotEvents[0][0];
      EXPECT_EQ(e.kind, 2);
      EXPECT_EQ(e.flags, k.flags);
      EXPECT_EQ(e.other, 0);
      EXPECT_EQ(e.body, 0);
      EXPECT_FLOAT_EQ(e.speed, -k.speed);  // before the answer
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

TEST(PhysicResponse, BodyContactsShareTheAnswerByInverseMass) {
  // The body at 2 toward the other, restitution 0.5, no friction. An other
  // body that answers too, coming at 1: vn = -3, both inverse masses in K = 2,
  // j = 1.5 x 3 / 2 and the body keeps 2 - 2.25. A resting one is a wall:
  // vn = -2, j = 1.5 x 2.
  struct Case {
    const char* what;
    bool resting;
    float other_speed, after;
  };
  const Case cases[] = {{"answering", false, -1, -0.25f}, {"resting", true, 0, -1}};
  for (const Case& k : cases) {
    RespScene s;
    s.InPass();
    s.other.restitution = 0.5f;
    s.other.friction = 0;
    s.other.resting = k.resting;
    s.env->velocities[1].Init(0, k.other_speed, 0);
    s.body.velocity.Init(0, 2, 0);
    s.Contact(CONTACT_BODY, 1);
    s.Answer(1, 0);
    s.env->ProcessBodyTime(0, 0);
    EXPECT_NEAR(s.body.velocity.y, k.after, 1e-4f) << k.what;
    EXPECT_EQ(s.body.support, &s.other) << k.what;  // the other body is lower
  }
}

TEST(PhysicTimeCorrection, PushesOutOfContactsByAShareOfTheirDepth) {
  // 0.2 into the floor, still: the time pass moves the body out by
  // 0.4 x (0.2 - 0.001) and leaves its velocity at 0. Two balls overlapping
  // by 0.2, both answering: each moves by half of it (equal masses).
  {
    RespScene s;
    s.InPass();
    s.env->planeResponse[0] = 0.3f;
    s.body.position.Init(0, 0.2f, 0);
    s.Contact(CONTACT_PLANE, 0, {0, 1.2f, 0});
    s.env->contacts[0][0].depth = 0.2f;
    s.Answer(0, 1);
    s.env->ProcessBodyTime(0, 0);
    EXPECT_NEAR(s.body.position.y, 0.2f - 0.4f * 0.199f, 1e-5f);
    EXPECT_NEAR(PhysicLength(s.body.velocity), 0, 1e-6f);
  }
  {
    RespScene s;
    s.InPass();
    s.other.position.Init(0, 1.8f, 0);
    s.Contact(CONTACT_BODY, 1, {0, 0.9f, 0});
    s.Answer(1, 0);
    s.env->ProcessBodyTime(0, 0);
    EXPECT_NEAR(s.body.position.y, -0.5f * 0.4f * 0.199f, 1e-5f);
    EXPECT_NEAR(PhysicLength(s.body.velocity), 0, 1e-6f);
  }
}

TEST(PhysicResponse, ASphereSunkIntoAPlaneBouncesByItsRestitution) {
  struct Case {
    float restitution, speed_after;
  };
  for (const Case& k : {Case{0, 0}, Case{1, -2}}) {
    RespScene s;
    s.env->enableEvents();
    s.env->planeResponse[0] = k.restitution;
    s.body.position.Init(0, 0.01f, 0);  // 0.01 into the floor at y = 1
    s.body.velocity.Init(0, 2, 0);
    s.env->ProcessBodyCollisions(0, 0);
    EXPECT_EQ(s.body.contactFlags, 1);
    EXPECT_NEAR(s.body.velocity.y, k.speed_after, 1e-4f) << k.restitution;
    ASSERT_EQ(s.env->slotEvents[0].size(), 1u);
    EXPECT_EQ(s.env->slotEvents[0][0].kind, 2);
    EXPECT_FLOAT_EQ(s.env->slotEvents[0][0].point.y, 1.01f);  // the lowest point of the sphere
  }
}

TEST(PhysicResponse, ABodyWithNoContactKeepsItsForceAndSupport) {
  RespScene s;
  s.body.position.Init(0, -5, 0);
  s.body.force.Init(1, 2, 3);
  s.body.support = &s.other;
  s.env->ProcessBodyCollisions(0, 0);
  EXPECT_EQ(s.body.force.y, 2.0f);
  EXPECT_EQ(s.body.support, &s.other);
  EXPECT_EQ(s.body.contactFlags, 0);
}

TEST(PhysicFluid, AttractionDragAndDensity) {
  // Two fluid bodies 3 apart (between 1 + 1 and 5 radii): 2 x 0.035 / (0.1 x 3)
  // toward the other; drag 0.5 of v = (0, 1, 0) over dt; density 23 of 25.
  struct Case {
    const char* what;
    float distance;
    float fx;
  };
  const Case cases[] = {{"in range", 3, 0.23333333f}, {"touching", 1.5f, 0}, {"too far", 6, 0}};
  for (const Case& k : cases) {
    RespScene s;
    s.body.fluid = s.other.fluid = 1;
    s.body.fluidForce = 2;
    s.body.fluidDensity = 23;
    s.env->fluidDrag = 0.5f;
    s.body.velocity.Init(0, 1, 0);
    s.other.position.Init(k.distance, 0, 0);
    s.env->heightOrder = {{0, 0}, {0, 1}};
    s.env->FluidForces(0);
    EXPECT_NEAR(s.body.force.x, k.fx, 1e-5f) << k.what;
    EXPECT_NEAR(s.body.force.y, -5 + 2, 1e-4f) << k.what;
  }
}

TEST(PhysicWater, LiftAndMomentOfTheFaceThatMeetsTheWater) {
  // Water below y = 0 (normal down), the body 0.5 under it, dt 0.1, speed 3.
  struct Case {
    const char* what;
    bool box;
    float radius;
    CVector force, torque;
  };
  const float r2 = 0.70710678f * 0.025f * 60;
  const Case cases[] = {
      // The box 2 x 4 x 6 meets the water with its y face: area 1 x 3,
      // lever normalise(x + z), q = 0.1 hd / r.
      {"box", true, 2, {0, -60, 0}, {r2, 0, -r2}},
      // No tree: area r^2, no moment.
      {"ball", false, 2, {0, -80, 0}, {0, 0, 0}},
      {"no radius", false, 0, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    RespScene s;
    s.env->AddPlanWater(0, 1, 0, 0, 2, 0);
    s.body.radius = k.radius;
    if (k.box) {
      s.body.pob = new CPOB{};
      s.body.pob->InitCube(2, 4, 6);
    }
    s.body.position.Init(0, 0.5f, 0);
    CVector v = {0, 0, 3}, w = {1, 0, 0};
    s.env->WaterForces(0, v, w, true);
    EXPECT_NEAR(s.body.force.y, k.force.y, 1e-3f) << k.what;
    EXPECT_NEAR(s.body.torque.x, k.torque.x, 1e-4f) << k.what;
    EXPECT_NEAR(s.body.torque.z, k.torque.z, 1e-4f) << k.what;
    EXPECT_TRUE(s.body.torque.finite()) << k.what;
    // Strength 2: both velocities scaled by 0.999 - 0.0075 x 0.2.
    EXPECT_FLOAT_EQ(v.z, 3 * (0.999f - 0.0075f * 0.2f)) << k.what;
    EXPECT_FLOAT_EQ(w.x, 0.999f - 0.0075f * 0.2f) << k.what;
  }
}

TEST(PhysicWater, AWaterMeshLiftsAlongTheNormalOfTheFaceUnderTheBody) {
  // A water face at y = -1 facing up; a ball of radius 1 at y = 0 is 1 under
  // it: F = n x 4 x 1 x 1 / 0.1. One at y = -3 is above it and gets nothing.
  struct Case {
    float y, force_y, scale;
  };
  const float k = 0.999f - 0.0075f * 0.2f;
  for (const Case& c : {Case{0, -40, k}, Case{-3, 0, 1}}) {
    RespScene s;
    CObject3D* water = new CObject3D;
    water->Init(4, 2);
    water->Vertices[0].Stok.Init(-10, -1, -10);
    water->Vertices[1].Stok.Init(10, -1, -10);
    water->Vertices[2].Stok.Init(10, -1, 10);
    water->Vertices[3].Stok.Init(-10, -1, 10);
    water->Faces[0].Init(0, 1, 2);
    water->Faces[1].Init(0, 2, 3);
    water->SetFaces();
    water->CalculateNormals(-1);
    if (water->Faces[0].Norm.y > 0) {
      water->Faces[0].Init(0, 2, 1);
      water->Faces[1].Init(0, 3, 2);
      water->SetFaces();
      water->CalculateNormals(-1);
    }
    s.env->AddMesh(water, -2, 0, 1);
    s.env->meshes[0].Actualise(1);
    s.body.position.Init(2, c.y, 3);
    CVector v = {0, 1, 0}, w = {0, 0, 0};
    s.env->WaterForces(0, v, w, true);
    EXPECT_NEAR(s.body.force.y, c.force_y, 1e-3f) << c.y;
    EXPECT_NEAR(s.body.force.x, 0, 1e-4f) << c.y;
    EXPECT_FLOAT_EQ(v.y, c.scale) << c.y;
    s.env->Free();
    water->Free();
    delete water;
  }
}

}  // namespace
