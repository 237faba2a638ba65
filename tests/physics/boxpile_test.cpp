// A pile of box-tree bodies, where most pairs are tested from both sides:
// the step gives the literal reference's bytes, and the pool's. A rain of
// spheres, whose broad phase the pool sweeps in shares, gives the pool-off
// bytes.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/runtime.h"
#include "physics/physic.h"
#include "physics_reference.h"
#include "physics_scenes.h"

namespace {

namespace ps = physics_scenes;

void SceneRecord(const ps::Ours& o, std::vector<unsigned char>& out) {
  const auto put = [&out](const void* p, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    out.insert(out.end(), c, c + n);
  };
  for (const CPhysicObject* b : o.bodies) {
    put(&b->position, sizeof b->position);
    put(&b->orientation, sizeof b->orientation);
    put(&b->velocity, sizeof b->velocity);
    put(&b->angularVelocity, sizeof b->angularVelocity);
    put(&b->force, sizeof b->force);
    put(&b->torque, sizeof b->torque);
    put(&b->resting, 1);
  }
}

}  // namespace

TEST(PhysicsThreadsBoxPile, TheStepGivesTheReferenceAndThePoolBytes) {
  const int saved = PhysicMultithreadToggle;
  const ps::Scene scene = ps::Pile(64, 90);
  ps::Ours engine, plain, pooled;
  ps::BuildOurs(scene, engine);
  ps::BuildOurs(scene, plain);
  ps::BuildOurs(scene, pooled, 4);
  PhysicsReference reference;
  int touching = 0;
  for (int f = 0; f < scene.frames; ++f) {
    PhysicMultithreadToggle = 0;
    engine.env->CalculateScene();
    reference.Step(*plain.env);
    PhysicMultithreadToggle = 1;
    pooled.env->CalculateScene();
    std::vector<unsigned char> a, b, c;
    SceneRecord(engine, a);
    SceneRecord(plain, b);
    SceneRecord(pooled, c);
    ASSERT_EQ(a, b) << f;
    ASSERT_EQ(a, c) << f;
    for (const CPhysicObject* o : engine.bodies) touching += (o->contactFlags & 2) != 0;
  }
  PhysicMultithreadToggle = saved;
  EXPECT_GT(touching, 0);  // boxes met boxes
}

TEST(PhysicsThreadsRain, TheSweepInSharesGivesThePoolOffBytes) {
  const int saved = PhysicMultithreadToggle;
  const ps::Scene scene = ps::Rain(200, 240);
  ps::Ours plain, pooled;
  ps::BuildOurs(scene, plain);
  ps::BuildOurs(scene, pooled, 3);  // 200 spheres: three shares of the sweep
  int touching = 0;
  for (int f = 0; f < scene.frames; ++f) {
    PhysicMultithreadToggle = 0;
    plain.env->CalculateScene();
    PhysicMultithreadToggle = 1;
    pooled.env->CalculateScene();
    std::vector<unsigned char> a, b;
    SceneRecord(plain, a);
    SceneRecord(pooled, b);
    ASSERT_EQ(a, b) << f;
    for (const CPhysicObject* o : plain.bodies) touching += (o->contactFlags & 2) != 0;
  }
  PhysicMultithreadToggle = saved;
  EXPECT_GT(touching, 0);  // spheres met spheres
}
