// Bone queries on the trees of world objects: pivots, rotations and matrices
// of bones (posed between two key frames or as the tree stands), the posed
// vertices' height and reach, and bones by name.
#pragma once

struct Variable;

int script_get_xyz_bones(Variable* args);
int script_get_rxyz_bones(Variable* args);
int script_get_local_xyz_bones(Variable* args);
int script_get_local_rxyz_bones(Variable* args);
int script_get_local_apply_xyz_bones(Variable* args);
int script_get_local_apply_rxyz_bones(Variable* args);
int script_get_local_orientation_bones(Variable* args);
int script_get_local_matrix_bones(Variable* args);
int script_get_xyz_bones_tree(Variable* args);
int script_get_local_orientation_eulers_bones(Variable* args);
float script_get_local_distance_to_ground_bones(Variable* args);
float script_get_local_radius_bones(Variable* args);
int script_world_get_numbone_by_name(Variable* args);
