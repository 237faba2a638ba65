// Where world and added objects stand, as scene scripts read and set it:
// positions, rotations (degrees), matrices in the script's column order and
// the scene id an object was made with.
#pragma once

struct Variable;

float script_get_object_x(Variable* args);
float script_get_object_y(Variable* args);
float script_get_object_z(Variable* args);
float script_get_object_rx(Variable* args);
float script_get_object_ry(Variable* args);
float script_get_object_rz(Variable* args);
float script_get_added_x(Variable* args);
float script_get_added_y(Variable* args);
float script_get_added_z(Variable* args);
float script_get_added_rx(Variable* args);
float script_get_added_ry(Variable* args);
float script_get_added_rz(Variable* args);
int script_get_object_xyz(Variable* args);
int script_get_object_rxyz(Variable* args);
int script_get_added_xyz(Variable* args);
int script_get_added_rxyz(Variable* args);
int script_set_object_xyz(Variable* args);
int script_set_object_Rxyz(Variable* args);
int script_set_Added_xyz(Variable* args);
int script_set_Added_Rxyz(Variable* args);
int script_move_object_xyz(Variable* args);
int script_move_object_rxyz(Variable* args);
int script_move_added_xyz(Variable* args);
int script_move_added_rxyz(Variable* args);
int script_set_world_M(Variable* args);
int script_set_added_M(Variable* args);
int script_get_world_M(Variable* args);
int script_get_added_M(Variable* args);
int script_get_world_M_coo(Variable* args);
int script_get_world_M_rot(Variable* args);
int script_get_added_M_coo(Variable* args);
int script_get_added_M_rot(Variable* args);
int script_world_scene_id(Variable* args);
int script_added_scene_id(Variable* args);
