// The viewing pyramid of an object: an apex and the four corners of its base,
// built from the object's faces.
#pragma once

struct CVector;
class CObject3D;

// Fills points[0] (the apex) and points[1] to points[4] (the base corners) for
// the object at the given scale; false, the points untouched, when none is
// built. The pyramid itself comes with the face-volume tools: until then no
// object has one.
bool FrustumOfInterest(CObject3D* o, CVector points[5], float scale);
