// Voxel volumes: a cube of byte voxels, its trilinear potential and the closed
// mesh of the surface where that potential equals the iso-level. The editor
// keeps one with each scene, with its place.
#pragma once

#include <vector>  // Required for: std::vector

#include "foundation/vector.h"     // Required for: CVector
#include "mesh/object/object3d.h"  // Required for: CObject3D

// Bound on the refinements of a vertex's place (3 at start; the remodelling
// operations raise it for their call).
extern int VOLUM_K_ITERATIONS;

// The x, y and z offsets of one cell corner.
struct CShortF2 {
  int x = 0, y = 0, z = 0;
  void Init(int a, int b, int c) { x = a, y = b, z = c; }
};

class CVolum {
 public:
  float Scale = 0;            // second argument of SetEquipotentielle; not read
  float Equipotentielle = 0;  // iso-level
  float* Samples = nullptr;   // null: the sweep holds the grid samples while Calculate runs
  const unsigned char* Voxels = nullptr;  // Edge^3 bytes, the caller's; (x, y, z) at x + Edge y + Edge^2 z
  int Edge = 0;               // voxels along each axis
  int EdgeSquared = 0;
  int nCells = -1;            // grid cells of the last Calculate
  CShortF2 Swap;              // temporary of chg
  CObject3D mesh;             // the polygonised mesh, named "Volum"
  int CellMin[3] = {0, 0, 0}, CellMax[3] = {0, 0, 0};
  CVector WorldMin = {0, 0, 0}, WorldMax = {0, 0, 0};  // in voxel units
  int Parity = 0, Winding = 1;
  CShortF2 Corners[8];        // working offsets of the current (mirrored) cell
  int nVertices = 0, nFaces = 0;  // of the last Calculate
  float CellSize = 0;         // edge of a grid cell in voxel units
  int Built = 0;              // 1 while mesh holds a mesh made by Calculate
  // The corner indices of the last Calculate's faces, three a face, as it gave
  // them to mesh (empty after a refused run or Free).
  std::vector<int> FaceCorners;

  // The editor's place of the volume.
  CVector coo = {0, 0, 0};
  CVector rot = {0, 0, 0};
  int size = 0;

  CVolum();
  ~CVolum();
  CVolum(const CVolum&) = delete;
  CVolum& operator=(const CVolum&) = delete;

  // Keeps the caller's n^3 voxels (not copied, not freed here).
  void SetVolum(const unsigned char* voxels, int n);
  void SetEquipotentielle(float level, float scale);

  // The trilinear interpolation of the voxels at p (voxel units). 0 without
  // voxels and at points outside 0 .. n - 1 on some axis (or not finite).
  float Potentiel(const CVector& p) const;

  // World and cell bounds: 0 .. n - 2 in voxels, 0 .. (n - 2) / cell size in cells.
  void Init();
  // Polygonises into mesh. Returns the cell count m^3; 0, with an empty mesh,
  // when the grid would have no cells or be refused: fewer than 3 voxels a
  // side, a cell size not above 0 or above n - 2, more than 4096 cells along
  // y, m^3 past INT32_MAX, or a run past the sweep's size cap.
  int Calculate();
  // Releases the mesh and forgets the voxels (the caller frees them).
  void Free();

  // Swaps the working offsets of corners i and j (0 .. 7).
  void chg(int i, int j);
  // The vertex placement between two grid points on opposite sides of the level.
  CVector EquiPotentielle(const CVector& P, const CVector& Q, float vP, float vQ) const;
};
