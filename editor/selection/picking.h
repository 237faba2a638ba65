// What lies under the mouse in the 3D view: the nearest world or added object
// hit by the mouse ray, and the pickers of lights and vegetals.
#pragma once

// Casts the mouse ray against the world and added objects the view shows and
// returns the index of the nearest object hit in its table, -1 for none. Fills
// FACE, Pointer, the texture globals and the PointerDecalage family. With
// switchMode 1 a hit moves TOGGLE_ADDED to the table of the object returned,
// and a change of TOGGLE_ADDED appends "TOGGLE ADDED" to the edit log.
int GetObjectMouseCloser(int switchMode);
int GetObjectMouseCloser();

// The bone matrices of every world object that has a bone tree, under the
// object's placement.
void Precalcs();

// The current world (added) object when the ray hits it, for light posing; -1.
int GetObjectMouseCloserLight();
int GetObjectAddedMouseCloserLight();
// The vegetation item under the mouse; -1.
int GetVegetalMouseCloser();
