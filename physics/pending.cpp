// Tests not built yet answer 0 (no contact); each goes as its test is built.
#include "physics/physic.h"

// faces and collision meshes
int CPhysic::IsObject1CollidingObject2(int, int, int, int) { return 0; }
int CPhysic::IsObjCollidingMesh(int, CCollisionMesh*, int, int) { return 0; }

// step, response and worker pool
void CPhysic::StopPool() {}
