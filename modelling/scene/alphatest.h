// Whether a texture shows alpha inside a triangle of texture coordinates.
#pragma once

#include "foundation/vector.h"

// Not built yet: every texture reads as opaque (false).
bool AlphaTest(int texture, CVector2& uv0, CVector2& uv1, CVector2& uv2);
