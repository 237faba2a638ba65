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

// Appends the triangle (a, b, c) in (r, g, blue, 1) to the flat triangles' batch
// at its vertex count, then advances its vertex and index counts by 3. Nothing
// without a batch, or when the batch has no room for three more.
void Tri_Flat(CVector a, CVector b, CVector c, float r, float g, float blue);

// The object's selected faces as flat screen triangles: its world positions
// recalculated, each corner through view x projection x viewport (x and y, no
// division by w), culling state 4. Faces with a corner index outside the
// object's vertices are skipped.
void DrawBlank(CObject3D* o);
