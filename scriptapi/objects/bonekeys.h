// Bone-tree keys for scripts: whole keys of a world object's tree reset,
// copied, combined and converted, one bone's Euler and translation values of a
// key, the tree's structure, and the walk, run and jump cycles.
#pragma once

struct Variable;

int script_reset_key_tree(Variable* args);
int script_copy_key_tree(Variable* args);
int script_add_key_tree(Variable* args);
int script_quats_key_tree(Variable* args);
int script_eulers_key_tree(Variable* args);
int script_copy_keylist_tree(Variable* args);
int script_get_nb_node_tree(Variable* args);
int script_get_childs_node_tree(Variable* args);
int script_get_depth_node_tree(Variable* args);
int script_reset_n_key_tree(Variable* args);
int script_set_n_key_tree(Variable* args);
int script_get_n_key_tree(Variable* args);
int script_set_n_pos_key_tree(Variable* args);
int script_get_n_pos_key_tree(Variable* args);
int script_set_anim_biped_walk(Variable* args);
int script_set_anim_quadriped_walk(Variable* args);
int script_set_anim_quadriped_run(Variable* args);
int script_set_anim_biped_run(Variable* args);
int script_set_anim_biped_jump(Variable* args);
