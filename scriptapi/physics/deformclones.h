// Deformables made from clones: the clone's world object's bone tree posed at
// the clone's keys and placed by its position, rotation and scale made
// spheres and joints; the clone's own bone matrices mapped from those bodies.
#pragma once

struct Variable;

// The build: the new deformable's number, or -1 when refused.
int CloneDeformable(int c, int wo, int env, const char* name);
// Clone c's bone matrices written from its deformable's bodies.
void CloneMappingTree(int c);

int script_set_wo_clone_deformable(Variable* args);
int script_set_wo_clone_deformable_spring(Variable* args);
int script_set_wo_clone_deformable_fixup(Variable* args);
int script_set_wo_clone_deformable_fixup_spring(Variable* args);
int script_set_wo_clone_deformable_s(Variable* args);
int script_get_clone_deformable_pivot(Variable* args);
int script_set_matrix_clone_deformable(Variable* args);
int script_set_force_clone_deformable(Variable* args);
int script_set_forcelocal_clone_deformable(Variable* args);
