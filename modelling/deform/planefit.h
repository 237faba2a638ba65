// The least-squares plane through chosen vertices of an object: the object
// turned so that the plane lies level, and a square laid on the plane.
#pragma once

#include "foundation/matrix.h"  // Required for: CMatrix
#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// z = a·x + b·y + e in local positions; n is (a, b, -1) made unit.
struct FittedPlane {
  float a, b, e;
  CVector n;
};

// Marks the vertices of the fit in their tag: a vertex selection (tag2) when
// there is one, the faces touching it getting tag 1 and the others 0; else a
// face selection (face tag2), copied to the face tags, the corners of the tagged
// faces getting tag 1 and the other vertices 0; else every vertex and face 1.
void PlaneFitSelection(CObject3D* obj);

// The normal-equation fit through the vertices whose tag is non-zero, in vertex
// order. False, with fit untouched, when it has no solution: fewer than three
// such vertices, all on one line or at one local y (the plane would contain the
// local z direction), or coefficients that are not finite.
bool FitPlane(const CObject3D* obj, FittedPlane* fit);

// The orientation of a plane of normal n: rows Base(n, 1), n, Base(n, 0); the
// rest the identity's. Its inverse carries n onto the y axis.
CMatrix PlaneOrientation(const CVector& n);

// Non-numbers cleaned (CleanNaN), the fit selection, then the fit. False for a
// null object, one with a face corner outside its vertex array, or no solution.
bool FitObjectPlane(CObject3D* obj, FittedPlane* fit);

// Sets the rotation (degrees) to that of the inverse of the fitted plane's
// orientation, so that the plane lies level; the vertices keep their local
// positions, the previous rotation is overwritten and Modified set. False, with
// the rotation unchanged, when FitObjectPlane fails.
bool OrientationPlane(CObject3D* obj);

// A new square "PLANE" of side twice the object's radius, on the fitted plane:
// its rotation that of OrientationPlane, its position the point of the plane
// above the centre (x, z) of the object's local box, plus the object's position.
// When the plane holds the y direction (b = 0, within 1e-6 of 1 + |a|) it sits
// at the box centre's height. Texture fields, tags, selection marks and
// reference bytes are 0, Status 2. The object's rotation is kept. Null when
// FitObjectPlane fails; the caller owns the square.
CObject3D* FittedPlaneQuad(CObject3D* obj);
