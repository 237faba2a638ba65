// The edge junction: Junction::Do (declared with the record in loops.h)
// stitches two objects along their tagged open borders and returns the strip
// as a new "JUNCTION" object. This header adds the object the builders make
// from a triangle list.
#pragma once

#include "modelling/junction/loops.h"

// A new "JUNCTION" object of the count triangles, three vertices each, every
// face with texture index texture; position and rotation zero, Status and
// Status2 2, kind layer, normals computed.
CObject3D* JunctionObject(const JunctionTriangle* tris, int count, int texture, int layer);
