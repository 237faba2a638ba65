// The 2D world stepped with its literal pair loop: every dynamic body tested
// against every other one, without the pair grid.
#pragma once

#include "physics/physic2d.h"

inline void Physic2DAllPairsProcess(CPhysic2D& world, float dt) {
  const unsigned char saved = world.allPairs;
  world.allPairs = 1;
  world.process(dt);
  world.allPairs = saved;
}
