// Selections by a second object's volume (faces or vertices inside or outside
// it), and the viewing pyramid around an object with its side-plane test.
#pragma once

#include "foundation/vector.h"

class CObject3D;
struct CFace;

// Adds to obj's face selection (tag2 = 1) every unselected face whose three
// corners (world positions) all lie inside vol's closed volume (exterior 0), or
// none of them (exterior 1). The volume is the BSP of vol's welded, merged copy
// with the orientation sign (+1 for added objects, else +1 for Status 0 and -1
// otherwise). Places both objects (Calculate) and clears vol's face tags. Null
// objects change nothing; faces with a corner outside the vertex array are
// skipped.
void SelectFacesVolum(CObject3D* obj, CObject3D* vol, int sign, int exterior);
// The same for obj's unselected vertices one by one. The vertex selection
// marks are kept through the build in the vertices' flags.
void SelectVerticesVolum(CObject3D* obj, CObject3D* vol, int sign, int exterior);

// The five points of a pyramid around obj's faces (world space): [0] the eye
// on the faces' mean normal (negated for a Status other than 0) at their
// largest distance from their centre, [1] to [4] the base corners (min x,
// min y), (max x, min y), (max x, max y), (min x, max y) of the faces' extent
// seen from there, times scale, 0.3 of that distance beyond the centre.
// Places obj and sets the vertex tags to 1 on vertices of faces, else 0. An
// object without (usable) faces puts all five at its position (Coo).
void FrustumOfInterest(CObject3D* obj, CVector points[5], float scale);
// False when one side plane of the pyramid has the face's three corners
// (world positions) behind it; true otherwise (no near or far plane). A face
// without corner pointers is false.
bool InsideFrustum(const CFace* face, const CVector points[5]);
// Face tags of obj: 1 where InsideFrustum accepts the face against the
// pyramid of ref (scale 1), else 0 (also for a face with a bad corner).
// Places obj first.
void TagFacesObjectInside(CObject3D* obj, CObject3D* ref);
