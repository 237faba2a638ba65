// Render passes and render targets of script-drawn frames: the frame opened
// and presented, the drawing surface and its size, clears, stencil masks,
// texture stages and associations, the scene drawn once (a secondary scene
// with its own lights), its drawing switches and the super-render switch that
// recomputes the scene's lighting.
#pragma once

struct Variable;

// The surface the last setRenderTarget chose (13 the window) and whether it
// was chosen with a positive scale.
extern int secondary_rendertarget;
extern int scale_rendertarget;
// The size factor of particles drawn off screen (1 at start).
extern float SCALING_PARTICLES_OFFSCREEN;
// 1 after renderEND, 0 after renderBEGIN.
extern int RenderingClosed;
// 1: the frame skips the scene drawing.
extern int SKIP_RENDERSCENE;
// The texture shift of a script rendering into a texture.
extern int TEXTURESHIFT;

// Sizes requested for the secondary surfaces (-1: none waiting), which the
// editor's frame applies, and their sizes at start.
enum { RESIZE_SECONDARY_SURFACES = 32, START_SURFACES = 24 };
extern int ResizeWidthHeightSecondarySurface[RESIZE_SECONDARY_SURFACES][2];
extern int ResizeWidthHeightSecondarySurfaceBase[START_SURFACES][2];

// The texture number of a surface constant: secondary surface k (50037 + k,
// k = 1 to 21) is -k, anything else itself.
int ScriptSurfaceTexture(int nt);
// Binds texture (a slot, or -k secondary surface k) to stage 0 to 7: stage 0
// through SetTexture, 1 to 7 through SetTexture2 to SetTexture8; other stages
// nothing.
void ScriptBindTextureStage(int stage, int texture);

int script_render_begin(Variable* args);
int script_render_end(Variable* args);
int script_rendersettings(Variable* args);
int script_rendertarget(Variable* args);
int script_rendertarget2(Variable* args);
int script_rendertarget_dynamic(Variable* args);
int script_setviewportXYWH(Variable* args);
int script_getSSWidth(Variable* args);
int script_getSSHeight(Variable* args);
int script_get_sndsurf_size(Variable* args);
int script_setSSDim(Variable* args);
int script_restoreSSDim(Variable* args);
int script_rendertotexture(Variable* args);
int script_scaleparticles(Variable* args);
int script_scaleparticles2(Variable* args);
int script_draw_added_clearstencil(Variable* args);
int script_draw_added_clearzbuffer(Variable* args);
int script_draw_added_clearrender(Variable* args);
int script_draw_added_clearrender_rgba(Variable* args);
int script_draw_added_bothstencil(Variable* args);
int script_draw_added_render(Variable* args);
int script_draw_added_zbias(Variable* args);
int script_set_texture(Variable* args);
int script_set_textureoff(Variable* args);
int script_set_texture_filter(Variable* args);
int script_set_shaders_association(Variable* args);
int script_set_shaders_reset(Variable* args);
int script_renderscene(Variable* args);
int script_renderscene_shadows(Variable* args);
int script_skiprenderscene(Variable* args);
int script_renderscene_activedaylight(Variable* args);
int script_renderscene_activelights(Variable* args);
int script_drawclones(Variable* args);
int script_drawclonesshad(Variable* args);
int script_drawclonesshadfourty(Variable* args);
int script_snd_scene_draw_clones(Variable* args);
int script_frame(Variable* args);
int script_all_shaders(Variable* args);
int script_create_edges_buffers(Variable* args);
int script_delete_edges_buffers(Variable* args);
int script_method_staticlights(Variable* args);
int script_method_dynamiclights(Variable* args);
int script_forcescale(Variable* args);
int script_is_refl(Variable* args);
int script_renderscene_daylight(Variable* args);
int script_renderscene_daylight_vector(Variable* args);
int script_toggle_superrendu(Variable* args);

// The scene drawn while none of the three drawing built-ins already draws it:
// a nested call (a callback of the drawing) does nothing, logs one line and
// gives false.
bool ScriptSceneDrawEnter(const char* name);
void ScriptSceneDrawLeave();
