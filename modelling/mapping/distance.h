// The mapping extent of the edges around the selected vertices.
#pragma once

#include "foundation/vector.h"  // Required for: CVector2

class CObject3D;

// The largest |u| and |v| differences between the two ends (vertex Map) of the
// edges v0-v1, v1-v2 and v2-v0 of every face with at least one selected corner
// (vertex tag2 set); (0, 0) when there is none. Faces with a corner outside the
// vertex array are left out.
CVector2 DistanceMapping(CObject3D* obj);
