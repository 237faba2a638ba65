// The last collision or intersection result of the scripts' queries: the
// point, normal and result vector, the face, world object and added object
// (-1 for none) and the parameter along the segment. Only the record lives
// here; the collision queries write it, the scene tab keeps it.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

extern CVector script_vpointI, script_vnormalI, script_vresultI;
extern int script_vfaceI, script_vworldI, script_vaddedI;
extern float script_vtI;
