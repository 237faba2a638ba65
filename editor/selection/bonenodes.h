// Editing the temporary bone nodes of the current world object.
#pragma once

void MoveNoding(float x, float y, float z);
void RotateNoding(float x, float y, float z);
void ScaleNoding(float x, float y, float z);
// Left Shift held, world objects active and the current one has temporary nodes.
bool NodingSelected();
