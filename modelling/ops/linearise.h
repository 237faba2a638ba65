// Linearised copies of objects (vertices of one position and mapping welded)
// and the dispatch of the texture coordinates of flagged faces.
#pragma once

class CObject3D;

// A new welded copy of obj: vertices closer than tol (squared distance, as the
// welder measures) whose mapping lies within tol2 become one. Null when the
// object has faces with corners outside its vertices. obj is reordered.
CObject3D* ConvertLinear(CObject3D* obj, float tol, float tol2);
// The same over the faces whose flags field is 1 only. Not built yet: always null,
// so callers keep their object.
CObject3D* ConvertLinearSel(CObject3D* obj, float tol, float tol2);
// A new object whose flagged faces have their texture coordinates dispatched
// (n 500 or 750). Not built yet: always null, so callers keep their object.
CObject3D* DispatchMapCoord(CObject3D* obj, int n);
