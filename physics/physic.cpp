#include "physics/physic.h"

CPhysic* PhysicEnvironments[PHYSIC_ENVIRONMENTS] = {};

bool CPhysic::AddPlan(float a, float b, float c, float d, float response, float friction) {
  if (nPlanes < 0 || nPlanes >= PHYSIC_PLANES) return false;
  planeResponse[nPlanes] = response;
  planeFriction[nPlanes] = friction;
  planes[nPlanes].Init(a, b, c, d);
  planes[nPlanes].Normalise();
  ++nPlanes;
  return true;
}

bool CPhysic::AddPlanWater(float a, float b, float c, float d, float strength, float friction) {
  return AddPlan(a, b, c, d, -strength, friction);
}
