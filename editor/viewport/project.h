// Points of the 3D view to pixels through the rendering interface's matrices,
// step by step: world (or not), view, projection, viewport, each followed by
// the division by w, the view depth read between the view and projection steps.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// A point in pixels: x, y on the viewport, z the depth-buffer value, and the
// view depth of the point (in front of the eye when strictly above 0).
struct ScreenPoint {
  float x, y, z;
  float depth;
};

// Through world, view, projection and viewport; no view-depth test.
ScreenPoint ProjectFull(const CVector& p);
// The same without the world matrix.
ScreenPoint ProjectView(const CVector& p);
// The depth-buffer value of p with its view depth reduced by `pull` after the
// view step (the point as if it stood `pull` nearer the eye).
float PulledDepthFull(const CVector& p, float pull);
float PulledDepthView(const CVector& p, float pull);

// The pixel of a world point through the view chain (world matrix ignored);
// false, nothing written, when it is not in front of the eye.
bool ViewScreenPoint(const CVector& p, float* x, float* y);
