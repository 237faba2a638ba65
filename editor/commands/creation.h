// Object creation: the creation ids run here, at the creation point, and the
// small object helpers the command bodies share.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// Runs creation command `id` when it is one (returns true, also when it
// refused), else false. The mouse buttons are released for every id.
bool CreateObjectWorldFunction(int id, int unused);

// Element id (1500 + element index), read from its .3d file in the resources'
// Elements folder, as a new current world object at `placement`: false, no
// object made, when the element is unknown, its file holds no mesh ("Error:
// File invalid.") or the world table is full.
bool InsertElement(int id, CVector placement);

// Clears an object's marks: both vertex tags and the face tags.
void ResetRefTag(CObject3D* o);
// Face texture indices below 448 that name an empty texture slot of the scene
// become 0.
void VerifTextures(CObject3D* o);

// The one slot that carries an object's name over to the object replacing it.
void pushstr(const char* text);
void popstr(char* text, int size);  // cut to size - 1 bytes
