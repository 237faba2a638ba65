// Voxel navigation meshes: the surface of the current object (or of the
// selection) sampled into a voxel grid, a box a touched voxel (with shift the
// untouched voxels of the grid's outer layer), welded without inner walls,
// simplified and appended to the current table.
#pragma once

#include <stddef.h>  // Required for: size_t

#include "foundation/vector.h"

class CObject3D;
struct CFace;

enum VoxelNavResult {
  VOXELNAV_MADE,
  VOXELNAV_NOTHING,  // no object, an empty selection, or a mesh flat on two axes
  VOXELNAV_FULL,     // the current table is full: nothing appended
};

// The plain variant turns the grid onto a single object's principal axes; the
// horizontal one keeps it on the scene's axes. shift: 1 while Shift is held.
VoxelNavResult CreateVoxelNavMesh(int resolution, int shift);
VoxelNavResult CreateHorizontalVoxelNavMesh(int resolution, int shift);

// A grid's cell counts and voxel size for extents e at resolution r. An axis
// whose extent is below SMALLF is left out of the rule and gets 3 cells (its
// extent then being 2v about the mesh); false with two or three such axes.
struct VoxelGrid {
  int n[3];
  float v;
};
bool VoxelGridSize(const CVector& e, int resolution, int shift, bool horizontal, VoxelGrid* grid);

// The welded voxel boxes of mesh (its Calc positions) at the resolution, before
// the inner walls are removed; null when the mesh gives no grid or no box.
CObject3D* WeldedVoxelBoxes(CObject3D* mesh, int resolution, int shift, bool horizontal);

// The mapping of points to voxels: min maps to index 0 and max to n - 1 on
// every axis; (ix, iy, iz) is at iz + nz (iy + ny ix).
struct VoxelIndex {
  CVector lo, e;  // the working mesh's minimum and extent
  int n[3];
  int Cell(float p, int axis) const;
  size_t At(const CVector& p) const;
};
// Marks the voxels of triangle A B C: (k + 1)^2 samples, k = trunc(area / t),
// when its area is above t, else the voxel of its centroid.
void SampleFace(const VoxelIndex& index, const CVector& A, const CVector& B, const CVector& C, float area, float t,
                unsigned char* voxels);

// The voxel box: 8 vertices (+-sx/2, +-sy/2, +-sz/2) and 12 triangles.
CObject3D* Cube(float sx, float sy, float sz);
// Area of a face from its corners' world positions; 0 below the smallest float.
float Area(const CFace* face);
// The simplification of a voxel mesh: face marks and tags cleared, coplanar
// faces merged (a copy when the merge gives nothing).
CObject3D* Opt(CObject3D* obj);
// Marks (tag 1, others 0) the faces that share their three vertices with
// another face, through a hash of the sorted vertex triples; their count.
int TagInnerWalls(CObject3D* obj);
// Whether the point lies inside the bounds kept in face f's mapping pairs
// (minimum x, minimum z, maximum x, maximum z, minimum y, maximum y), in x-z,
// x-y or y-z, bounds included; 0 for a face outside the object.
int BoundFaceXZ(CObject3D* obj, int f, CVector& p);
int BoundFaceXY(CObject3D* obj, int f, CVector& p);
int BoundFaceYZ(CObject3D* obj, int f, CVector& p);
