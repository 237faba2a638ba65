// The spray tool's brush and painting state, read by the tool windows, the
// painting panel and the spray itself.
#pragma once

#include "foundation/vector.h"  // Required for: CVector4

// Brush colour, red, green, blue and alpha in 0 .. 1.
extern CVector4 SPRAY_COLOR;
// The colour last picked from a texture.
extern CVector4 ColorPicked;
