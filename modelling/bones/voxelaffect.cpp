// Voxel affectation of the vertices left without a bone.
#include "modelling/bones/voxelaffect.h"

#include "mesh/object/object3d.h"

float start_percent = 0;
float length_percent = 0;
ClosieLists closiecorres;

void ClosieLists::Build(const CObject3D*) {}
void ClosieLists::Release() {
  std::vector<int>().swap(First);
  std::vector<int>().swap(Faces);
}
VoxelGridSize VoxelGridOf(CObject3D*) { return VoxelGridSize{{1, 1, 1}, 0, 0}; }
void TagClosieToClosie(CObject3D*, int, int) {}
void FillIt(CObject3D*, int, int) {}
void AffectCloseVoxel(CObject3D*) {}
