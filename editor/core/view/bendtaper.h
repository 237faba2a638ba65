// Bend and taper of the current object: the rest copy and axis weights that the
// mode commands prepare, and the per-frame deformation the mouse drives.
#pragma once

class CObject3D;

// Toolbar buttons of the modes: bend X, Y, Z and taper X, Y, Z.
enum {
  BEND_X_BUTTON = 40234,
  BEND_Y_BUTTON = 40236,
  BEND_Z_BUTTON = 40239,
  TAPER_X_BUTTON = 40240,
  TAPER_Y_BUTTON = 40241,
  TAPER_Z_BUTTON = 40242,
  // The largest axis weight.
  BENDTAPER_WEIGHT_MAX = 32000,
};

// Runs every frame over the 3D view while a mode is on: blend factors from the
// axis weights through the curve BENDTAP, then, while the right button is held
// (or always when force is non-zero), the current object rebuilt from its rest
// copy bent or tapered by the mouse; a left drag turns the camera. Once the scene
// has no object left, both modes end and their six buttons come up.
void BlendingandTaping(int force);

// What a mode command does to the object when it switches the mode on: marks it
// changed, copies every position into the rest copy and gives every vertex its
// axis weight, 32000 × (c − min) ÷ (max − min) truncated, along axis 1, 2 or 3
// (x, y, z). With tagsOnly the extremes come from the tagged vertices alone and
// the untagged ones get 0. An object without extent gets weight 0 everywhere.
// Nothing for a null object or another axis.
void PrepareBendTaper(CObject3D* obj, int axis, int tagsOnly);

// The same on the current object of the active table, with the scene's
// tagged-vertex mode; nothing without a current object.
void PrepareBendTaperCurrent(int axis);

// The curve's factor for an axis weight (0..32000) under a mode of sign sign
// (positive or negative) and curve 0, 1 or 2.
float BendTaperFactor(int weight, int sign, int curve);
