// The voxel volume record the editor keeps with each scene: its mesh and its
// place. Its behaviour (the voxels and their meshing) comes with the volumes.
#pragma once

#include "foundation/vector.h"     // Required for: CVector
#include "mesh/object/object3d.h"  // Required for: CObject3D

class CVolum {
 public:
  CObject3D mesh;  // the meshed volume
  CVector coo = {0, 0, 0};
  CVector rot = {0, 0, 0};
  int size = 0;

  CVolum() = default;
  CVolum(const CVolum&) = delete;
  CVolum& operator=(const CVolum&) = delete;
  // Releases the mesh; the volume is then empty.
  void Free() {
    mesh.Free();
    size = 0;
  }
};
