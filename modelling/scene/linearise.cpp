// The dispatch of mapping coordinates.
#include "modelling/scene/linearise.h"

CObject3D* DispatchMapCoord(CObject3D*, int) { return nullptr; }
