// Linearised copies of objects (vertices of one position and mapping welded)
// and the dispatch of the texture coordinates of flagged faces.
#pragma once

class CObject3D;

// A new welded copy of obj (CObject3D::ConvertLinear with tol) whose mapping
// tolerance is tol2 in place of SMALLF2: vertices of one position whose mapping
// lies within it become one. Null for a null object or faces with corners
// outside the vertices. obj is reordered.
CObject3D* ConvertLinear(CObject3D* obj, float tol, float tol2);
// The same over the faces whose flags field is 1 only. Not built yet: always null,
// so callers keep their object.
CObject3D* ConvertLinearSel(CObject3D* obj, float tol, float tol2);
// A new object whose flagged faces have their texture coordinates dispatched
// (n 500 or 750). Not built yet: always null, so callers keep their object.
CObject3D* DispatchMapCoord(CObject3D* obj, int n);
