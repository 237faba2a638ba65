// Physics-driven bone trees for scripts: one rigid-body step of a world
// object's tree per call, and the switch that fixes the root's pose.
#pragma once

struct Variable;

int script_anim_physic_tree(Variable* args);
int script_anim_physic_tree2(Variable* args);
int script_anim_physic_treeX(Variable* args);
int script_tree_root(Variable* args);
