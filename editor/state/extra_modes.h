// The mode and tool globals of the toolbar's middle and right ends not kept
// elsewhere: the path picking object, the culling filter, the face-creation
// and mouse-selection counters, the spray tool's painted slots and screen
// places, the paste tool's source and preview, and the sculpt tool's object.
#pragma once

#include "foundation/list.h"    // Required for: CList
#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
class CVertexBuffer;

// Picking.
extern int TOGGLE_SELECTPATHS_OBJECT;             // the object whose animation paths are picked
extern int FILTER_CULLING;                        // the view's culling filter, 0 off
extern int TMP_SELECTED_VERTICES_TO_CREATE_FACE;  // corners picked so far by the face-creation tool
extern int SELECT_OBJECT;                         // the mouse selection's pick under way

// Spray painting: the bump slot painted (-1 the texture), the slots painted
// since the tool came on, in painting order (Current is the read cursor), the
// on-screen places of the colour picker and of its gradient.
extern int NT_NUM_BUMPMAP;
extern CList<int> ListUpdateTextures;
extern float SPRAY_POS[2];
extern float SPRAY_POSGRADIANTX;

// Pasting impostors and added objects: the source added object (-666 none),
// the patch's two angles and radius, and the reworked preview (owned, null
// when none).
extern int POZADDED_SINGLE_START;
extern float ANGLE_IMPOSTORS_PATCH, ANGLE_IMPOSTORS_PATCH2, RADIUS_IMPOSTORS_PATCH;
extern CObject3D* SPOUZE_OBJECT_REWORKED;
// The posing preview of slot 1's reference (owned, null when none) and what it
// was built from: the object, its face count and first face's texture (-1 none).
extern CVertexBuffer* vb_poseadded;
extern CObject3D* replicate_used;
extern int NFACESREP, NTREP;

// The replicate tool: the copy's scale, the frames its keys have been held and
// this frame's step; the copy's offsets and their lock (1 while L was held); the
// world object and counts the shrink-wrap cache was made from (-1 none). The
// fold state is the cut's (editor/tools/cut.h).
extern float RADIUS_IMPOSTORS_PATCHSILLY, INC_RADIUS_IMPOSTORS_PATCHSILLY;
extern int COUNT_RADIUS_IMPOSTORS_PATCHSILLY;
extern float DECALAGE_IMPOSTORS_PATCHSILLY_X, DECALAGE_IMPOSTORS_PATCHSILLY_Z;
extern int LOCK_POINTER_PATCHSILLY;
extern int SPOUZE_SELECTED, SPOUZE_OBJECT_REWORKED_nv, SPOUZE_OBJECT_REWORKED_nf;

// Posing added objects: the posed copy's turn about y (0, 90, 180 or 270 degrees).
extern int ROTATION_POZADDED;

// Brushing's undo counter; sculpting's working object (owned, null when none)
// and the world index it replaces (-1 a new object).
extern int count_undo_brushmania;
extern CObject3D* SCULPT_OBJECT;
extern int SCULPT_OBJECT_WO;
