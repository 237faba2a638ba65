// Voxel population: the current object rebuilt of copies of up to four bricks
// laid along runs of filled cells of its rasterised surface, each copy a new
// "VOXELATE" added object.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// The draw of the run choices: the C library's rand unless a test installs a
// fixed sequence.
extern int (*PopulateRandom)();
// Filled cells that no slot of the table could cover in one full turn of it
// (cleared without a copy), counted over the program's runs.
extern long long PopulateUncoveredCells;

enum PopulateResult {
  POPULATE_MADE,
  POPULATE_NONE,     // no current object (nothing changes, nothing is said)
  POPULATE_REFUSED,  // a brick without vertices or flat, a flat source: nothing done
  POPULATE_FULL,     // the added table filled up: the copies made so far stay
  POPULATE_TOO_LARGE,  // a grid of more than 2^27 cells: nothing done
};

// Brings the brick into the unit box (each axis 0 to 1, then centred) and
// returns its former size; a brick without vertices is only centred and gives
// (-20000000, -20000000, -20000000).
CVector CPV_Bounds(CObject3D* brick);
// Local positions times (sx, sy, sz) per axis; the factors kept in Maxi.
void CPV_Scale(CObject3D* brick, float sx, float sy, float sz);
// One copy of the brick scaled by `scale`, at `position` turned by `rotation`
// (degrees), appended to the added table named "VOXELATE" and selected; false
// when the table is full.
bool CPV_Add(CObject3D* brick, CVector position, CVector rotation, CVector scale);
// Tests the runs of lx, ly, lz cells from (x, y, z) along +x, +y, +z (a run
// leaving the grid is never full), clears one full run and returns its axis
// (1 x, 2 y, 3 z), 0 when none is full; with two full runs the draw (0 to 99)
// chooses: y over x, z over y and z over x when it is 50 or less.
int CPV_VoxelSize(unsigned char* grid, int Nx, int Ny, int Nz, int x, int y, int z, int lx, int ly, int lz,
                  int draw);
int CPV_Voxel(unsigned char* grid, int Nx, int Ny, int Nz, int x, int y, int z, int len, int draw);

// The bricks' proportions kept (the cell follows the smallest brick), or every
// brick a unit cube stretched to its run. Absent models are null; model1 must
// be given. resolution multiplies the cells on every axis.
PopulateResult CreatePopulateVoxel(CObject3D* model1, CObject3D* model2, CObject3D* model3, CObject3D* model4,
                                   int resolution);
PopulateResult CreatePopulateVoxelScale(CObject3D* model1, CObject3D* model2, CObject3D* model3,
                                        CObject3D* model4, int resolution);
