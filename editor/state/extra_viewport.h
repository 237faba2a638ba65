// The 3D view's pick results and the mode flags of the selection and tool code
// that the frame and the core read: the last surface pick under the mouse, the
// gizmo handle orientation, the tool-window stack and the placing switches.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// The last pick under the mouse (a miss leaves Pointer as it was).
extern CVector Pointer;                            // hit point on the surface
extern int FACE;                                   // hit face of the returned object, -1 none
extern int FACE_NT, FACE_NT2;                      // texture and second texture of that face
extern int TEXTURE_FACE_POINTER;                   // texture of the hit face, -1 none
extern int TEXTURE_FACE_POINTER2;                  // its second texture (objects with one), -1 none
extern unsigned char PointerDecalageWorldActive;   // PointerDecalage and PointerDecalageWorld are valid
extern CVector Intersection;                       // hit point of the local-space face test
extern int QUICK_PICK_ADDED;                       // 1 when the quick pick's index is in the added table

// Pick and placing switches of the tools, 0 off.
extern int TAG_DONTDRAWIMP;  // instances (added objects showing another's geometry) are not picked
extern int ADD_PET_ON_FACE;  // pyramid placing on faces
extern int ADD_REP_SEGMENT;  // segment placing
// The segment tool: 1 once its first point is picked; the first and second points.
extern int TAG_ADDSEGMENT;
extern CVector AddSegmentA, AddSegmentB;
extern int TAG_BUMP_TEXTURE; // painting and refreshes act on the bump map of a slot

// Mouse work of the view.
extern int ENTERMOVING;   // a camera drag is under way
extern int DROP_TEXTURE;  // a texture of the strip is being dragged onto the view

// Gizmo handle under the mouse: which motion drives the drag (0 horizontal,
// 1 vertical, other none) and the screen direction of a segment handle.
extern int CircleOrientation;
extern int CircleOrientationSign;

// Tool windows: 0 mapping, 1 action list, 2 spray. Window_tag is the stack,
// front first, -1 an empty place.
enum { TOOL_WINDOWS = 3 };
extern int Window_tag[TOOL_WINDOWS];
extern int TAG_FRONT_WINDOW;  // window asked to come to the front this frame, -1 none
extern int FRONT_WINDOW;      // 1 while the front window is drawn

