// Editing the bone nodes of the current world object: while left Shift is
// held the move, turn and scale steps act on the nodes instead of the object.
#pragma once

// Left Shift held, world objects active, and the current world object has at
// least one bone node.
bool NodingSelected();
// Every node pivot moves by (x, y, z); the key positions stay.
void MoveNoding(float x, float y, float z);
// Every node pivot turns about the object's local origin by the length of
// (x, y, z) in degrees, with the added-object turn's sense; a zero vector does nothing.
void RotateNoding(float x, float y, float z);
// Pivots and key positions grow about the local origin so that the pivots' box
// widens by (x, y, z); an axis on which the pivots lie level keeps factor 1.
void ScaleNoding(float x, float y, float z);
