// The sphere partition of a mesh: its box cut into at most 4 x 4 x 4 cells, each
// covered by a sphere, that the collision code tests before the faces in a cell.
#pragma once

#include "foundation/vector.h"

enum {
  SPHERE_PARTITION_SIDE = 4,    // cells per axis at most
  SPHERE_PARTITION_CELLS = 64,  // cell (x, y, z) at x + 4 y + 16 z
  SPHERE_PARTITION_SLOTS = 32,  // worker slots of the physics tests
};

// One cell. CreateSpherePartition writes the centre, the radius and the used
// flag; the rest is the physics code's: the world centre that each step
// refreshes from the centre, and one hit byte per worker slot.
struct CSpherePartitionCell {
  CVector Center;  // object space
  float Radius;
  unsigned char Used;  // 1 for the nx x ny x nz cells in use
  unsigned char Hit[SPHERE_PARTITION_SLOTS];
  CVector CenterCalc;  // world space
};

// Made by CObject3D::CreateSpherePartition (zero-filled, with new); the physics
// body that keeps it releases it with delete. Vertices of the mesh carry their
// cell index (x + 4 y + 16 z) in flags, faces in Cell.
struct CSpherePartition {
  int nx, ny, nz;  // cells in use along each axis, 1 to 4
  CSpherePartitionCell Cells[SPHERE_PARTITION_CELLS];
};
