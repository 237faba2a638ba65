// The transforms that the command lines apply to the selected objects of the
// scene they are given, and the placement point of a new primitive.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class QEL;

// Where a new world (added) object goes, from the editor's Scene: the current
// object of that table (its placement computed and its box, from the world
// positions, stored) gives its position (PGEdit.application 0), that position
// with y = box top - dy / 2 (1) or box bottom + dy / 2 (2), dy / 2 in integers.
// (0, 0, 0) when that table has no current object.
CVector ProcessGenerateParametersSWorld();
CVector ProcessGenerateParametersSAdded();

// Turns the current object by the angles (degrees): in vertex mode its tagged
// vertices about their mean, in bone-tree mode the world object's tree,
// otherwise its rotation. Nothing without a current index.
void script_RotSelectedWO(QEL* scene, int ax, int ay, int az);
// Scales the vertices (normals kept) of every selected object in multiple
// selection, else of the current object (not in bone-tree or lights mode).
void script_ScaleSelectedWOraw(QEL* scene, float sx, float sy, float sz);
// Scales the current object's vertices, and, for a world object outside vertex
// mode, the pivots and first 256 translation keys of its nodes. A world object
// with a bone tree is left alone.
void script_ScaleSelectedWOa(QEL* scene, float sx, float sy, float sz);
// Reverses the winding of the current object's selected faces, or of every face
// when none is selected; normals recomputed.
void InvSelectedWOaa(QEL* scene);

// One vertex-merge step on the object: the first face in a closed part of the
// mesh with two edges shorter than the threshold collapses to its mean and
// coincident vertices are welded; returns that face's index, or -1 (object
// unchanged) when no face qualifies. Callers repeat it until -1.
class CObject3D;
int MergeSingle(CObject3D* object, float threshold);
// The threshold MERGEVERTICES passes to MergeSingle (1.0 at start).
extern float SCALING_FACTOR;

// Fills the rectangle (x0, y0)-(x1, y1) of a byte map (value at
// map[x + stride * y], 0 = not set yet) with plasma noise drawn from the
// reproducible random table; only cells still 0 are written.
void sc_genereclouds(unsigned char* map, int stride, int x0, int y0, int x1, int y1);
