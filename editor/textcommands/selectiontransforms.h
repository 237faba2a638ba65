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
