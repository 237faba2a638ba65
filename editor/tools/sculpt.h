// Sculpting on a working plane: clicks on a square plane floating in the scene
// (or on vertices already made) become points, three points a triangle, and
// points collected with left Shift a polygon triangulated when Shift goes up.
// The mesh, SCULPT_OBJECT (editor/state/extra_modes.h), is kept in world
// coordinates; the command that leaves the tool stores it in the scene.
// DoSculpt, one frame of the tool, is declared in tools.h.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// The tool's state (initial values in brackets).
extern int SCULPT_ST;              // volumeType of the source object, 0 for an empty start: faces wind the other way
extern int SCULPT_NT;              // texture of new faces (the source's first face, 0 without faces) [0]
extern CVector SCULPT_BASE_COO;    // the source object's position
extern CVector* SCULPT_POINTS;     // the pending points (room grows as they come)
extern int SCULPT_NUMPOINTS;       // points clicked and not yet made into faces
extern int SCULPT_TRIANGULE;       // a polygon is being collected (left Shift held at a click)
extern CVector SCULPT_OBJECT_ROT;  // rotation of the plane in degrees; (0, -30, 0) at every start
extern CVector SCULPT_DECAL;       // offset of the plane from its computed centre; 0 after each accepted click
extern CVector SCULPT_BASE;        // smoothed centre of the plane (10 % a frame toward its target)
extern float KSX;                  // half the side of the plane; 5 at every start, then follows the camera
extern float KS;                   // plane size factor [8]
extern int DOSCULPT_TEXTURE;       // the plane shows the strip's selected texture instead of flat green

// Starts the tool: empty for a negative index, else on a copy of world object
// `objectIndex` in world coordinates (one undo record, 40150). The mesh is
// emptied first; a source of more than 20000 faces then shows "Object contains
// too much faces" and the tool stays off, and so, silently, does an index
// naming no world object.
void InitSculpt(int objectIndex);

// The first vertex of SCULPT_OBJECT whose window projection lies closer than
// SMALLFSC pixels to that of p; -1 when none.
int SelectVertex(CVector p);
// The same vertex, or p appended as a new vertex (position only); its index.
int AddVertex(CVector p);

// The undo mark of face f of SCULPT_OBJECT: the vertex count before the face
// (or the polygon it came with) was added, -1 for faces taken over from the
// source object, which cannot be undone, and for faces out of range.
int SculptUndoMark(int face);
