// Grass and impostor scatters over the current world object (the ground): the
// world boxes of the added objects and the covered test, the grass cards, the
// copies of a bank model, and the quadrant split of the result into "GRASS"
// added objects.
#pragma once

#include "foundation/vector.h"

class CObject3D;

enum ScatterResult {
  SCATTER_MADE,
  SCATTER_NOTHING,  // no ground, bank model or texture slot to work with
  SCATTER_LIMIT,    // a width or model radius not above 0, or more than 4,000,000 placements
  SCATTER_FULL,     // the added table filled up: what was appended stays
};

// Placements one scatter makes at most, and vertices of the mesh they make.
enum { SCATTER_MAX_PLACEMENTS = 4000000, SCATTER_MAX_VERTICES = 1 << 24 };

// Every added object's world box (Bounds: x, y and z ranges of its world
// vertices; those of the object it is drawn with, at its own placement, when
// its Impostor is set).
void ComputeWorldBoxes();
// True when an added object whose name does not begin with "NAV" or "TAG"
// covers the point in x and z (strictly inside its world box).
bool Starring(int, CVector& point);
// Half the length of (b - a) x (c - a), by the fast square root; 0 below the
// smallest normal float.
float Area(CVector& a, CVector& b, CVector& c);
// The number of placements an accumulator gives (what subtracting 1 while it
// is above 1 counts, in closed form), its remainder left in acc.
int TakePlacements(float* acc);

// Cards of slot `texture` over the ground (width and height in percent of the
// blade, density, split depth, the two card planes, random both the table's
// offset and the per-mille kept under covering objects; free 1 places
// everywhere).
ScatterResult CreateGrass(int texture, int width, int height, int density, int depth, int first, int second,
                          int random, int free);
// The quadrant split of object (blocks of four faces, or of the model's face
// count), its leaves appended as "GRASS" added objects; the caller keeps and
// releases object. SCATTER_FULL when the table filled up.
ScatterResult RecursGrass(int depth, int maxDepth, CObject3D* object);
ScatterResult RecursGrassImp(int depth, int maxDepth, CObject3D* object, CObject3D* model);
// Copies of model over the ground: oriented to the ground (vertical 0),
// upright (1), or single (666: a base copy and marker boxes naming it). width,
// height, first and second are not used. The model is left as it was.
ScatterResult CreateImpostors(CObject3D* model, int width, int height, int density, int depth, int first,
                              int second, int random, int free, int vertical);
