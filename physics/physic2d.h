// The 2D physics environment of scripts: its bodies and step settings. The
// bodies and the solver come with the 2D physics; reset and release are here.
#pragma once

#include <stdlib.h>  // Required for: free

struct CPhysic2DBody {
  float x, y, vx, vy, angle, mass;
};

class CPhysic2D {
 public:
  CPhysic2DBody* bodies = nullptr;  // malloc
  int nBodies = 0;
  float gravity = -9.81f;
  int iterations = 8;

  CPhysic2D() = default;
  CPhysic2D(const CPhysic2D&) = delete;
  CPhysic2D& operator=(const CPhysic2D&) = delete;
  ~CPhysic2D() { Release(); }

  // The environment without bodies, its settings at their defaults.
  void Reset() {
    Release();
    gravity = -9.81f;
    iterations = 8;
  }
  // Frees the bodies.
  void Release() {
    free(bodies);
    bodies = nullptr;
    nBodies = 0;
  }
};
