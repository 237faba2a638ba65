// The spray tool's brush and painting state, read by the tool windows, the
// painting panel and the spray itself.
#pragma once

#include "foundation/list.h"    // Required for: CList
#include "foundation/vector.h"  // Required for: CVector4

class CObject3D;

// Brush colour, red, green, blue and alpha in 0 .. 1.
extern CVector4 SPRAY_COLOR;
// The colour last picked from a texture.
extern CVector4 ColorPicked;

// 1 in every frame the left button is down in the view; cleared once the
// frame's undo snapshots are taken.
extern unsigned char SPRAY_UPDATE;
// The slots stamped during the current frame, each once.
extern CList<int> ListTEX;
// Depth limit of the face floods around the hit face (8).
extern int K_ITER_SPRAY;
// The object of the last application, whose groupMark faces bound the
// coplanar restriction.
extern CObject3D* TAG_BUMP_COLOR_SPRAY_BASE_OBJECT;
// The face whose mapping triangle limits the stamp under way.
extern int TAG_BUMP_COLOR_SPRAY_FACE;
// Size of the slot being stamped and the object painted.
extern int TAG_BUMP_COLOR_SPRAY_W, TAG_BUMP_COLOR_SPRAY_H;
extern CObject3D* TAG_BUMP_COLOR_SPRAY_OBJ;
