// The bone tree of a tree target posed for drawing (by keys, by single bones or
// by a script function per bone) and its palette loaded into the chosen script
// shader; the morph of the selected added object between two keys; and the
// diffuse point buffer of an added object, one quad per vertex of a tessellated
// copy coloured from its texture.
#pragma once

#include "foundation/vector.h"     // Required for: CVector2
#include "mesh/object/object3d.h"  // Required for: CRGBA

struct Variable;

// The colour of texture slot t of the acting scene at the mapping uv, wrapped
// into the picture; (0, 0, 0, 0) for a slot outside the table or empty.
CRGBA GetColorTexture(int t, CVector2 uv);

int script_draw_treeset(Variable* args);
int script_draw_treesettwo(Variable* args);
int script_draw_treeset_name(Variable* args);
int script_draw_treeset_pivot_eulers(Variable* args);
int script_draw_treeget_pivot_eulers(Variable* args);
int script_draw_treeadd_pivot_eulers(Variable* args);
int script_draw_treeset_pivot_trans(Variable* args);
int script_draw_treeget_pivot_trans(Variable* args);
int script_draw_treeadd_pivot_trans(Variable* args);
int script_drawtree_orientation_eulers_bones(Variable* args);
int script_drawtree_get_xyz_pivot(Variable* args);
int script_draw_treeowner(Variable* args);
int script_draw_morphset(Variable* args);
int script_create_vb_diffuse(Variable* args);
int script_free_vb_diffuse(Variable* args);
