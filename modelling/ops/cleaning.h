// Repair of non-number coordinates.
#pragma once

class CObject3D;

// When a component of the object's position or rotation is not a number: sets
// it to 0, cleans the vertex data and returns 1; otherwise 0, nothing changed.
int CleanNaNCoo(CObject3D* obj);
