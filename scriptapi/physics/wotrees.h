// Posing the bone trees of world objects: rotations set, read, reset and drawn
// from the reproducible table over a range of ids, key frames stored and read,
// quaternions folded into Euler angles, a chain bent toward a target, and a
// bone's posed position.
#pragma once

struct Variable;

int script_wo_tree_random(Variable* args);
int script_wo_tree_zero(Variable* args);
int script_wo_tree_zero_eulers(Variable* args);
int script_wo_tree_getpos(Variable* args);
int script_wo_tree_invcine(Variable* args);
int script_wo_tree_cnv(Variable* args);
int script_wo_tree_node(Variable* args);
int script_wo_tree_node_set(Variable* args);
int script_wo_tree_node_get(Variable* args);
int script_wo_tree_store(Variable* args);
int script_wo_tree_read(Variable* args);
