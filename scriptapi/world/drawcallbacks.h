// Script functions the frame drawing calls (pre-render, post-render, glow and the
// scene's reflection interior) and the immediate drawing of one target from them:
// the draw target and its kind, its position, rotation, scale and matrix, the
// script shader slot with the function that sets its parameters, and the draw;
// the scene's own draw of one added object and its shadow volume.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

struct Variable;
class CVertexBuffer;
class Fonction;
class CTree;

// The selected target: an object or clone number, or -666 the volume, -777 the
// 3D text, -778 / -779 its edges whole / in the short form, -999 the metaballs.
extern int DA_wo;
// Its kind; all 0: an added object or a special target.
extern unsigned char DA_WorldWO, DA_TreeWO, DA_EdgesWO, DA_EdgesWOnos, DA_CloneWO, DA_CloneEdgesWO,
    DA_ActivatedDiffuse;
// The secondary scene of a clone target, -1 the acting scene.
extern int DA_CloneSecondary;
// The script shader slot drawn with (-1 none) and the function run before each draw.
extern int DA_ns;
extern Fonction* DA_shader;
extern CVector DA_coo, DA_rot, DA_scl;
// The function of a bone tree's owner walk.
extern Fonction* executematrixfunc;

// The effect of the chosen script shader slot; null when none is chosen or the
// slot is empty.
CVertexBuffer* DrawShaderEffect();
// Palette matrix i of tree times DA_mat into array of the draw shader's effect.
void LoadTreePalette(CTree* tree, const char* array);

// The pre-render, post-render, glow and single-eye functions, the draw's shader
// function and the owner walk's function set to none: none outlives its program.
void ForgetDrawFunctions();

int script_set_draw_func2(Variable* args);
int script_set_draw_func(Variable* args);
int script_set_draw_glow_func(Variable* args);
int script_draw_reflection(Variable* args);
int script_reset_draw_func(Variable* args);
int script_reset_settings(Variable* args);

int script_draw_added_setwo(Variable* args);
int script_draw_added_setwo_diffuse(Variable* args);
int script_draw_added_setwo_edges(Variable* args);
int script_draw_added_setwo_edges_nos(Variable* args);
int script_draw_added_setwo_tree(Variable* args);
int script_draw_added_setwo_world(Variable* args);
int script_draw_added_setvolum(Variable* args);
int script_draw_added_set3dtext(Variable* args);
int script_draw_added_set3dtextedges(Variable* args);
int script_draw_added_setmeta(Variable* args);
int script_draw_added_setclone(Variable* args);
int script_draw_added_setcloneedges(Variable* args);
int script_draw_added_secondary_setclone(Variable* args);
int script_draw_added_secondary_setcloneedges(Variable* args);
int script_draw_added_secondary_setadded(Variable* args);
int script_draw_added_secondary_setaddededges(Variable* args);

int script_draw_added_setcoo(Variable* args);
int script_draw_added_setcoo_(Variable* args);
int script_draw_added_setscl(Variable* args);
int script_draw_added_setscl_(Variable* args);
int script_draw_added_setrot(Variable* args);
int script_draw_added_setrot_(Variable* args);
int script_draw_added_setmat(Variable* args);
int script_draw_added_calcmat(Variable* args);
int script_draw_added_calcmat_second(Variable* args);
int script_draw_added_propmatrix(Variable* args);
int script_draw_added_animmatrix(Variable* args);
int script_draw_world_animmatrix(Variable* args);
int script_draw_added_getanimmat(Variable* args);

int script_draw_added_setshader(Variable* args);
int script_draw_added_setshader2(Variable* args);

int script_draw_added_draw(Variable* args);
int script_draw_added_drawshd(Variable* args);
float script_draw_added_int(Variable* args);
int script_draw_added_get_type(Variable* args);
int script_draw_added_is_morph(Variable* args);
int script_draw_added_is_envmapping(Variable* args);
int script_is_added_envmapping(Variable* args);
int script_draw_added_is_glass(Variable* args);
int script_draw_world_is_morph(Variable* args);
int script_draw_world_is_tree(Variable* args);
int script_draw_added(Variable* args);
int script_draw_added_ext(Variable* args);
