// The joints of the 2D worlds: fixed joints, links, pivots and springs added to
// the current class of the current world, deleted, read, and their bodies made
// the current body.
#pragma once

struct Variable;

int script_ph2d_addjointfixe(Variable* args);
int script_ph2d_addjointfixe_lim(Variable* args);
int script_ph2d_addjoint(Variable* args);
int script_ph2d_addjoint_lim(Variable* args);
int script_ph2d_addpivot(Variable* args);
int script_ph2d_addpivot_lim(Variable* args);
int script_ph2d_addspring(Variable* args);
int script_ph2d_addspring_lim(Variable* args);
int script_ph2d_deljoint(Variable* args);
int script_ph2d_deljointfixe(Variable* args);
int script_ph2d_deljointi(Variable* args);
int script_ph2d_set_pos_joints(Variable* args);
int script_ph2d_get_nb_joints(Variable* args);
float script_ph2d_get_joint_x(Variable* args);
float script_ph2d_get_joint_y(Variable* args);
int script_ph2d_get_joint_type(Variable* args);
int script_ph2d_set_joint_dynamic_instance1(Variable* args);
int script_ph2d_set_joint_dynamic_instance2(Variable* args);
