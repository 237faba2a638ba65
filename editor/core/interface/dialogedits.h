// Edits that the native dialogs hand their results to: a texture's reflection
// value with a reflection plane for the current object, the laying of the
// current object onto the previous one, the primitive generator's defaults, and
// the text dump of the world objects.
#pragma once

class CObject3D;

struct ParamGen;

// Planes an object keeps, at most: the list has room for nine, the object
// record for the first six (what scene files carry).
enum { REFLECTION_PLANES = 9 };
int ReflectionPlaneRoom();

// Sets the texture's reflection value (the texture is then loaded again) and
// logs "FACES SETREFLECT"; the selected faces of the current world object become
// reflective, and the last of them gives the object a new plane. Without a
// current world object, without a selected face or with the planes full the
// object is left and the nothing-to-do message shows. Water is not used.
void doPropertyTexture(bool water, int texture, int value);
// Lays object o onto the ground object g: each vertex of o above g's surface
// drops onto it and each vertex below rises to `under` under it; a vertex over
// no face of g stays. o is marked changed.
void FlattenOnto(CObject3D* o, CObject3D* g, float under);
// FlattenOnto of the current world object onto the previous one, with its log
// line and tooltip. Nothing without both objects.
void doFlatten(float amount);
// The generator's defaults: num 8, dx 4, dy 4, dz 4, p 8, the options 0, dq 2.
void InitPG(ParamGen* gen);
// Writes "objects_log.txt" in the user data folder: every world object's (and
// world part's) vertices and faces. False, with "Problem accessing file.", when
// the file cannot be written.
bool LogObjects();
