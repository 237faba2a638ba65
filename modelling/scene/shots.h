// Shots of the editor's objects and six-face probes of the scene rendered into
// texture slots (and files), the view put back after each.
#pragma once

#include <stddef.h>  // Required for: size_t

#include "foundation/vector.h"

// The objects a shot draws: the selected ones in multiple selection, else the
// current one; added objects in added mode, else world objects. Their count
// (at most `capacity`).
int ShotObjects(class CObject3D** objects, int capacity);

// "shot(x_y_z)": the whole parts of 255 x the unit direction from eye to target.
void ShotName(const CVector& eye, const CVector& target, char* name, size_t size);

// The shot objects drawn from eye towards target (with fit set: from the
// distance that frames their box, along the same direction) into surface 50043
// and stored in the first free texture slot; mode is the shading mode of the
// drawing, save also writes "shot(...).png" into ExecutablePath. The slot; -1,
// with nothing drawn, when no slot is free ("Can not insert a new texture."),
// or no renderer or shot surface exists.
int CreateNewTextureFromObject(const CVector& eye, const CVector& target, int mode, int save, int fit);

// Six views from p along the axes (through the script function `function`
// when given, else the whole scene) assembled into the cross and turned into a
// polar map: nt < 0 takes the first free slot for a 2048 x 2048 map (save also
// writes "probe_polaris.png" and "probe_crux.png" into ExecutablePath); nt from
// 0 fills that slot's pixels with a map of its width, within its height. The
// slot; -1, with nothing drawn, when no slot is free ("Can not insert a new
// texture."), nt is above 447 or holds no pixels, or no renderer or probe
// surface exists. The scene's probe hook takes this form.
int CreateNewTextureProbe(int nt, const CVector& p, void* function, int save);
