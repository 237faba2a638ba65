// The inflate tool: posing sub-mode 5 pushes the surface of the current object
// out or in around the mouse, with a linear fall-off within the brush radius.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// One frame of the tool: Page Up / Page Down change RADIUS_IMPOSTORS_PATCH
// (kept within [0.2, 32]); over a face of the current object the brush sphere
// and its cursor are drawn, and while the left button is down the object is
// pushed with one undo record (40222) a frame.
void DrawInflate();

// Moves every vertex whose world position lies within r of the world point p
// by k (1 - d / r) times its normal, together with its coincident copies (local
// positions within squared distance SMALLF). Vertices are taken in index order,
// world positions from one Calculate at the start; the object's changed byte
// is set. Nothing else happens for a null object.
void InflateObj(CObject3D* obj, CVector p, float r, float k);

// A 16-segment sphere of radius r at centre, coloured (red, green, blue,
// alpha) and turned inward, drawn with the current render states.
void DrawBoule(CVector centre, float r, float red, float green, float blue, float alpha);
