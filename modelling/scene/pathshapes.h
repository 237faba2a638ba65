// Shapes along a path on the scene's added table: copies of a model placed at
// the path points, a section swept along the path, and the ribbon of a strip
// of faces or its centre line as the path. The editor passes its shaping path.
#pragma once

template <class T>
class CList;
struct CVector;
class CObject3D;
class QEL;

// One copy of model at every path point but the last, turned to follow the
// path, appended to the added table: named "SMAPLE" and the added count before
// the call, stamped (the scene's current kind, tags reset, Status 2) and the
// only objects selected (WorldObjectSelected) with TOGGLE_SELECTION set. A
// world model (TOGGLE_ADDED 0) whose Status is not 0 is copied with reversed
// orientation. Returns the number of copies; 0 with nothing changed for a null
// argument, a path of fewer than two points, a model with a face corner
// outside its vertex array, or an added table without room for every copy.
int CreateShapedObjectSampled(QEL* scene, CList<CVector>* path, CObject3D* model);

// The n section points swept along the path (ShapedObjectFromFig), appended to
// the added table stamped and selected (the other selections are left).
// Returns its index; -1 with nothing changed for a null argument, a path of
// fewer than two points, a sweep without faces, or a full added table.
int GenerateShapedObjectFromFig(QEL* scene, CList<CVector>* path, const CVector* section, int n);

// The ribbon of the scene's selected object (Focus, in the table TOGGLE_ADDED
// chooses; MakeRibbon with factor) appended to the added table, stamped; the
// source stays. Returns its index; -1 with nothing appended for a null scene,
// no object at the selected index, a source MakeRibbon refuses, or a full
// added table.
int MakeRibbonAdded(QEL* scene, float factor);

// The centre line of the selected object's strip (MakeRibbonShape) put in
// place of the path's points, in the object's local frame. Returns the number
// of points; 0 with the path left as it was when there is none.
int MakeRibbonShapePath(QEL* scene, CList<CVector>* path);
