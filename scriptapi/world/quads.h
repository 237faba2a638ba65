// Screen quads of scene scripts: textures and secondary surfaces drawn in
// pixels of the current surface, plain, blended, rotated, at a depth, in a
// gradient, through an exposure effect or sharpened with FSR's RCAS (by hand,
// or automatically for full-screen quads of surfaces 4 to 6), a scrolling fog
// band, and 2D or 3D lines.
#pragma once

struct Variable;
class CVertexBuffer;

// The second colour of gradient quads (1 each at start).
extern float QUADS_R2, QUADS_G2, QUADS_B2, QUADS_A2;
// The sharpness of the automatic sharpening (666 at start).
extern float FSR_VALUE;
// The quad effects, made on first use and kept for the run (null until then).
extern CVertexBuffer *vb_expo, *vb_rcas, *vb_rcas_expo;
// Their texts in the shader language.
extern const char* script_exposure;
extern const char* script_quads_rcas;
extern const char* script_quads_rcas_expo;
// Releases the three effects and forgets their compile results.
void FreeScriptQuadEffects();

int script_set_color_quad_RGBA(Variable* args);
int script_set_color_quad_RGB(Variable* args);
int script_set_color_quad_RGBA2(Variable* args);
int script_set_color_quad_RGB2(Variable* args);
int script_render_quad(Variable* args);
int script_render_quadnoalpha(Variable* args);
int script_render_quadgradient(Variable* args);
int script_render_quad_blend(Variable* args);
int script_render_quad_color(Variable* args);
int script_render_quadrot_color(Variable* args);
int script_render_quadrot_color_full(Variable* args);
int script_render_quadz(Variable* args);
int script_render_quad_blendz(Variable* args);
int script_render_quad_colorz(Variable* args);
int script_render_quadrot_colorz(Variable* args);
int script_render_quadrot_colorz_full(Variable* args);
int script_render_quad_blendz2(Variable* args);
int script_render_quad_blendz2_rhw(Variable* args);
int script_render_quadzob(Variable* args);
int script_render_quadzbuffer(Variable* args);
int script_render_quad_expo(Variable* args);
int script_render_quad_fsr(Variable* args);
int script_render_quad_fsr_wh(Variable* args);
int script_render_quad_fsr_expo(Variable* args);
int script_render_global_fsr(Variable* args);
int script_render_brouillard(Variable* args);
int script_render_line(Variable* args);
int script_render_3dline(Variable* args);
