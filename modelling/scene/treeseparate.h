// World-object forms of the tree separation and the prop objects: a bone's
// subtree made a world object of its own, a box from a physics box and a
// bone sphere.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

struct CPOB;

// Separates temporary node id of world object i with the faces it moves: 1
// when the moved part became a new world object "SEPARATE" carrying the
// separated nodes (world object i keeps the rest), 0 otherwise (see
// SeparateNodingTree; the whole mesh moved leaves one object with the
// separated nodes). Refused before any change when the world table is full,
// i names no world object or id no temporary node of it.
int SeparateTree(int i, int id);
// Tags the subtree of temporary node id of world object i and the faces it moves.
void RecursNodingTag(int i, int id);
// A box world object "POB" placed and turned like the box (sizes its three
// half sizes), selected; its index, -1 and no change when the table is full.
int AddCube(CPOB* box);
// A sphere world object "BONES" (radius, 8 divisions) at centre; the
// selection stays. Its index, -1 and no change when the table is full.
int AddSphereWO(CVector centre, float radius);
