// The dispatch of the texture coordinates of flagged faces.
#pragma once

class CObject3D;

// A new object whose flagged faces have their texture coordinates dispatched
// (n 500 or 750). Not built yet: always null, so callers keep their object.
CObject3D* DispatchMapCoord(CObject3D* obj, int n);
