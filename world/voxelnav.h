// Navigation meshes built on a voxel grid over the selected objects, and the
// progress hook long operations report to. Until the voxel navigation builder
// lands, each builder keeps its call and builds nothing.
#pragma once

// Called by long operations with their progress, 0 to 1, while set.
extern void (*fonction_progress_traitment)(float fraction);

// A (horizontal) navigation mesh of `level` voxels a side over the selected
// objects; flag is the left Shift key. False when nothing was built.
bool CreateVoxelNavMesh(int level, int flag);
bool CreateHorizontalVoxelNavMesh(int level, int flag);

// The last call of one of the builders: its name and arguments.
struct VoxelNavCall {
  const char* operation;
  int level;
  int flag;
};
extern VoxelNavCall LastVoxelNavCall;
