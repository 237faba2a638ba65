// The scene animation's keys for scripts: camera, target, zoom, object
// positions and rotations and their bone- and morph-key numbers written and
// read on the editor's record; the acting scene's stored values, placements
// between two keys and its animation-off flag; world bones posed by keys or
// set one by one; and the morph blend of added objects.
#pragma once

struct Variable;

int script_get_nbframes(Variable* args);
int script_set_keys(Variable* args);
int script_set_keysadd(Variable* args);
int script_set_positions(Variable* args);
int script_set_rotations(Variable* args);
int script_set_positionsadd(Variable* args);
int script_set_rotationsadd(Variable* args);
int script_set_camera(Variable* args);
int script_set_target(Variable* args);
int script_set_zoom(Variable* args);
int script_get_positions(Variable* args);
int script_get_rotations(Variable* args);
int script_get_positionsadd(Variable* args);
int script_get_rotationsadd(Variable* args);
int script_get_anim_camera(Variable* args);
int script_get_anim_target(Variable* args);

int script_values_pos_anim_wo(Variable* args);
int script_values_rot_anim_wo(Variable* args);
int script_values_pos_anim_add(Variable* args);
int script_values_rot_anim_add(Variable* args);
int script_values_ori_anim_add(Variable* args);
int script_values_pos_M_anim_wo(Variable* args);
int script_values_pos_M_anim_add(Variable* args);
int script_values_or_M_anim_wo(Variable* args);
int script_values_or_M_anim_add(Variable* args);
int script_interpol_anim_cam(Variable* args);
int script_interpol_anim_wo(Variable* args);
int script_interpol_anim_add(Variable* args);
int script_animblobal_coo(Variable* args);
int script_animblobal_rot(Variable* args);
int script_activate_anim(Variable* args);

int script_set_world_bones(Variable* args);
int script_set_world_bones_two(Variable* args);
int script_set_alteration_bones(Variable* args);
int script_set_world_bones_pivot_eulers(Variable* args);
int script_add_world_bones_pivot_eulers(Variable* args);
int script_get_world_bones_pivot_eulers(Variable* args);
int script_set_world_bones_pivot_trans(Variable* args);
int script_add_world_bones_pivot_trans(Variable* args);
int script_get_world_bones_pivot_trans(Variable* args);

int script_set_added_morph(Variable* args);
