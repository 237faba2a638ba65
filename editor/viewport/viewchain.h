// Screen points of the view's markers: a world point through the view,
// projection and viewport matrices of the rendering interface, one step at a
// time, the world matrix ignored.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

struct ViewPoint {
  float x, y;   // pixels
  float z;      // depth value of the depth test
  float depth;  // view depth: in front of the eye when greater than 0
};

// The point's projection, its view depth reduced by `pull` before the
// projection step (the marker then stands that much nearer to the eye).
ViewPoint ViewChain(const CVector& p, float pull = 0.0f);
