// The key-frame animation's paths in the 3D view while the scene is stopped:
// camera-to-target arrows and joining lines for every key, orientation arrows
// of the selected objects, tagged keys highlighted with pulsing edges.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// Clock of the pulsing edges, advanced by 0.07 x the frame step at every call
// of DrawPaths.
extern float PATH_TIME_DT;

// Draws the paths when the grid is shown and the animation's keys exist.
void DrawPaths();

// The lit arrow mesh from `from` toward `to` (only the direction counts), half
// as thick and half as long as `length` says, with specular light.
void DrawArrow(CVector from, CVector to, float length, int texture);

// A 3D cross of half-length 0.02 at p, colour (r, g, b).
void DrawPoint(CVector p, float r, float g, float b);

// The object's edges in black (the second argument is not read).
void DrawEdgesObj(CObject3D* obj, float unused);
