// Plane cut of a mesh object: the part of it on one side of a plane.
#pragma once

#include "mesh/object/object3d.h"

// The part of o where a*x + b*y + c*z + d <= 0 (Stok), crossing faces cut along
// the plane; o is not changed. The result is a fresh record (no name, no
// object values, no keys) with its face pointers set; it is empty when memory
// runs out. Faces with corners outside o's vertex array are dropped.
CObject3D CutPlane(const CObject3D& o, float a, float b, float c, float d);
