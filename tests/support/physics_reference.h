// The physics step written the plain way, to check the engine's step against:
// a full pair loop into byte tables, an exchange sort of the heights, and one
// collision pass on one thread that settles pairs in the second byte table.
// It calls the engine's per-body response (AnswerContacts and its rounds, FluidForces,
// WaterForces, ProcessBodyTime) and pair tests, and nothing of its step.
#pragma once

#include <vector>

#include "physics/physic.h"

class PhysicsReference {
 public:
  // Advances env by one step, as CalculateScene does with the pool off.
  void Step(CPhysic& env);
  // Whether the last step's broad phase paired bodies a and b (a != b), or
  // let body a take part (a == b).
  bool Paired(int a, int b) const;

 private:
  unsigned char& Pair(int a, int b) { return pair_[static_cast<size_t>(a) * n_ + static_cast<size_t>(b)]; }
  unsigned char& Settled(int a, int b) { return settled_[static_cast<size_t>(a) * n_ + static_cast<size_t>(b)]; }
  void StateUpdate(CPhysic& env, int i);
  void Collisions(CPhysic& env, int i);

  size_t n_ = 0;
  std::vector<unsigned char> pair_, settled_;
};
