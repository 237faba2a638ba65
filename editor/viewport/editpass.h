// The edit view's distance order of the frame: world and added objects by the
// distance from the camera to their position plus their radius, farthest first.
#pragma once

#include "scene/qel.h"  // Required for: QEL::sort_value, SCENE_OBJECTS

extern QEL::sort_value values[SCENE_OBJECTS];
extern QEL::sort_value valuesadd[SCENE_OBJECTS];
// Records of the last sort in each array.
extern int nvalues, nvaluesadd;
