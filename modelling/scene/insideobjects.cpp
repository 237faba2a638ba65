// Scalings of the current object that keep the objects inside it at their size.
#include "modelling/scene/insideobjects.h"

bool ScaleKeepingInsideObjects(float, float, float, int) { return false; }
