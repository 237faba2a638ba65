// Relaxation of the current object's mesh: edges pulled back towards a fixed
// length or towards the rest lengths recorded in the faces' corner u values.
// Positions move in place; faces naming a vertex outside the array are skipped.
#pragma once

struct Variable;
class CObject3D;

// The length the relaxation measures: the fast square root, 0 for squares
// below the smallest normal float.
float RelaxLength(float squared);
// The passes on an object: kind 0 the fixed length (limit 2 len), 1 the damped
// and 2 the undamped rest-length rule.
void RelaxPasses(CObject3D* o, int kind, int passes, float len);
// The rest length of every face edge into the faces' corner u values.
void RelaxRecord(CObject3D* o);

int script_relaxation(Variable* args);
int script_relaxation_mesh(Variable* args);
int script_relaxation_mesh2(Variable* args);
