// A cube of side s at (x, 0, 0), unturned, with its matrices set, for the
// harnesses' small scenes.
#pragma once

#include "mesh/object/object3d.h"

inline CObject3D* FuzzCube(float x, float s) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  o->Coo.Init(x, 0, 0);
  o->Rot.Init(0, 0, 0);
  o->M.Id();
  o->M.Translation(x, 0, 0);
  o->MR.Id();
  return o;
}
