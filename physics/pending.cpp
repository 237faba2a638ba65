// Tests not built yet answer 0 (no contact); each goes as its test is built.
#include "physics/physic.h"

// boxes
int CPhysic::IsCube1CollidingCube2(int, int, int, int) { return 0; }
int CPhysic::IsCube1CollidingSphere2(int, int, int, int) { return 0; }
int CPhysic::IsSphere1CollidingCube2(int, int, int, int) { return 0; }
int CPhysic::IsPobClosing1CollidingPobClosing2(int, int, CPOB*, CPOB*, int, int) { return 0; }
int CPhysic::IsPobClosing1CollidingCube2(int, int, CPOB*, int, int) { return 0; }
int CPhysic::IsPobClosing1CollidingSphere2(int, int, CPOB*, int, int) { return 0; }
int CPhysic::IsPobClosing1CollidingBall2(int, int, CPOB*, CVector, float, int, int) { return 0; }

