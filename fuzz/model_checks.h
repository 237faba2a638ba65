// Checks shared by the model-reader harnesses: a found fault aborts, which
// libFuzzer reports as a crash.
#pragma once

#include <stdlib.h>  // Required for: abort()

#include "mesh/object/object3d.h"

// Aborts unless the object exists and every face corner names one of its vertices.
inline void AbortOnBadCorners(const CObject3D* o) {
  if (!o) abort();
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    if (face.v0 < 0 || face.v1 < 0 || face.v2 < 0) abort();
    if (face.v0 >= o->nVertices || face.v1 >= o->nVertices || face.v2 >= o->nVertices) abort();
  }
}
