// A physics environment. For now it holds what the scene gives it: its infinite
// planes and water planes (a water plane's response is minus its strength),
// and room for its bodies and joint groups, which nothing fills yet.
#pragma once

#include "foundation/vector.h"

class CPhysicObject;

enum { PHYSIC_PLANES = 128, PHYSIC_BASE_JOINTS = 2048, PHYSIC_ENVIRONMENTS = 8192 };

// One joint of a group's chain: the body it holds, its anchor in that body's
// frame, and the next joint of the chain (null at the end).
struct CPhysicJoint {
  CPhysicObject* obj1 = nullptr;
  CVector anchor1 = {0, 0, 0};
  CPhysicJoint* next = nullptr;
};

class CPhysic {
 public:
  CPlane planes[PHYSIC_PLANES];
  float planeResponse[PHYSIC_PLANES];
  float planeFriction[PHYSIC_PLANES];
  int nPlanes = 0;
  // Bodies in use and the heads of the joint groups; the records are not owned
  // here until the engine creates them.
  int nObjects = 0;
  CPhysicJoint* baseJoints[PHYSIC_BASE_JOINTS] = {};
  int nbBaseJoints = 0;

  // Each adds the normalised plane a x + b y + c z + d = 0; false, nothing added,
  // when the table is full.
  bool AddPlan(float a, float b, float c, float d, float response, float friction);
  bool AddPlanWater(float a, float b, float c, float d, float strength, float friction);
  void ResetScenePlanes() { nPlanes = 0; }
};

// The scene's physics environments (null when absent). None is created until
// the scripts' physics calls make them.
extern CPhysic* PhysicEnvironments[PHYSIC_ENVIRONMENTS];
