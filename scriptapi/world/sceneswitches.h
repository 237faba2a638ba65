// Scene switches for scripts: shadows, reflections, occlusion and level of
// detail; objects hidden, shown and frozen one by one or by group; simple facts
// about objects (morphs, impostors, levels of detail, boxes, the mouse over
// one); the faces drawn from a buffer; bone and morph sequences of the text
// records; grid positions in a random order; two arithmetic helpers.
#pragma once

struct Variable;

// Points a grid of hasardPositions may hold: the shuffle tests every pair.
enum { HASARD_GRID_POINTS = 16384 };

// A float truncated to an int; INT_MIN when it is not finite or lies outside
// the int range (what the x86-64 conversion gives).
int TruncToInt(float f);

int script_draw_extreflocc(Variable* args);
int script_draw_extrefl(Variable* args);
int script_calc_extshadows(Variable* args);
int script_activateLOD(Variable* args);
int script_set_occlusion(Variable* args);
int script_set_shadows_length(Variable* args);
int script_set_shadows_penumbra(Variable* args);
int script_set_shadows_soft_penumbra(Variable* args);
int script_set_shadows_glow(Variable* args);
int script_reset_shaders(Variable* args);
int script_set_method_shaders(Variable* args);
int script_set_shadowmapping_precision(Variable* args);
int script_set_shadowmapping_lowrender(Variable* args);
int script_set_shadows(Variable* args);
int script_set_scene_id(Variable* args);
int script_get_scene_id(Variable* args);
int script_get_loop(Variable* args);

int script_toggle_added_visible(Variable* args);
int script_toggle_world_visible(Variable* args);
int script_toggle_added_shadows(Variable* args);
int script_toggle_world_shadows(Variable* args);
int script_toggle_anim_on_added(Variable* args);
int script_toggle_anim_on_added_rot(Variable* args);
int script_toggle_anim_on_world(Variable* args);
int script_toggle_added_visible_group(Variable* args);
int script_toggle_world_visible_group(Variable* args);

int script_is_added_morph(Variable* args);
int script_is_added_impostor(Variable* args);
int script_has_added_lod(Variable* args);
int script_mini_maxi_bound_world(Variable* args);
int script_mini_maxi_bound_world_calc(Variable* args);
int script_mini_maxi_bound_added(Variable* args);
int script_mini_maxi_bound_added_calc(Variable* args);
int script_mouse_on_added(Variable* args);

int script_reset_bones_anim(Variable* args);
int script_reset_morph_anim(Variable* args);
int script_set_bones_anim(Variable* args);
int script_set_morph_anim(Variable* args);
int script_limit_nfaces(Variable* args);
int script_start_nfaces(Variable* args);
int script_limit_nfaces_reset(Variable* args);
int script_hasard_positions(Variable* args);
int script_modi(Variable* args);
float script_fmodun(Variable* args);
