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

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
class CVegetal;
struct CFace;

// The nearest object by its first crossed face, without the sphere, layer or
// draw-flag tests; QUICK_PICK_ADDED tells the table of the index (1 added).
int QuickGetObjectMouseCloser();

// The current world (added) object when the ray hits it, for light posing; -1.
// FACE and Pointer describe the nearest hit face.
int GetObjectMouseCloserLight();
int GetObjectAddedMouseCloserLight();
// The current object of the table TOGGLE_ADDED names when the ray hits it; -1.
int GetObjectMouseCloserTag();
// The current object when one of its faces lies under the mouse within a
// squared distance of 50000 from the camera; -1. Faces of texture skipTexture
// are left out.
int GetFaceObjectMouse();
int GetFaceObjectMouse(int skipTexture);
// The object of the table TOGGLE_ADDED names that owns the nearest hit face; -1.
int GetFaceObjectMouseAddedOrWorld();
// The face test on one given object with the given facing sign: index (the
// current object for the second) on a hit, -1.
int GetFaceObjectMouseObject(int index, CObject3D* obj, float sign);
int GetFaceObjectMouseObj(CObject3D* obj, float sign);

// The vegetal under the mouse, by its box; -1.
int GetVegetalMouseCloser();
// A new box object around the vegetal's meshes; the caller frees and deletes it.
CObject3D* CubeVegetal(CVegetal* vegetal);

// Whether world segment a-b crosses a face of obj whose tag is not skipTag
// (the object's vertices are placed first).
bool IntersectObjet(CVector a, CVector b, CObject3D* obj, int skipTag);
// Whether local segment a-b crosses the face (local positions and normal); the
// point goes to Intersection. A point on an edge counts.
bool IntersectFace2(CVector a, CVector b, CFace* face);
