// The branching junction, the case of Junction::Do where the first object
// shows one loop and the second two: the second's loops are bridged where
// they come closest, facing the first, then the first's loop joins both.
#pragma once

#include "modelling/junction/edgejunction.h"
