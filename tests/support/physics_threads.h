// What the engine's thread tests share: the pool toggle for a scope, the bytes
// of a step's events, and a scene's bytes over its steps.
#pragma once

#include <vector>

#include "foundation/runtime.h"
#include "physics/physic.h"

namespace physics_threads {

// Sets the pool toggle for the life of the value.
struct PoolToggle {
  int saved = PhysicMultithreadToggle;
  explicit PoolToggle(int on) { PhysicMultithreadToggle = on; }
  ~PoolToggle() { PhysicMultithreadToggle = saved; }
};

inline void Put(std::vector<unsigned char>& out, const void* p, size_t n) {
  const unsigned char* c = static_cast<const unsigned char*>(p);
  out.insert(out.end(), c, c + n);
}

// Every event of the last step, in order.
inline void PutEvents(CPhysic& env, std::vector<unsigned char>& out) {
  for (CPhysicEvent* e = env.events.GetFirst(); e; e = env.events.GetNext()) {
    Put(out, &e->kind, 1);
    Put(out, &e->flags, 1);
    Put(out, &e->point, sizeof e->point);
    Put(out, &e->body, sizeof e->body);
    Put(out, &e->other, sizeof e->other);
    Put(out, &e->speed, sizeof e->speed);
  }
}

// The bytes Scene records after each of the given steps; workers 0 runs
// without the pool. Scene(n) builds the scene for n workers.
template <class Scene>
std::vector<unsigned char> StepBytes(int workers, int steps) {
  PoolToggle toggle(workers > 0 ? 1 : 0);
  Scene scene(workers > 0 ? workers : 1);
  std::vector<unsigned char> out;
  for (int s = 0; s < steps; ++s) {
    scene.env->CalculateScene();
    scene.Record(out);
  }
  return out;
}

}  // namespace physics_threads
