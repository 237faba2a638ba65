// Rebuilding a mesh from a sampling of it: a grid re-triangulation, a quadric
// reduction, a voxel rebuild of the volume or of the surface, each with its
// texture baked from the source. Until the point cloud tools land, each of
// these keeps its call and makes no object.
#pragma once

class CObject3D;

// A new object rebuilt from obj on a grid of at most `level` cells along its
// box's longest side; mode 0 plain, 1 remap, 2 coloured, 3 colour mapping.
CObject3D* ReModelizeObjectTriangulate(CObject3D* obj, int level, int mode, int option);
// A new object keeping `percent` % of obj's faces; edges 1 keeps the edges.
CObject3D* ReModelizeObjectReduce(CObject3D* obj, int percent, int edges);
// A new object rebuilt on a voxel grid of 50, 100, 150 or 200 cells (level 0 to 3).
CObject3D* ReModelizeObject(CObject3D* obj, int level);
// The same for the surface, with its texture (mode 0) or colour mapping (mode 1).
CObject3D* ReModelizeObjectSurface(CObject3D* obj, int level, int mode);
// obj welded, with a texture baked from reference.
CObject3D* ReModelizeObjectPrev(CObject3D* obj, CObject3D* reference);

// The last call of one of the operations above: its name, object and numbers.
struct RemodelizeCall {
  const char* operation;
  const CObject3D* object;
  int level;
  int mode;
};
extern RemodelizeCall LastRemodelizeCall;
