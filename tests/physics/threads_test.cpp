// The step on the worker pool gives the bytes of the step on one thread, and
// the pool leaves no thread behind.
#include <gtest/gtest.h>

#include <sched.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/runtime.h"
#include "mesh/object/object3d.h"
#include "physics/physic.h"
#include "physics/pool.h"
#include "physics_bodies.h"
#include "physics_threads.h"
#include "physics_reference.h"
#include "physics_scenes.h"
#include "thread_count.h"

namespace {

using physics_threads::PoolToggle;
using physics_threads::PutEvents;
using physics_threads::StepBytes;

// A mixed scene: spheres raining on a floor between walls, box trees, a
// sphere-tree body, a water plane, a resting stack woken by a falling sphere,
// and a collision-mesh floor crossed by a fast ball; with meshBodies, two
// full-mesh bodies as well.
struct ThreadsScene {
  std::unique_ptr<CPhysic> env{new CPhysic};
  std::vector<std::unique_ptr<CPhysicObject>> bodies;
  CObject3D* floor = nullptr;
  std::vector<std::unique_ptr<CObject3D>> shapes;

  // A full-mesh body of the given local triangles, with a sphere partition.
  CPhysicObject& AddMesh(CVector at, const std::vector<CVector>& corners, const std::vector<int>& tris) {
    shapes.emplace_back(new CObject3D);
    CObject3D& o = *shapes.back();
    o.Init(static_cast<int>(corners.size()), static_cast<int>(tris.size() / 3));
    for (size_t i = 0; i < corners.size(); ++i) o.Vertices[i].Stok = corners[i];
    for (int f = 0; f < o.nFaces; ++f) {
      CFace& face = o.Faces[f];
      face.Init(tris[3 * static_cast<size_t>(f)], tris[3 * static_cast<size_t>(f) + 1], tris[3 * static_cast<size_t>(f) + 2]);
      CVector n;
      n.cross(corners[static_cast<size_t>(face.v2)] - corners[static_cast<size_t>(face.v0)],
              corners[static_cast<size_t>(face.v1)] - corners[static_cast<size_t>(face.v0)]);
      n.Normalise();
      face.Norm = n;
    }
    o.SetFaces();
    o.CalculateSphereFaceOnCoef1();
    CPhysicObject& b = Add(at, 1.5f);
    b.IsAFullMesh();
    b.mesh = &o;
    b.pob = new CPOB{};
    b.pob->InitCube(2.2f, 2.2f, 2.2f);
    b.partition = o.CreateSpherePartition(2);
    return b;
  }

  CPhysicObject& Add(CVector at, float r) {
    bodies.emplace_back(new CPhysicObject);
    CPhysicObject& b = *bodies.back();
    b.IsASphere();
    b.radius = r;
    b.SetMass(1);
    b.position = at;
    b.restitution = 0.5f;
    b.restCount = 10;
    return b;
  }

  // fastGroup: three balls falling through the mesh floor in one step, two
  // of them fast and touching, below a slow one touching both.
  explicit ThreadsScene(int workers, bool meshBodies = true, bool fastGroup = false) {
    env->nThreads = workers;
    env->SetIterations(10);
    env->SetTimeInterval(1.0f / 60);
    env->SetGravity(9.81f);
    env->setStaticDeterminationMethod(1);
    env->enableEvents();
    env->AddPlan(0, -1, 0, 0, 0.3f, 0.3f);   // floor at y = 0
    env->AddPlan(1, 0, 0, 15, 0.3f, 0.3f);   // wall at x = -15
    env->AddPlan(-1, 0, 0, 35, 0.3f, 0.3f);  // wall at x = 35
    env->AddPlanWater(0, 1, 0, 1, 2, 0.3f);  // water below y = -1

    floor = physics_bodies::NewUpwardQuad(20, 30, -5, 5, -2);
    env->AddMesh(floor, 0.3f, 0.3f, 1);

    unsigned seed = 12345;
    const auto rnd = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;
    };
    for (int i = 0; i < 40; ++i)
      Add({-8 + 1.1f * static_cast<float>(i % 8) + 0.2f * rnd(), -1 - 1.05f * static_cast<float>(i / 8), rnd()}, 0.5f)
          .velocity.Init(rnd() - 0.5f, rnd(), rnd() - 0.5f);
    for (int i = 0; i < 4; ++i) {
      CPhysicObject& b = Add({4 + 1.2f * static_cast<float>(i), -3, 0}, 0.87f);
      b.IsAPob();
      b.pob = new CPOB{};
      b.pob->InitCube(1, 1, 1);
      b.SetEulerOrientation(10.0f * static_cast<float>(i), 5, 0);
    }
    {
      CPhysicObject& b = Add({10, -2, 0}, 0.5f);
      b.IsASphereTree();
      if (!b.sphereTree) b.sphereTree = new CSphereTree{};
      b.sphereTree->Free();
      b.sphereTree->count = 1;
      b.sphereTree->nodes = static_cast<CSphereNode*>(calloc(1, sizeof(CSphereNode)));
      b.sphereTree->nodes[0].radius = 0.5f;
      b.sphereTree->nodes[0].children[0] = b.sphereTree->nodes[0].children[1] = b.sphereTree->nodes[0].children[2] = -1;
    }
    if (meshBodies) {
      AddMesh({12, -6, 0}, {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 1, 2, 0, 2, 3});
      AddMesh({12, -6.3f, 0}, {{0, 1, 0}, {0.8f, -1, 0}, {-0.8f, -1, 0}}, {0, 1, 2});
    }
    for (int i = 0; i < 3; ++i) Add({-12, -0.5f - 0.98f * static_cast<float>(i), 0}, 0.5f);
    Add({-12, -3.6f, 0}, 0.5f);
    Add({25, -8, 0}, 0.3f);
    if (fastGroup) {
      Add({22, -8, 0}, 0.5f).velocity.Init(0, 90, 0);
      Add({22.9f, -8, 0}, 0.5f).velocity.Init(0.5f, 95, 0);
      Add({22.45f, -8.85f, 0}, 0.5f).velocity.Init(0, 1, 0);
      std::rotate(bodies.end() - 8, bodies.end() - 3, bodies.end());  // the last five stay last
    }
    for (auto& b : bodies) env->NewObject(b.get());
    env->Init();
    const size_t n = bodies.size();
    for (size_t k = n - 5; k < n - 2; ++k) bodies[k]->resting = 1, bodies[k]->restCount = 0;
    bodies[n - 2]->velocity.Init(0, 3, 0);
    bodies[n - 1]->velocity.Init(0, 100, 0);  // crosses the mesh floor in one step
    for (size_t k = 0; k < 40; ++k) bodies[k]->velocity.y += 0.01f * static_cast<float>(k);
  }
  ~ThreadsScene() {
    env->Free();
    env.reset();
    bodies.clear();
    for (auto& o : shapes) o->Free();
    floor->Free();
    delete floor;
  }

  // The bytes of every body's state and of the step's events.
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
      // What the contacts left: impulses, flags and the support.
      put(&b->force, sizeof b->force);
      put(&b->torque, sizeof b->torque);
      put(&b->contactFlags, sizeof b->contactFlags);
      const int support = b->support ? b->support->index : -1;
      put(&support, sizeof support);
    }
    PutEvents(*env, out);
  }
};

TEST(PhysicsThreads, TheSceneMeetsTheStackAndCatchesTheFastBall) {
  PoolToggle toggle(0);
  ThreadsScene s(1);
  const size_t n = s.bodies.size();
  int events = 0;
  bool bounced = false;
  for (int k = 0; k < 30; ++k) {
    s.env->CalculateScene();
    events += s.env->events.Count();
    bounced = bounced || s.bodies[n - 2]->velocity.y < 0;  // off the resting stack
    EXPECT_LT(s.bodies[n - 1]->position.y, -2.0f) << k;  // above the mesh floor
  }
  EXPECT_GT(events, 0);
  EXPECT_TRUE(bounced);
}

// Without mesh bodies the pooled step places and integrates in one pass.
struct NoMeshBodiesScene : ThreadsScene {
  explicit NoMeshBodiesScene(int workers) : ThreadsScene(workers, false) {}
};

// Fast balls that touch others meet the mesh floor: their swept tests move
// them in the collision pass, and the bodies that read them follow them.
struct FastGroupScene : ThreadsScene {
  explicit FastGroupScene(int workers) : ThreadsScene(workers, false, true) {}
};

TEST(PhysicsThreads, FastBodiesThatTouchOthersGiveThePoolOffBytes) {
  {
    PoolToggle toggle(0);
    FastGroupScene s(1);
    const size_t n = s.bodies.size();
    for (int k = 0; k < 5; ++k) {
      s.env->CalculateScene();
      for (size_t b = n - 8; b < n - 5; ++b) EXPECT_LT(s.bodies[b]->position.y, -2.0f) << k << " " << b;
    }
  }
  const std::vector<unsigned char> alone = StepBytes<FastGroupScene>(0, 60);
  for (int workers : {1, 2, 4, 8, 32}) EXPECT_EQ(StepBytes<FastGroupScene>(workers, 60), alone) << workers;
}

TEST(PhysicsThreads, EveryWorkerCountGivesThePoolOffBytes) {
  const std::vector<unsigned char> alone = StepBytes<ThreadsScene>(0, 200);
  EXPECT_EQ(StepBytes<ThreadsScene>(0, 200), alone);
  for (int workers : {1, 2, 4, 8, 32}) EXPECT_EQ(StepBytes<ThreadsScene>(workers, 200), alone) << workers;
  const std::vector<unsigned char> spheres = StepBytes<NoMeshBodiesScene>(0, 200);
  EXPECT_NE(spheres, alone);
  for (int workers : {1, 2, 8, 32}) EXPECT_EQ(StepBytes<NoMeshBodiesScene>(workers, 200), spheres) << workers;
}

// The pooled step lays its lists out by the bodies' index or by their place,
// whichever has cost less lately: its first steps run both, and every step
// gives the pool-off bytes.
TEST(PhysicsThreads, TheListsByIndexAndByPlaceGiveThePoolOffBytes) {
  std::vector<unsigned char> alone, pooled;
  {
    PoolToggle toggle(0);
    ThreadsScene s(1);
    for (int k = 0; k < 40; ++k) s.env->CalculateScene(), s.Record(alone);
  }
  PoolToggle toggle(1);
  ThreadsScene s(2);
  for (int k = 0; k < 40; ++k) {
    s.env->CalculateScene(), s.Record(pooled);
    if (k == 1) {
      EXPECT_GT(s.env->listCost[0], 0);
      EXPECT_GT(s.env->listCost[1], 0);
    }
  }
  EXPECT_EQ(pooled, alone);
}

TEST(PhysicsThreads, ThePlainStepGivesTheSamePairsAndBytes) {
  PoolToggle toggle(0);
  ThreadsScene engine(1), plain(1);
  PhysicsReference reference;
  const int n = engine.env->nObjects;
  for (int s = 0; s < 200; ++s) {
    engine.env->CalculateScene();
    reference.Step(*plain.env);
    int differ = 0;
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) differ += (engine.env->TestBit(a * 1024 + b) != 0) != reference.Paired(a, b);
    ASSERT_EQ(differ, 0) << s;
    std::vector<unsigned char> x, y;
    engine.Record(x);
    plain.Record(y);
    ASSERT_EQ(x, y) << s;
  }
}

TEST(PhysicsThreads, RepeatedRunsOnThirtyTwoWorkersAgree) {
  const std::vector<unsigned char> alone = StepBytes<ThreadsScene>(0, 10);
  for (int k = 0; k < 20; ++k) ASSERT_EQ(StepBytes<ThreadsScene>(32, 10), alone) << k;
}

TEST(PhysicsThreads, TwoEnvironmentsSteppedAtOnceGiveTheirOwnResults) {
  const std::vector<unsigned char> one = StepBytes<ThreadsScene>(4, 30), two = StepBytes<ThreadsScene>(3, 30);
  std::vector<unsigned char> a, b;
  PoolToggle toggle(1);
  std::thread ta([&a] {
    ThreadsScene s(4);
    for (int k = 0; k < 30; ++k) s.env->CalculateScene(), s.Record(a);
  });
  std::thread tb([&b] {
    ThreadsScene s(3);
    for (int k = 0; k < 30; ++k) s.env->CalculateScene(), s.Record(b);
  });
  ta.join();
  tb.join();
  EXPECT_EQ(a, one);
  EXPECT_EQ(b, two);
}

TEST(PhysicsThreads, WithTheToggleOffNoThreadIsMade) {
  PoolToggle toggle(0);
  const int before = SettledThreadCount();
  ThreadsScene scene(8);
  for (int k = 0; k < 3; ++k) scene.env->CalculateScene();
  EXPECT_EQ(scene.env->pool, nullptr);
  EXPECT_EQ(ThreadCount(), before);
}

// Two balls of radius 0.5, the second 0.9 above the first, in env (steps of
// 1/60 s, ten iterations), initialised.
void StackedBalls(CPhysic* env, CPhysicObject* a, CPhysicObject* b) {
  env->SetTimeInterval(1.0f / 60);
  env->SetIterations(10);
  for (CPhysicObject* o : {a, b}) {
    o->IsASphere();
    o->radius = 0.5f;
    o->SetMass(1);
    o->restCount = 10;
  }
  b->position.Init(0, 0.9f, 0);
  env->NewObject(a);
  env->NewObject(b);
  env->Init();
}

// The processors the process may run on.
int Processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

TEST(PhysicsThreads, FreeLeavesNoWorkerAndFewBodiesEndThePass) {
  PoolToggle toggle(1);
  const int before = SettledThreadCount();
  std::unique_ptr<CPhysic> env(new CPhysic);
  env->nThreads = 32;
  CPhysicObject a, b;
  StackedBalls(env.get(), &a, &b);
  for (int k = 0; k < 5; ++k) env->CalculateScene();
  EXPECT_EQ(env->nThreads, 32);
  // No more threads run a pass than the process has processors, the calling
  // thread among them: 32 workers' lists are shared among those.
  EXPECT_EQ(SettledThreadCount(), before + std::min(32, Processors()) - 1);
  env->Free();
  EXPECT_EQ(SettledThreadCount(), before);
}

// The environments share one pool: a hundred made and stepped on four
// workers add the threads of one pool (three, or one for each processor but
// the calling thread's), and freeing them all ends it.
TEST(PhysicsThreads, AHundredEnvironmentsShareOnePool) {
  PoolToggle toggle(1);
  const int before = SettledThreadCount();
  std::vector<std::unique_ptr<CPhysic>> envs;
  std::vector<std::unique_ptr<CPhysicObject>> balls;
  for (int k = 0; k < 100; ++k) {
    envs.emplace_back(new CPhysic);
    CPhysic& e = *envs.back();
    e.nThreads = 4;
    balls.emplace_back(new CPhysicObject);
    balls.emplace_back(new CPhysicObject);
    StackedBalls(&e, balls[balls.size() - 2].get(), balls.back().get());
    e.CalculateScene();
  }
  EXPECT_EQ(SettledThreadCount(), before + std::min(4, Processors()) - 1);
  for (std::unique_ptr<CPhysic>& e : envs) e->Free();
  EXPECT_EQ(SettledThreadCount(), before);
}

// Two bodies give too little work to wake the workers; the rain's 200 do.
TEST(PhysicsThreads, SmallPassesStayOnTheCallingThread) {
  PoolToggle toggle(1);
  std::unique_ptr<CPhysic> env(new CPhysic);
  env->nThreads = 4;
  CPhysicObject a, b;
  StackedBalls(env.get(), &a, &b);
  env->CalculateScene();
  ASSERT_TRUE(env->poolHeld);
  const long woken = PhysicPoolWokenPasses();
  for (int k = 0; k < 4; ++k) env->CalculateScene();
  EXPECT_EQ(PhysicPoolWokenPasses(), woken);
  const float speed = CONSTANT_STATIC_VELOCITY, turn = CONSTANT_STATIC_TORQUE;
  {
    physics_scenes::Ours rain;
    physics_scenes::BuildOurs(physics_scenes::TestRain(), rain, 4);
    rain.Frame();
    // With one processor the calling thread runs every pass.
    if (Processors() > 1)
      EXPECT_GT(PhysicPoolWokenPasses(), woken);
    else
      EXPECT_EQ(PhysicPoolWokenPasses(), woken);
  }
  CONSTANT_STATIC_VELOCITY = speed, CONSTANT_STATIC_TORQUE = turn;
  env->Free();
}

// Joint groups of every kind beside free spheres: chains hung from fixed
// points whose heads may run on the pool, two chains sharing a body, a spring
// pair and a fixed spring, a fixed pivot, a relaxed chain.
struct JointThreadsScene {
  std::unique_ptr<CPhysic> env{new CPhysic};
  std::vector<std::unique_ptr<CPhysicObject>> bodies;

  CPhysicObject* Add(CVector at, bool jointed) {
    bodies.emplace_back(new CPhysicObject);
    CPhysicObject& b = *bodies.back();
    b.IsASphere();
    b.radius = 0.45f;
    b.SetMass(1);
    b.position = at;
    b.restitution = 0.5f;
    b.restCount = 10;
    b.jointDamping = 0.1f;
    env->NewObject(&b, jointed);
    return &b;
  }
  // A chain of n bodies along +x from `at`, hung from the world at its start.
  CPhysicJoint* Chain(CVector at, int n, bool pooled) {
    std::vector<CPhysicObject*> c;
    for (int i = 0; i < n; ++i) c.push_back(Add(at + CVector{static_cast<float>(i), 0, 0}, true));
    CPhysicJoint* h = env->AddBaseJointFixed(at - CVector{0.5f, 0, 0}, c[0], CVector{-0.5f, 0, 0});
    for (int i = 0; i + 1 < n; ++i) h->AddJointBall(c[i], c[i + 1], CVector{0.5f, 0, 0}, CVector{-0.5f, 0, 0});
    h->multithread = pooled ? 1 : 0;
    return h;
  }

  explicit JointThreadsScene(int workers) {
    env->nThreads = workers;
    env->SetIterations(10);
    env->SetTimeInterval(1.0f / 60);
    env->SetGravity(9.81f);
    env->setStaticDeterminationMethod(1);
    env->enableEvents();
    env->AddPlan(0, -1, 0, 6, 0.3f, 0.3f);  // floor at y = 6
    for (int k = 0; k < 6; ++k) Chain(CVector{0, 0, 2.0f * static_cast<float>(k)}, 5, true)->limitAngle = 0.4f;
    // Two chains sharing their last body.
    CPhysicJoint* a = Chain(CVector{0, 0, 14}, 3, true);
    CPhysicObject* shared = bodies.back().get();
    CPhysicObject* tail = Add(shared->position + CVector{1, 0, 0}, true);
    CPhysicJoint* b = env->AddBaseJointBall(shared, tail, CVector{0.5f, 0, 0}, CVector{-0.5f, 0, 0});
    b->multithread = 1;
    (void)a;
    // A spring pair, one end held by a fixed spring.
    CPhysicObject* s1 = Add(CVector{8, 0, 0}, true);
    CPhysicObject* s2 = Add(CVector{8, 1.5f, 0}, true);
    CPhysicJoint* sp = env->AddBaseJointSpring(s1, s2, CVector{0, 0, 0}, CVector{0, 0, 0}, 0.5f);
    sp->FixeSpring(CVector{8, -1, 0}, s1, CVector{0, -0.5f, 0}, 0.5f);
    sp->multithread = 1;
    // A fixed pivot and a pivot hanging from it.
    CPhysicObject* p1 = Add(CVector{12, 0, 0}, true);
    CPhysicObject* p2 = Add(CVector{13, 0, 0}, true);
    CPhysicJoint* pv = env->AddBasePivotFixed(CVector{11.5f, 0, 0}, p1, CVector{-0.5f, 0, 0}, CVector{0, 0, 1});
    pv->AddJointPivot(p1, p2, CVector{0.5f, 0, 0}, CVector{-0.5f, 0, 0}, CVector{0, 0, 1}, CVector{0, 0, 1});
    pv->multithread = 1;
    p2->angularVelocity.Init(0.5f, 0, 0);
    // A relaxed chain, and a link group run here.
    Chain(CVector{16, 0, 0}, 4, true)->relax = 1;
    Chain(CVector{16, 0, 4}, 4, false)->AddJoint(bodies[bodies.size() - 1].get(), bodies[bodies.size() - 2].get(),
                                                CVector{-0.5f, 0, 0}, CVector{0.5f, 0, 0});
    // Free spheres falling onto the chains.
    for (int i = 0; i < 8; ++i) Add(CVector{0.5f + static_cast<float>(i), -3, 2.0f * static_cast<float>(i % 3)}, false);
    env->Init();
  }
  ~JointThreadsScene() { env->Free(); }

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
      put(&b->rotationAxis, sizeof b->rotationAxis);
      put(&b->force, sizeof b->force);
      put(&b->resting, 1);
      put(&b->restCount, sizeof b->restCount);
    }
    for (int g = 0; g < env->nbBaseJoints; ++g)
      for (CPhysicJoint* j = env->baseJoints[g]; j; j = j->next) put(&j->stretch, sizeof j->stretch);
    PutEvents(*env, out);
  }
};

TEST(PhysicsThreadsJoints, EveryWorkerCountGivesThePoolOffBytes) {
  const std::vector<unsigned char> alone = StepBytes<JointThreadsScene>(0, 60);
  {
    // The scene moves: the chains swing and the free spheres land on them.
    PoolToggle toggle(0);
    JointThreadsScene scene(1);
    const CVector start = scene.bodies[4]->position;
    for (int s = 0; s < 60; ++s) scene.env->CalculateScene();
    EXPECT_GT(scene.bodies[4]->position.y - start.y, 1.0f);
    for (auto& b : scene.bodies) EXPECT_TRUE(b->position.finite() && b->velocity.finite());
  }
  for (int workers : {1, 2, 4, 8, 32}) EXPECT_EQ(StepBytes<JointThreadsScene>(workers, 60), alone) << workers;
}

TEST(PhysicsThreadsJoints, TwoEnvironmentsWithFixedJointsSteppedAtOnce) {
  const std::vector<unsigned char> one = StepBytes<JointThreadsScene>(4, 20), two = StepBytes<JointThreadsScene>(2, 20);
  for (int k = 0; k < 3; ++k) {
    std::vector<unsigned char> a, b;
    PoolToggle toggle(1);
    std::thread ta([&a] {
      JointThreadsScene s(4);
      for (int n = 0; n < 20; ++n) s.env->CalculateScene(), s.Record(a);
    });
    std::thread tb([&b] {
      JointThreadsScene s(2);
      for (int n = 0; n < 20; ++n) s.env->CalculateScene(), s.Record(b);
    });
    ta.join();
    tb.join();
    EXPECT_EQ(a, one) << k;
    EXPECT_EQ(b, two) << k;
  }
}

}  // namespace
