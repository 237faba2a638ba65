// Particles of a physics environment: the particle record and the grid of
// cells that pairs neighbouring particles for their interaction. The
// environment's particle operations, segment tests and step phases are
// members of CPhysic (physics/physic.h); they are defined in particles.cpp.
#pragma once

#include <vector>

#include "foundation/vector.h"

enum {
  PARTICLES_MAX = 1 << 20,  // largest particle array an environment makes
  PARTICLE_GRID_MAX = 256,  // largest grid size along one axis
};

// One particle. Fields the step alone uses start at zero.
struct CParticle {
  CVector pos = {0, 0, 0};
  CVector prev = {0, 0, 0};   // position before the last step
  CVector start = {0, 0, 0};  // position at the start of the iteration: the tested segment's start
  CVector vit = {0, 0, 0};
  CVector vitPrev = {0, 0, 0};
  CVector vitStart = {0, 0, 0};
  CVector force = {0, 0, 0};  // accumulated force of the step
  CVector move = {0, 0, 0};   // move of the iteration as the contacts limit it
  CVector push = {0, 0, 0};   // wind or push given by the script
  int hit = 0;
  float mass = 0;
  float time = 0;  // age
  unsigned char active = 0;
  unsigned char wind = 0;  // push is a lasting wind (1) or a one-time push (0)
  unsigned char gravity = 1;
  unsigned char stopped = 0;  // at rest: no interaction and no collision
  int cell[3] = {0, 0, 0};
  int cellIndex = -1;  // -1 outside the grid
  CVector sepSum = {0, 0, 0}, cohSum = {0, 0, 0};
  int sepCount = 0, cohCount = 0;
  float dt = 1.0f;  // time factor
  unsigned char dependency = 1;
};

// The cell lists of the particle grid. Rather than one list per cell, the
// particle indices are kept ordered by cell, then by index, so that the grid
// costs room for the particles only, whatever its size.
struct CParticleGrid {
  int size[3] = {0, 0, 0};
  std::vector<int> entries;  // particle indices, by cell then index
  // Per particle in a cell: its place in entries and the end of its cell's run.
  std::vector<int> place, end;
  std::vector<int> starts;  // the first entry of each cell's run
  void Empty() {
    entries.clear();
    place.clear();
    end.clear();
    starts.clear();
  }
};
