// Moving the current added object against the world.
#pragma once

// Moves the current added object by (x, y, z).
void MoveSelectedADDPhi(float x, float y, float z);
