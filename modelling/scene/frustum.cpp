// The viewing pyramid of an object. Not built yet: every object answers that
// it has none, so the guides that show it stay undrawn.
#include "modelling/scene/frustum.h"

bool FrustumOfInterest(CObject3D*, CVector*, float) { return false; }
