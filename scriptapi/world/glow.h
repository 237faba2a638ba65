// Glow images of what a script function draws or of a surface, the settings of
// the scene's own glow pass, the bubble, smoke strip and shock-wave ring drawn
// at a point, and the height map of the scene seen from below.
#pragma once

struct Variable;
class CVertexBuffer;

// The glow pass: its aspect parameter and the divisor of its factor, the glow
// value and focus (negative: the scene's own), and whether soft shadows are
// drawn in it too.
extern float GLOW_PARAM_VALUE_MISC;
extern float GLOW_PARAM_VALUE_MISC_K;
extern int MEGA_GLOW;
extern int MEGA_GLOW_FOCUS;
extern int SHADOWS_GLOW_ACTIVATED;

// The object effects and their geometry, made on first use and kept for the run.
extern CVertexBuffer *effheight, *vb_bubble_fx, *vb_smoke_fx, *vb_wave_fx;
extern CVertexBuffer *vb_bubble, *vb_smoke, *vb_wave;
extern const char *script_eff_bubble, *script_eff_smoke, *script_eff_wave, *script_eff_relief;

int script_set_glow_misc(Variable* args);
int script_set_glow(Variable* args);
int script_set_glow_shd(Variable* args);
int script_set_glow_texture_shift(Variable* args);
int script_set_glow_texture_shift_reload(Variable* args);
int script_draw_glow(Variable* args);
int script_draw_glow_pow2(Variable* args);
int script_draw_glow_surface(Variable* args);
int script_draw_glow_surface_pow2(Variable* args);
int script_draw_bubble(Variable* args);
int script_draw_bubble_xyz(Variable* args);
int script_draw_fumee(Variable* args);
int script_draw_wave(Variable* args);
int script_render_scene_heightmap(Variable* args);
