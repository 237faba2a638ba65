// Clones of a skinned world object: their animation keys (one animation or
// two blended) and the immediate pose of the shared tree, single bones moved
// for one clone with the palette copied into the clone, and the matrices a
// clone's pre-shader turns into the clone's world frame.
#pragma once

struct Clone;
struct Variable;
class CTree;

// Palette of clone c holding at least n matrices: a palette of fewer grows
// (its matrices kept, the new ones identity) and its length is recorded.
void CloneEnsurePalette(Clone* clone, int c, int n);

int script_set_clone_anim(Variable* args);
int script_set_clone_anim_plus(Variable* args);
int script_set_clone_anim_two(Variable* args);
int script_get_clone_anim_get_key1(Variable* args);
int script_get_clone_anim_get_key2(Variable* args);
float script_get_clone_anim_get_t(Variable* args);

int script_set_clone_pivot_eulers(Variable* args);
int script_add_clone_pivot_eulers(Variable* args);
int script_set_clone_pivot_trans(Variable* args);
int script_add_clone_pivot_trans(Variable* args);
int script_get_clone_pivot_eulers(Variable* args);
int script_get_clone_pivot_trans(Variable* args);
int script_get_clone_nb_pivot(Variable* args);

int script_alter_world_matrix(Variable* args);
int script_alter_world_matrix_palette(Variable* args);
int script_alter_world_matrix_palette2(Variable* args);
