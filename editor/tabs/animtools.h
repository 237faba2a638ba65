// The key-frame tools of the animation panel (interpolation, key storing and
// resetting, path shaping, smoothing and re-timing) and the clipboard upload
// of key tracks.
#pragma once

#include "foundation/list.h"    // Required for: CList
#include "foundation/vector.h"  // Required for: CVector

// The editable shaping path the shape tools read and fill (the modelling tools
// own it, above this library); null: no path.
extern CList<CVector>* AnimShapingPath;

// In-between keys prev + 1 .. key - 1 of the current object (and of the added
// objects linked below it), between its keys prev and key.
void ANIM_Interpol();
void ANIM_InterpolCamera();
void ANIM_InterpolKeyMorph();
// Keys key .. nbFrames of the current (or selected) objects take their pose.
void ANIM_ResetObject();
// The start pose of the current (or selected) objects takes their pose.
void ANIM_ResetObjectStart();
// Key k of every object becomes its start pose; the objects go there.
void ANIM_ResetThisKey(int key);
// Start pose and keys key .. nbFrames of every object take the pose.
void ANIM_ResetAll();
// The start pose of every object, and the keys of the objects added since the
// last update, take the pose ("Update Animation >").
void ANIM_StartAndReset();
// Keys prev .. key along the shaping path, or the path made from them.
void ANIM_Shape();
void ANIM_ToShape();
// Added objects along the path taken as closed, facing the next point with
// their x (0), y (1) or z (2) axis.
void ANIM_ShapeOr(int axis);
void ANIM_ShapeCamera();
void ANIM_ShapeTarget();
// The whole key set rebuilt with another key count: corner cutting (open or
// closed), even speed of the added objects, a return to key 0.
void ANIM_SmoothAll();
void ANIM_SmoothAllLoop();
void ANIM_LinearAll();
void ANIM_Repeat();

// Point k of steps in-between points of the quadratic arc p0, p1, p2: p0 for
// k 0, p2 when k is not in 1 .. steps.
CVector BezierCalc(CVector p0, CVector p1, CVector p2, int steps, int k);
// The same on floats, 0 when k is not in 0 .. steps.
float BezierCalcFloat(float a0, float a1, float a2, int steps, int k);

// Puts the text on the system clipboard (the in-view editors' clipboard bridge).
void UploadClipboard(char* text);
