// The clone being drawn as its script functions see it, points expressed in
// the frame of a matrix, and distances from added objects.
#pragma once

#include "foundation/matrix.h"
#include "foundation/vector.h"

struct Variable;

int script_get_actual_clone_index(Variable* args);
int script_get_actual_clone_coo(Variable* args);
int script_get_actual_clone_rot(Variable* args);
float script_distance_to_added(Variable* args);
float script_distance_added_to_added(Variable* args);

// v less world object n's base position (the acting scene's key-frame start
// position; none outside the world table), as a point in the frame of m.
CVector GetRelativeVector(int n, const CVector& v, const CMatrix& m);
// v as a point in the frame of m: v times the inverse of m.
CVector GetRelativeVectorR(const CVector& v, const CMatrix& m);
