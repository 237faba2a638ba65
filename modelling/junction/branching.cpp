// The branching junction: one loop against the two loops of the second object.
#include "modelling/junction/branching.h"

CObject3D* Junction::Branching(int) { return nullptr; }
