// Texture-coordinate helpers shared by the mapping files: the selection scope of
// the mapping commands and the occupancy grid of the painting layouts.
#pragma once

#include "foundation/vector.h"  // Required for: CVector, CVector2

class CObject3D;

// The spherical wrap of p about the origin, before the seam rule: u from the
// angle of (x, z) over a turn, v from the latitude (0.5 at the origin).
CVector2 SphericalWrap(const CVector& p);
// The seam rule of a face's three wrapped corners: when one u passes 0.85, the
// u values below 0.15 get 1 added.
void WrapSeam(CVector2 m[3]);

// Faces in scope get tag 1 (or their tag2 when any face has a tag2); a face with
// a corner outside the vertex array gets tag 0. With markVertices the vertices of
// the faces in scope get tag 1 and all others 0. True when any face is selected.
bool MappingScope(CObject3D* obj, bool markVertices);

// Painting grid: side x side bytes, row-major, 0 free, 1 taken. Positions are
// packed as column + row * 65536.
// The first cell whose column is a multiple of stepc and row a multiple of stepr,
// in raster order, that is free; -1 when none (or side or a step is 0 or less).
int seekTEX(unsigned char* grid, int stepc, int stepr, int side);
// Marks the size x size block (size 4, 2 or 1; any other size marks nothing) at
// column, row; cells outside the grid are left alone. unused is not read.
void setTEX(unsigned char* grid, int column, int row, int size, int unused, int side);
