// Editor globals the scene tabs set that other editor code reads, and that no
// other library defines yet.
#pragma once

// The colour the light-creation commands give new lights (r, g, b, a); the
// built-in textures' set-up sets it.
struct LightColourRecord {
  float r, g, b, a;
};
extern LightColourRecord LIGHTCOLOR;
// 1 while the ground grid is shown; TAG_ANIM_SHOWGRID (foundation/globals.h) 1:
// also while playing.
extern int TOGGLE_GRID;
// Required for: SCENE_CALCULATED, 1 once the scene's lighting was calculated.
#include "scene/lighting/calculate.h"
