// The physics step: integration, rest, the ignored steps, height order and
// the bodies left out of the passes.
#include <gtest/gtest.h>

#include <string.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/runtime.h"
#include "mesh/object/object3d.h"
#include "physics/physic.h"
#include "physics_bodies.h"
#include "physics_threads.h"

namespace {

using StepToggle = physics_threads::PoolToggle;

void StepSphere(CPhysicObject& b, float r, float mass, CVector at) {
  b.IsASphere();
  b.radius = r;
  b.SetMass(mass);
  b.position = at;
  b.restCount = 10;
}

TEST(PhysicStep, ALoneSphereFallsWithTheWholeGravityOfEveryStep) {
  for (int pooled : {0, 1}) {
    StepToggle toggle(pooled);
    std::unique_ptr<CPhysic> env(new CPhysic);
    env->nThreads = 2;
    env->SetIterations(1);
    env->SetTimeInterval(0.1f);
    env->SetGravity(10);
    env->setStaticDeterminationMethod(1);
    CPhysicObject b;
    StepSphere(b, 0.5f, 1, {0, 0, 0});
    env->NewObject(&b);
    env->Init();
    b.velocity.Init(0, 1, 0);
    for (int n = 1; n <= 6; ++n) {
      env->CalculateScene();
      EXPECT_NEAR(b.velocity.y, static_cast<float>(n), 1e-5f) << n;
      EXPECT_NEAR(b.position.y, 0.1f * (1 + n * (n - 1) / 2.0f), 1e-5f) << n;
    }
    env->Free();
  }
}

TEST(PhysicStep, ASphereMeetingAStillOneSharesItsMomentum) {
  // A sphere moving at 2 straight into a resting one under it, which its
  // touch wakes: equal masses keep 1 - e and take 1 + e, the momentum kept
  // and the energy not grown.
  StepToggle toggle(0);
  for (float e : {0.0f, 0.5f, 1.0f}) {
    std::unique_ptr<CPhysic> env(new CPhysic);
    env->SetGravity(0);
    env->SetIterations(1);
    env->SetTimeInterval(0.01f);
    env->setStaticDeterminationMethod(1);
    CPhysicObject under, over;
    StepSphere(under, 0.5f, 1, {0, 0, 0});
    StepSphere(over, 0.5f, 1, {0, -0.99f, 0});
    for (CPhysicObject* b : {&under, &over}) b->restitution = e, b->friction = 0;
    env->NewObject(&under);
    env->NewObject(&over);
    env->Init();
    under.resting = 1;
    under.restCount = 0;
    over.velocity.Init(0, 2, 0);
    env->CalculateScene();
    EXPECT_EQ(over.support, &under);
    EXPECT_NEAR(over.velocity.y, 1 - e, 1e-4f) << e;
    EXPECT_NEAR(under.velocity.y, 1 + e, 1e-4f) << e;
    EXPECT_LE(over.velocity.Norme2() + under.velocity.Norme2(), 4 * 1.0001f) << e;
  }
}

TEST(PhysicStep, BodiesHeldByAJointNeverMeet) {
  StepToggle toggle(0);
  for (bool joined : {false, true}) {
    std::unique_ptr<CPhysic> env(new CPhysic);
    env->SetGravity(0);
    env->SetTimeInterval(0.01f);
    env->enableEvents();
    CPhysicObject a, b;
    StepSphere(a, 0.5f, 1, {0, 0, 0});
    StepSphere(b, 0.5f, 1, {0.9f, 0, 0});
    env->NewObject(&a);
    env->NewObject(&b);
    env->Init();
    b.velocity.Init(-1, 0, 0);
    if (joined) {
      env->baseJoints[0] = new CPhysicJoint;
      env->baseJoints[0]->obj1 = &a;
      env->baseJoints[0]->obj2 = &b;
      env->nbBaseJoints = 1;
    }
    env->CalculateScene();
    EXPECT_EQ(env->events.Count() == 0, joined) << joined;
    EXPECT_EQ(env->TestBitC(0 * 1024 + 1) != 0, joined) << joined;
    EXPECT_TRUE(env->TestBit(0 * 1024 + 1)) << joined;
    env->Free();
  }
}

TEST(PhysicStep, StepsThatCannotAdvanceChangeNothing) {
  StepToggle toggle(0);
  struct Case {
    float interval;
    int iterations;
  };
  // The last one is so short that its sub-step has no finite inverse.
  const Case cases[] = {{0, 10}, {-1, 10}, {NAN, 10}, {INFINITY, 10}, {0.1f, 0}, {0.1f, -3}, {1e-38f, 10}};
  for (const Case& k : cases) {
    std::unique_ptr<CPhysic> env(new CPhysic);
    CPhysicObject b;
    StepSphere(b, 1, 1, {0, 3, 0});
    env->NewObject(&b);
    env->Init();
    b.velocity.Init(1, 2, 3);
    env->SetTimeInterval(k.interval);
    env->SetIterations(k.iterations);
    unsigned char before[sizeof(CPhysicObjectFields)];
    memcpy(before, static_cast<CPhysicObjectFields*>(&b), sizeof before);
    env->CalculateScene();
    EXPECT_EQ(memcmp(before, static_cast<CPhysicObjectFields*>(&b), sizeof before), 0)
        << k.interval << " " << k.iterations;
  }
}

TEST(PhysicStep, StillBodiesRestAfterTheirCount) {
  StepToggle toggle(0);
  struct Case {
    int static_count, rest_count;
    int rests_after;  // steps of one iteration
  };
  const Case cases[] = {{2, 2, 3}, {0, 0, 1}, {-1, 0, 1}, {-1, 2, 3}};
  for (const Case& k : cases) {
    std::unique_ptr<CPhysic> env(new CPhysic);
    env->SetGravity(0);
    env->SetIterations(1);
    env->SetTimeInterval(0.1f);
    env->setStaticDeterminationMethod(k.static_count);
    CPhysicObject b;
    StepSphere(b, 1, 1, {0, 0, 0});
    env->NewObject(&b);
    env->Init();
    b.restCount = k.rest_count;
    int step = 0;
    while (!b.resting && step < 10) {
      env->CalculateScene();
      ++step;
    }
    EXPECT_EQ(step, k.rests_after) << k.static_count << " " << k.rest_count;
    // A resting body is given no gravity.
    env->SetGravity(10);
    env->CalculateScene();
    EXPECT_TRUE(b.resting);
    EXPECT_EQ(b.force.y, 0.0f);
    EXPECT_EQ(b.position.y, 0.0f);
  }
}

TEST(PhysicStep, ASlowBodyRestsOnlyWhereItTouchesSomething) {
  // Thrown up at 0.3 under a gravity of 10, a sphere is slower than the rest
  // speed 0.03 for six iterations of 0.001 at the top of its flight: it goes
  // on and falls back. One still on a floor under it comes to rest there.
  for (int pooled : {0, 1}) {
    StepToggle toggle(pooled);
    struct Case {
      bool floor;
      float speed;
    };
    for (const Case& k : {Case{false, -0.3f}, Case{true, 0.0f}}) {
      std::unique_ptr<CPhysic> env(new CPhysic);
      env->nThreads = 2;
      env->SetGravity(10);
      env->SetIterations(1);
      env->SetTimeInterval(0.001f);
      env->setStaticDeterminationMethod(1);
      if (k.floor) env->AddPlan(0, -1, 0, 0.5f, 0.3f, 0.3f);  // y = 0.5, under the sphere
      CPhysicObject b;
      StepSphere(b, 0.5f, 1, {0, 0, 0});
      b.restitution = 0.3f;
      env->NewObject(&b);
      env->Init();
      b.restCount = 1;
      b.velocity.Init(0, k.speed, 0);
      int rested = -1;
      for (int n = 0; n < 100 && rested < 0; ++n) {
        env->CalculateScene();
        if (b.resting) rested = n;
      }
      if (k.floor) {
        EXPECT_GE(rested, 0) << pooled;
        EXPECT_NEAR(b.position.y, 0, 0.01f) << pooled;
      } else {
        EXPECT_EQ(rested, -1) << "at the top of its flight, at y = " << b.position.y << ", " << pooled;
        // Gravity from the second iteration on.
        EXPECT_NEAR(b.velocity.y, -0.3f + 99 * 0.01f, 1e-3f) << pooled;
      }
      env->Free();
    }
  }
}

// Thrown up at 1 under gravity 10 in steps of 0.1, a sphere stands still at
// the top of its flight for one step: touching nothing, it must not fall
// asleep there, but fly on: after 8 steps at -0.2 + 0.1 (0 + 1 + ... + 5), its
// first step being without gravity as for a lone falling sphere.
TEST(PhysicStep, ABodyStillAtTheTopOfItsFlightKeepsFalling) {
  for (int pooled : {0, 1}) {
    StepToggle toggle(pooled);
    for (int static_count : {0, 1}) {
      std::unique_ptr<CPhysic> env(new CPhysic);
      env->nThreads = 2;
      env->SetIterations(1);
      env->SetTimeInterval(0.1f);
      env->SetGravity(10);
      env->setStaticDeterminationMethod(static_count);
      CPhysicObject b;
      StepSphere(b, 0.5f, 1, {0, 0, 0});
      b.restCount = 0;
      env->NewObject(&b);
      env->Init();
      b.velocity.Init(0, -1, 0);  // up: gravity pulls towards +y
      bool slept = false;
      for (int n = 0; n < 8; ++n) {
        env->CalculateScene();
        slept = slept || b.resting;
      }
      EXPECT_FALSE(slept) << pooled << " " << static_count;
      EXPECT_NEAR(b.position.y, 1.3f, 1e-4f) << pooled << " " << static_count;
      env->Free();
    }
  }
}

// A ball falling at 120 onto a collision-mesh floor would end its step 0.8
// under it (2 a step, farther than its radius 0.5): the swept test finds the
// floor on its path and puts it back on it, and the landing is recorded as
// one mesh event with its approach speed.
TEST(PhysicStep, ALandingCaughtOnItsPathRecordsItsEvent) {
  const int runs[][2] = {{0, 1}, {0, 10}, {1, 1}, {1, 10}};  // pool, iterations
  for (const auto& run : runs) {
    const int pooled = run[0], iterations = run[1];
    StepToggle toggle(pooled);
    std::unique_ptr<CPhysic> env(new CPhysic);
    env->nThreads = 2;
    env->SetIterations(iterations);
    env->SetTimeInterval(1.0f / 60);
    env->SetGravity(0);
    env->enableEvents();
    CObject3D* floor = physics_bodies::NewUpwardQuad(-10, 10, -10, 10, 0);
    env->AddMesh(floor, 0.3f, 0.3f, 1);
    CPhysicObject b;
    StepSphere(b, 0.5f, 1, {2, -1.2f, -3});
    env->NewObject(&b);
    env->Init();
    b.velocity.Init(0, 120, 0);
    int landings = 0;
    float speed = 0;
    for (int n = 0; n < 3; ++n) {
      env->CalculateScene();
      for (CPhysicEvent* e = env->events.GetFirst(); e; e = env->events.GetNext())
        if (e->kind == 3 && e->body == 0 && e->other == 0) landings++, speed = e->speed;
      if (landings) break;
    }
    EXPECT_LE(b.position.y, 0.0f) << pooled << " " << iterations;  // not through the floor
    EXPECT_EQ(landings, 1) << pooled << " " << iterations;
    EXPECT_NEAR(speed, -120.0f, 1.2f) << pooled << " " << iterations;
    env->Free();
    floor->Free();
    delete floor;
  }
}

TEST(PhysicStep, BodiesUnderAllCollisionGeometryAreLeftOutOfThePasses) {
  StepToggle toggle(0);
  std::unique_ptr<CPhysic> env(new CPhysic);
  env->SetTimeInterval(1.0f / 60);
  env->SetIterations(10);
  CPhysicObject above, below;
  StepSphere(above, 1, 1, {0, 5, 0});
  StepSphere(below, 1, 1, {10, 25, 0});
  env->NewObject(&above);
  env->NewObject(&below);
  env->Init();
  above.contactFlags = below.contactFlags = 3;
  env->CalculateScene();
  EXPECT_FLOAT_EQ(env->topLimit, 20);
  EXPECT_EQ(above.contactFlags, 0);
  EXPECT_EQ(below.contactFlags, 3);
  EXPECT_GT(below.position.y, 25);  // still integrated
}

TEST(PhysicStep, HeightOrderIsByDecreasingYThenIndexWithBrokenBodiesLast) {
  StepToggle toggle(0);
  std::unique_ptr<CPhysic> env(new CPhysic);
  env->SetTimeInterval(0.01f);
  const float ys[] = {1, 3, NAN, 3, -2, 1};
  CPhysicObject b[6];
  for (int i = 0; i < 6; ++i) {
    StepSphere(b[i], 0.1f, 1, {static_cast<float>(10 * i), ys[i], 0});
    env->NewObject(&b[i]);
  }
  env->Init();
  b[2].position.y = 0;
  b[2].velocity.x = NAN;
  env->CalculateScene();
  const int want[] = {1, 3, 0, 5, 4, 2};
  ASSERT_EQ(env->heightOrder.size(), 6u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(env->heightOrder[static_cast<size_t>(k)].index, want[k]) << k;
  EXPECT_FALSE(env->TestBit(2 * 1024 + 2));
  EXPECT_TRUE(env->TestBit(1 * 1024 + 1));
}

// Ten bodies close together over a floor and in water, one of them given a
// NaN velocity: the nine others end as they do without it.
void StepCrowd(std::vector<CPhysicObject>& bodies, CPhysic& env, int broken) {
  env.SetTimeInterval(1.0f / 60);
  env.SetIterations(10);
  env.setStaticDeterminationMethod(1);
  env.AddPlan(0, -1, 0, 4, 0.3f, 0.3f);
  env.AddPlanWater(0, 1, 0, -2, 3, 0.3f);
  for (int i = 0; i < 10; ++i) {
    CPhysicObject& b = bodies[static_cast<size_t>(i)];
    StepSphere(b, 0.5f, 1, {0.3f * static_cast<float>(i % 3), 0.9f * static_cast<float>(i) - 4, 0.2f * static_cast<float>(i % 2)});
    b.restitution = 0.5f;
    if (i == broken) b.position.y = 100;
    env.NewObject(&b);
  }
  env.Init();
  for (int i = 0; i < 10; ++i) bodies[static_cast<size_t>(i)].velocity.Init(0, 0.5f * static_cast<float>(i % 4), 0);
  if (broken >= 0) {
    bodies[static_cast<size_t>(broken)].position.y = 0.9f * static_cast<float>(broken) - 4;
    bodies[static_cast<size_t>(broken)].velocity.y = NAN;
  }
}

TEST(PhysicStep, ABodyWithANaNStateTouchesNoOther) {
  for (int pooled : {0, 1}) {
    StepToggle toggle(pooled);
    std::vector<CPhysicObject> clean(10), broken(10);
    std::unique_ptr<CPhysic> a(new CPhysic), b(new CPhysic);
    a->nThreads = b->nThreads = 3;
    StepCrowd(clean, *a, -1);
    StepCrowd(broken, *b, 4);
    // Without the broken body at all, in the first environment.
    a->delTemporary(&clean[4]);
    for (int s = 0; s < 30; ++s) {
      a->CalculateScene();
      b->CalculateScene();
    }
    for (int i = 0; i < 10; ++i) {
      if (i == 4) continue;
      const CPhysicObject& x = clean[static_cast<size_t>(i)];
      const CPhysicObject& y = broken[static_cast<size_t>(i)];
      EXPECT_EQ(memcmp(&x.position, &y.position, sizeof x.position), 0) << i;
      EXPECT_EQ(memcmp(&x.velocity, &y.velocity, sizeof x.velocity), 0) << i;
      EXPECT_EQ(memcmp(&x.orientation, &y.orientation, sizeof x.orientation), 0) << i;
      EXPECT_EQ(x.resting, y.resting) << i;
    }
    a->Free();
    b->Free();
  }
}

TEST(PhysicStep, TheStepReadsTheMarginAndNeverWritesIt) {
  StepToggle toggle(0);
  const float saved = COEF_ENVELOPPE;
  COEF_ENVELOPPE = 0.5f;
  std::unique_ptr<CPhysic> env(new CPhysic);
  CPhysicObject b;
  StepSphere(b, 1, 1, {0, 0, 0});
  env->NewObject(&b);
  env->CalculateScene();
  EXPECT_EQ(COEF_ENVELOPPE, 0.5f);
  EXPECT_EQ(env->ctx.enveloppe, 0.0f);
  COEF_ENVELOPPE = saved;
}

TEST(PhysicStep, WorkerCountsAreClamped) {
  StepToggle toggle(1);
  struct Case {
    int asked, got;
  };
  for (const Case& k : {Case{100, 32}, Case{0, 1}, Case{-5, -1}, Case{4, 4}}) {
    std::unique_ptr<CPhysic> env(new CPhysic);
    CPhysicObject b;
    StepSphere(b, 1, 1, {0, 0, 0});
    env->NewObject(&b);
    env->nThreads = k.asked;
    env->CalculateScene();
    if (k.got > 0) {
      EXPECT_EQ(env->nThreads, k.got) << k.asked;
    } else {
      EXPECT_GE(env->nThreads, 1);
      EXPECT_LE(env->nThreads, 32);
    }
    env->Free();
  }
}

}  // namespace

TEST(PhysicStep, AMeshMovedBetweenStepsIsPlacedAtEveryIteration) {
  StepToggle toggle(0);
  CObject3D floor;
  floor.Init(4, 2);
  floor.Vertices[0].Stok.Init(-5, 0, -5);
  floor.Vertices[1].Stok.Init(5, 0, -5);
  floor.Vertices[2].Stok.Init(5, 0, 5);
  floor.Vertices[3].Stok.Init(-5, 0, 5);
  floor.Faces[0].Init(0, 1, 2);
  floor.Faces[1].Init(0, 2, 3);
  floor.SetFaces();
  floor.CalculateNormals(-1);
  std::unique_ptr<CPhysic> env(new CPhysic);
  env->SetTimeInterval(1.0f / 60);
  env->SetIterations(10);
  env->AddMesh(&floor, 0.3f, 0.3f, 1);
  env->Init();
  env->CalculateScene();
  EXPECT_FLOAT_EQ(floor.Vertices[0].Calc.y, 0);
  // Moved by 1 before the next step: the last iteration sees 9/10 of the way.
  floor.Coo.Init(0, 1, 0);
  env->CalculateScene();
  EXPECT_FLOAT_EQ(floor.Vertices[0].Calc.y, 0.9f);
  EXPECT_FLOAT_EQ(floor.Coo.y, 1);
  // Still again: the whole way.
  env->CalculateScene();
  EXPECT_FLOAT_EQ(floor.Vertices[0].Calc.y, 1);
  floor.Free();
}
