#include "scriptapi/physics/physicstab.h"

#include <string.h>  // Required for: memcpy()

#include "foundation/runtime.h"  // Required for: PHYSIC_ITERATIONS
#include "scriptapi/physics/deformables.h"
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/events.h"
#include "scriptapi/physics/props.h"

namespace {

struct PhysicsTab {
  int lod = 0;
  float mass = -1.0f;
  float sound = 3.2f;
  float kSound = 1.5f;
  int realLink = 1;
  int relax = 0;
  int iterations = 10;
};

}  // namespace

long PhysicsTabBytes() { return long(sizeof(PhysicsTab)); }

void SavePhysicsTab(void* block) {
  PhysicsTab t;
  t.lod = PHYSIC_LOD;
  t.mass = MASSADDENV;
  t.sound = SEUIL_VREL_SOUND;
  t.kSound = K_SEUIL_VREL;
  t.realLink = REAL_LINK_DEFORM;
  t.relax = LINK_RELAX;
  t.iterations = PHYSIC_ITERATIONS;
  memcpy(block, &t, sizeof t);
}

void LoadPhysicsTab(const void* block, int flag) {
  PhysicsTab t;
  if (flag) memcpy(&t, block, sizeof t);
  PHYSIC_LOD = t.lod;
  MASSADDENV = t.mass;
  SEUIL_VREL_SOUND = t.sound;
  K_SEUIL_VREL = t.kSound;
  REAL_LINK_DEFORM = t.realLink;
  LINK_RELAX = t.relax;
  PHYSIC_ITERATIONS = t.iterations;
}
