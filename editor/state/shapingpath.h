// The tags of the shaping path's points and the path point last found under
// the mouse; the path itself is SHAPING (extra_drawing.h).
#pragma once

#include <stddef.h>  // Required for: size_t

#include <vector>  // Required for: std::vector

#include "foundation/vector.h"  // Required for: CVector

// Tag entries at start, and the most points a scene tab keeps of the path.
enum { SHAPING_POINTS = 4096 };

// Entry i is 1 when point i is tagged, else 0. It holds SHAPING_POINTS entries
// and grows with the path, so every point can be tagged.
extern std::vector<int> tags_shaping;
// The path point last found under the mouse.
extern CVector PointerShaping;

// The tag of point i; 0 outside the table.
inline int ShapingTag(int i) { return i >= 0 && (size_t)i < tags_shaping.size() ? tags_shaping[(size_t)i] : 0; }
