// Whether a texture slot shows alpha under a triangle of mapping coordinates,
// and the face marks of an object that follow from it.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// Texture slot `texture` (0 .. 447) under the triangle uv0, uv1, uv2 (wrapped
// into the unit range): whether some texel has alpha below 16; whether no
// texel has alpha above 16; whether more than threshold of its texels (N x
// threshold < T) have alpha below 16. A slot outside the table, not present or
// without pixels gives false, true and false.
bool AlphaTest(int texture, CVector2& uv0, CVector2& uv1, CVector2& uv2);
bool AlphaFullTest(int texture, CVector2& uv0, CVector2& uv1, CVector2& uv2);
bool AlphaTest(int texture, CVector2& uv0, CVector2& uv1, CVector2& uv2, float threshold);

// The threshold that the face marking takes with the modifier keys held: none
// 0 (the plain test), Shift and Control 0.3, Shift 0.9, Control 0.6.
float AlphaTagThreshold(bool shift, bool control);
// Every face's selection mark (tag2) cleared, then 1 where AlphaTest passes on
// its texture and its vertices' mapping (with the threshold when it is above
// 0); the object is marked changed. False, with nothing changed, for a null
// object or one whose face corners leave its vertex array.
bool TagFacesAlpha(CObject3D* obj, float threshold);
// Every face's tag 1 where AlphaFullTest passes, else 0. False as above.
bool TagFacesFullAlpha(CObject3D* obj);
// Every selected face (tag2) whose texture shows no clear texel is unselected.
// False as above.
bool UntagFacesWithoutAlpha(CObject3D* obj);
