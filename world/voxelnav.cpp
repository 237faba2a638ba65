#include "world/voxelnav.h"

void (*fonction_progress_traitment)(float fraction) = nullptr;

VoxelNavCall LastVoxelNavCall = {nullptr, 0, 0};

bool CreateVoxelNavMesh(int level, int flag) {
  LastVoxelNavCall = {"CreateVoxelNavMesh", level, flag};
  return false;
}

bool CreateHorizontalVoxelNavMesh(int level, int flag) {
  LastVoxelNavCall = {"CreateHorizontalVoxelNavMesh", level, flag};
  return false;
}
