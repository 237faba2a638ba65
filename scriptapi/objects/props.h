// Tree props for scripts: a world object hung on another's bone tree, each
// vertex taking the bones of the nearest suitable vertex of the character (in
// place or after placing the prop), or the whole prop bound to one bone.
#pragma once

struct CVector;
struct Variable;

// The workers, on world object indices the front ends checked. all marks every
// character vertex; noNormal drops the side test.
void PropTree(int prop, int wo, int all, bool noNormal);
void Placed(int prop, int wo, const CVector& coo, const CVector& rot, int all, bool noNormal);
void PropTreeNode(int prop, int wo, int affect);
void PlacedNode(int prop, int wo, const CVector& coo, const CVector& rot, int affect);

int script_create_tree_prop(Variable* args);
int script_create_tree_prop_full(Variable* args);
int script_create_tree_prop_norm(Variable* args);
int script_create_tree_prop_full_norm(Variable* args);
int script_create_tree_prop2(Variable* args);
int script_create_tree_prop2_full(Variable* args);
int script_create_tree_prop2_norm(Variable* args);
int script_create_tree_prop2_full_norm(Variable* args);
int script_create_tree_prop2_node(Variable* args);
int script_create_tree_prop2_node_placed(Variable* args);
