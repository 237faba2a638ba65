// Outline objects: thin quads standing on the silhouette edges of an object as
// seen from one of its lights or from the daylight direction.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// The light choice of the highlight dialog: 0 and 1 the object's first or
// second light (the light indices in its first two Properties), 666 the
// daylight direction.
extern int CHOOSE_LIGHT_FOR_HIGHLIGHT;
enum { HIGHLIGHT_DAYLIGHT = 666 };

// Farthest distance at which a light counts as near.
const float kLightSearchDistance = 10000000.0f;

// The first of the n lights strictly nearer to p than every earlier one and
// than kLightSearchDistance, never skip; -1 when there is none.
int NearestLight(const CVector* lights, int n, const CVector& p, int skip);

// A new object named "HIGHLIGHT" in world space: for every silhouette edge of
// the selected faces (tag2 1; every face when none is), a quad from the edge
// width along the light direction, welded. The lights are the scene's light
// positions, daylight the scene's daylight vector. Every face tag2 of obj ends
// at 0. Null when no edge qualifies, for an unknown choice, for a light index
// outside the lights, or when a face corner lies outside the vertex array.
CObject3D* GenHighlightObj(CObject3D* obj, int choice, float width, const CVector& daylight, const CVector* lights,
                           int nLights);
