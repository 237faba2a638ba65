// The placement of a scene drawn as a secondary scene, which every clone's
// world matrix ends with.
#pragma once

#include "foundation/matrix.h"

class QEL;

// Rotation (degrees), then translation, then the placement matrix.
CMatrix ScenePlacement(const QEL& q);
