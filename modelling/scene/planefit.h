// The square laid on an object's fitted plane, added to the world table.
#pragma once

class CObject3D;

// Appends FittedPlaneQuad(obj) to the world table of the editor scene, after
// an undo record (345, 0): named "PLANE", Layer the scene's CurrentType, Status
// 2; the object's rotation is kept. The new object's index; -1, with nothing
// appended and no record taken, for a null object, a fit without solution or
// a full world table (then obj is left untouched).
int OrientationPlaneGrid(CObject3D* obj);
