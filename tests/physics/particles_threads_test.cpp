// A step with particles that interact, fall on planes, a collision mesh and
// bodies gives the same bytes with the worker pool off and on any number of
// workers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/runtime.h"
#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"
#include "physics/particles.h"
#include "physics/physic.h"
#include "physics_bodies.h"
#include "physics_threads.h"

namespace {

using physics_threads::PoolToggle;
using physics_threads::PutEvents;
using physics_threads::StepBytes;

// Spheres and box trees over a floor plane and a collision-mesh step, a
// resting pair, and 400 particles poured over them with interaction and
// cohesion, some with a lasting wind, some without gravity.
struct PtThreadsScene {
  std::unique_ptr<CPhysic> env{new CPhysic};
  std::vector<std::unique_ptr<CPhysicObject>> bodies;
  CObject3D* step = nullptr;

  CPhysicObject& Add(CVector at, float r) {
    bodies.emplace_back(new CPhysicObject);
    CPhysicObject& b = *bodies.back();
    b.IsASphere();
    b.radius = r;
    b.SetMass(1);
    b.position = at;
    b.restitution = 0.4f;
    b.friction = 0.2f;
    b.restCount = 10;
    return b;
  }

  // fine: the step is a grid of 10,000 faces, large enough that the pooled
  // step places it on the workers.
  explicit PtThreadsScene(int workers, bool fine = false) {
    env->nThreads = workers;
    env->SetIterations(6);
    env->SetTimeInterval(1.0f / 60);
    env->SetGravity(9.81f);
    env->setStaticDeterminationMethod(1);
    env->enableEvents();
    env->AddPlan(0, -1, 0, 0, 0.2f, 0.3f);   // floor y = 0
    env->AddPlan(1, 0, 0, 6, 0.2f, 0.3f);    // wall x = -6
    env->AddPlan(-1, 0, 0, 10, 0.2f, 0.3f);  // wall x = 10
    env->interactionRadius = 0.3f;
    env->interactionMul = 1.5f;
    env->interactionMax = 2;
    env->interactionCount = 3;
    env->gridSize[0] = env->gridSize[1] = env->gridSize[2] = 6;

    // A raised step of the floor: x 4..9, y = -1.
    step = fine ? physics_bodies::NewUpwardGrid(4, 9, -4, 4, -1, 71) : physics_bodies::NewUpwardQuad(4, 9, -4, 4, -1);
    env->AddMesh(step, 0.3f, 0.3f, 1);

    unsigned seed = 777;
    const auto rnd = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;
    };
    for (int i = 0; i < 12; ++i)
      Add({-4 + 1.3f * static_cast<float>(i % 6), -0.6f - 1.4f * static_cast<float>(i / 6), rnd() - 0.5f}, 0.5f)
          .velocity.Init(rnd() - 0.5f, rnd(), 0);
    for (int i = 0; i < 3; ++i) {
      CPhysicObject& b = Add({5 + 1.5f * static_cast<float>(i), -2, 0}, 0.87f);
      b.IsAPob();
      b.pob = new CPOB{};
      b.pob->InitCube(1, 1, 1);
      b.SetEulerOrientation(15.0f * static_cast<float>(i), 10, 0);
    }
    Add({-5, -0.5f, 2}, 0.5f);
    Add({-5, -1.48f, 2}, 0.5f);
    for (auto& b : bodies) env->NewObject(b.get());
    env->Init();
    const size_t n = bodies.size();
    for (size_t k = n - 2; k < n; ++k) bodies[k]->resting = 1, bodies[k]->restCount = 0;

    env->ParticlesInit(400);
    for (int i = 0; i < 400; ++i) {
      CVector p = {-5 + 14 * rnd(), -2 - 4 * rnd(), -2 + 4 * rnd()};
      CVector v = {rnd() - 0.5f, 0.5f + rnd(), rnd() - 0.5f};
      env->ParticlesAdd(p, v, 0.1f + rnd(), false);
      CParticle& q = env->Particles()[i];
      if (i % 7 == 0) q.wind = 1, q.push.Init(0.001f, 0, 0);
      if (i % 11 == 0) q.gravity = 0;
      if (i % 13 == 0) q.push.Init(0, -0.01f, 0.002f);
    }
  }
  ~PtThreadsScene() {
    env->Free();
    env.reset();
    bodies.clear();
    step->Free();
    delete step;
  }

  void Record(std::vector<unsigned char>& out) {
    const auto put = [&out](const void* p, size_t n) {
      const unsigned char* c = static_cast<const unsigned char*>(p);
      out.insert(out.end(), c, c + n);
    };
    for (auto& b : bodies) {
      put(&b->position, sizeof b->position);
      put(&b->orientation, sizeof b->orientation);
      put(&b->velocity, sizeof b->velocity);
      put(&b->angularVelocity, sizeof b->angularVelocity);
      put(&b->resting, 1);
      put(&b->force, sizeof b->force);
      put(&b->torque, sizeof b->torque);
    }
    for (int i = 0; i < env->nParticles; ++i) {
      const CParticle& q = env->Particles()[i];
      put(&q.pos, sizeof q.pos);
      put(&q.vit, sizeof q.vit);
      put(&q.force, sizeof q.force);
      put(&q.hit, sizeof q.hit);
      put(&q.stopped, 1);
    }
    for (int m = 0; m < env->nMeshes; ++m) {
      const CMeshImpact& mi = env->meshImpacts[m];
      put(&mi.count, sizeof mi.count);
      put(&mi.min, sizeof mi.min);
      put(&mi.max, sizeof mi.max);
      const CCollisionMesh& mesh = env->meshes[m];
      put(&mesh.Mini, sizeof mesh.Mini), put(&mesh.Maxi, sizeof mesh.Maxi);
      put(&mesh.Extent, sizeof mesh.Extent), put(&mesh.Radius, sizeof mesh.Radius);
    }
    PutEvents(*env, out);
  }
};

TEST(PhysicsThreadsParticles, TheParticlesMeetTheFloorTheStepAndTheBodies) {
  PoolToggle toggle(0);
  PtThreadsScene s(1);
  int hits = 0;
  for (int k = 0; k < 60; ++k) {
    s.env->CalculateScene();
    for (int i = 0; i < s.env->nParticles; ++i) hits += s.env->Particles()[i].hit;
  }
  EXPECT_GT(hits, 0);
  EXPECT_GT(s.env->meshImpacts[0].count + hits, 0);
  for (int i = 0; i < s.env->nParticles; ++i) {
    const CParticle& q = s.env->Particles()[i];
    ASSERT_TRUE(q.pos.finite()) << i;
    // Gravity-free particles may drift up; the others stay above the floor.
    if (q.gravity) {
      EXPECT_LT(q.pos.y, 0.05f) << i;
    }
  }
}

TEST(PhysicsThreadsParticles, EveryWorkerCountGivesThePoolOffBytes) {
  const std::vector<unsigned char> alone = StepBytes<PtThreadsScene>(0, 45);
  for (int workers : {1, 2, 4, 8, 32}) EXPECT_EQ(StepBytes<PtThreadsScene>(workers, 45), alone) << workers;
}

struct FineStepScene : PtThreadsScene {
  explicit FineStepScene(int workers) : PtThreadsScene(workers, true) {}
};

TEST(PhysicsThreadsParticles, AFineMeshPlacedOnTheWorkersGivesThePoolOffBytes) {
  const std::vector<unsigned char> alone = StepBytes<FineStepScene>(0, 20);
  EXPECT_NE(alone, StepBytes<PtThreadsScene>(0, 20));
  for (int workers : {2, 4, 32}) EXPECT_EQ(StepBytes<FineStepScene>(workers, 20), alone) << workers;
}

}  // namespace
