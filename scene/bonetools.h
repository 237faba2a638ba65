// Helpers of the scene's bone-tree tools that callers outside the scene object
// use: the arc count of a screen circle and the segment-face crossing test.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

struct CVertex;
struct CFace;

// Arcs of a circle of screen radius r in a view `width` pixels wide: 12 to 32.
int CircleArcCount(float r, float width);

// Whether the segment a-b crosses the face (its calculated corners) seen with
// normal n: the ends on either side of its plane (an end on it, or NaN, does not
// cross) and the crossing inside all three edges. The crossing point and its
// fraction of a-b go to point and t.
bool SegmentCrossesFace(const CVector& a, const CVector& b, const CFace* face, const CVector& n, CVector* point,
                        float* t);
