// Transforms of the current or selected objects that the commands use beside
// the per-object moves: group turns, scalings about the local origin, the
// radial scale, the free rotation and the temporary nodes.
#pragma once

// Turns every selected object of the active table about their common centre.
void RotSelectedWOs(float x, float y, float z);
// Scales the current object about its local origin (with its skeleton).
void ScaleSelectedWOa(float x, float y, float z);
// Scales the current (or every selected) object, then turns its faces over.
void ScaleSelectedWOraw(float x, float y, float z);
// Local y of every vertex grows by its distance from the local y axis.
void RadialScaleSelectedWO(float x, float y, float z);
// One frame of the free rotation (EDITION_ROTATE_FREE).
void RotateFree();
// Moves the current added object.
void MoveSelectedADDPhi(float x, float y, float z);
// The current world object's temporary nodes.
void MoveNoding(float x, float y, float z);
void RotateNoding(float x, float y, float z);
void ScaleNoding(float x, float y, float z);
// Left Shift held, world objects active and the current one has temporary nodes.
bool NodingSelected();
