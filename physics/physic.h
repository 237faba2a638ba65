// A physics environment. For now it holds what the scene gives it: its infinite
// planes and water planes (a water plane's response is minus its strength).
#pragma once

#include "foundation/vector.h"

enum { PHYSIC_PLANES = 128 };

class CPhysic {
 public:
  CPlane planes[PHYSIC_PLANES];
  float planeResponse[PHYSIC_PLANES];
  float planeFriction[PHYSIC_PLANES];
  int nPlanes = 0;

  // Each adds the normalised plane a x + b y + c z + d = 0; false, nothing added,
  // when the table is full.
  bool AddPlan(float a, float b, float c, float d, float response, float friction);
  bool AddPlanWater(float a, float b, float c, float d, float strength, float friction);
  void ResetScenePlanes() { nPlanes = 0; }
};
