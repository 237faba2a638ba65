// The sphere partition of a mesh: the cells that the collision code of a mesh
// body tests against.
#pragma once

struct CSpherePartition {
  int nCells;
};
