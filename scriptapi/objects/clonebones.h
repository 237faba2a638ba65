// Bone queries of clones: the source object's shared tree posed as the clone
// is animated (or read as it stands, the N forms), bone positions, directions,
// angles and matrices in the clone's world or the object's own space, posed
// vertices, bones by name, and temporary poses for later queries.
#pragma once

struct Variable;

int script_get_xyz_bones_clone(Variable* args);
int script_get_rxyz_bones_clone(Variable* args);
int script_get_orientation_bones_clone(Variable* args);
int script_get_orientation_eulers_bones_clone(Variable* args);
int script_get_matrix_bones_clone(Variable* args);
int script_get_local_xyz_bones_clone(Variable* args);
int script_get_local_orientation_bones_clone(Variable* args);
int script_get_local_matrix_bones_clone(Variable* args);
int script_clone_temporary_pose(Variable* args);
int script_clone_temporary_pose_eulers_set(Variable* args);
int script_clone_orientation_position_bones(Variable* args);
int script_clone_orientation_position_bones2(Variable* args);
int script_clone_orientation_eulers_bones(Variable* args);
int script_clone_get_xyz_pivot(Variable* args);
int script_clone_orientation_eulers_bones2(Variable* args);
int script_clone_get_xyz_pivot2(Variable* args);
int script_clone_get_nb_vertices(Variable* args);
int script_clone_get_xyz_vertex0(Variable* args);
int script_clone_get_xyz_vertex(Variable* args);
int script_clone_get_numbone_by_name(Variable* args);
