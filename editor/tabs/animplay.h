// Play of the key-frame animation: the play frame of the editor scene and of a
// running secondary scene, and the placement of the camera and of one object
// between two keys.
#pragma once

#include "scene/anim.h"

class QEL;

// Play state the interpolations read (per slot of the scene's object tables).
extern unsigned char frozen[ANIM_SLOTS];      // world object: non-zero, keys do not move it
extern unsigned char scriptMorph[ANIM_SLOTS]; // added object: the script drives its morph this frame
extern int RENDER_RENDERED;                   // cleared on the first played frame

// World object i of scene between keys k0 and k1 at t. Nothing unless both keys
// are within 0 .. nbFrames and below frame.
void InterpolationAnimationWorldObject(QEL* scene, anim_class* anim, int object, int k0, int k1, float t);
// The same for added object i: position, extra rotation, orientation and morph.
void InterpolationAnimationWorldObjectAdded(QEL* scene, anim_class* anim, int object, int k0, int k1, float t);
// Camera, target, offset and zoom between keys k0 and k1 (within 0 .. nbFrames).
void InterpolationAnimationCamera(QEL* scene, anim_class* anim, int k0, int k1, float t);
// The world built-ins' three interpolations: the ones above.
void InstallAnimationHooks();
// One play frame of ActualScene's animation; 1 once a single play passed its end.
int ANIM_PlayActual();
// The fixed-context callback of the added-object drawing.
int envmapping_shadow_misc(int, int, int, int, int);
