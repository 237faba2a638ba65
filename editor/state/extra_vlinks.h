// Editor state that the animation paths read and the key tools set: the keys
// tagged for editing, and the slot through which the paths draw an object's
// edges with the modelling tools' edge drawing.
#pragma once

class CObject3D;

// Keys tagged for editing, non-zero when tagged: the camera, its target, the
// world objects and the added objects; indexed by key.
enum { ANIM_TAG_KEYS = 4096 };
extern int tag_anim_camera[ANIM_TAG_KEYS];
extern int tag_anim_target[ANIM_TAG_KEYS];
extern int tag_anim_world[ANIM_TAG_KEYS];
extern int tag_anim_added[ANIM_TAG_KEYS];

// Draws the object's edges in (r, g, b) under the current world matrix. The
// program's entry installs the modelling tools' edge drawing; unset, nothing
// is drawn.
typedef void (*EdgesColourFunction)(CObject3D* obj, float r, float g, float b);
extern EdgesColourFunction DrawEdgesColourHook;
