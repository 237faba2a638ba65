// Vertical settling of an object's faces onto the layer above them; built with
// the vertical probes.
#pragma once

#include "modelling/deform/vertical.h"  // Required for: FlattenVerticalPose()
