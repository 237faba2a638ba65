// Relief over a mesh: the base's faces are cut along a grid laid over their
// texture coordinates and the new grid vertices pushed along the face normal
// by heights read from a pattern object, repeated once per mapping unit.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// Settings of the relief dialog and the PROCEDURALBANK keywords, raw slider
// values kept between runs: relief strength (value * 0.02 - 10), grid
// coarseness (the grid frequency is divided by value * 0.01), offset along
// the normal (value * 0.002), keep the base's mapping (1) or remap it (0).
extern int pmesh_var_scale;
extern int pmesh_var_grid;
extern int pmesh_var_decal;
extern int pmesh_var_keepmapping;

// The pattern as a relief tile: its box and the factors of one run.
struct ReliefTile {
  CObject3D* pattern;
  CVector min, max;  // box of the pattern's Stok
  float scale;       // relief scale of the run
  float offset;      // constant height (pmesh_var_decal * 0.002)
};

// Grid snapping: x - 0.5 truncated toward zero for x >= 0, x + 0.5 truncated
// toward zero below (2.3 gives 1, 2.7 gives 2, -2.3 gives -1).
int blob(float x);

// Copies the pattern's Stok and Norm into Calc and NormCalc (faces too) and
// sets tile->min and max to the box of its Stok; tile->pattern is the pattern.
void pm_box(CObject3D* pattern, ReliefTile* tile);

// Height of the relief at texture point (u, v): the depth of the pattern's
// first face under the point below its top, relative to its height, times the
// scale, plus the offset. Points within 2.5 % of a tile border, and points
// with no face under them, get the offset alone.
float pm_decal(const ReliefTile& tile, float u, float v);

// The base rebuilt as a finer mesh carrying the pattern's relief, a new object
// the caller owns, turned over (InverseOrientation) and placed like the base.
// Changes the base in place (face corner order, normals, and the mapping
// unless pmesh_var_keepmapping is 1) and the pattern's Calc and NormCalc.
// Null when the base has more than 2000 faces, when pmesh_var_grid is 0, when
// a span of the grid needs more than 1000 steps, or for a missing object or a
// face corner outside its vertex array.
CObject3D* ProceduralMesh(CObject3D* base, CObject3D* pattern);
