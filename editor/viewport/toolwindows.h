// What the view asks of the selection tools' windows and vertex boxes.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// Whether the mouse lies inside the mapper tool window (no such window yet).
bool Window_MapperMania_IN();
