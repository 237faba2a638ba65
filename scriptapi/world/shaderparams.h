// Shader parameters of scene scripts: the floats, vectors, matrices, arrays,
// textures and renderer matrices a script feeds its own effects, the effect
// the batched quads are drawn with, the shader parameters and script globals
// published to the public values panel, and the shadow-map size parameter.
#pragma once

struct Variable;
class CVertexBuffer;

// The plain parameter setters also publish what they set while non-zero (0 at start).
extern int PUBLIC_VARIABLES;

// A script's texture number as the renderer takes it: SECONDARY1 to SECONDARY21
// (50038 to 50058) become -1 to -21; any other number is a texture slot.
int ScriptTextureNumber(int nt);
// Slot n's effect of the acting scene, or null with "Error not a shader." or
// "Error shader not loaded." under name.
CVertexBuffer* ScriptShaderEffect(int n, const char* name);

// The public values panel's effects: slot n's file name (null for an empty
// slot), and a published value written back only while the slot holds an effect.
const char* ScriptPublicEffectName(int slot);
void ScriptPublicEffectSetVector(int slot, const char* name, const float* xyzw);

int script_overclass_by_shader(Variable* args);
int script_overclass_by_shader_null(Variable* args);
int script_set_shaders_texture(Variable* args);
int script_set_shaders_texture_vs(Variable* args);
int script_set_shaders_texture_shd(Variable* args);
int script_set_shaders_float(Variable* args);
int script_set_shaders_vector(Variable* args);
int script_set_shaders_vectorxyz(Variable* args);
int script_set_shaders_vectorxyzw(Variable* args);
int script_set_shaders_float_public(Variable* args);
int script_set_shaders_vector_public(Variable* args);
int script_set_shaders_vectorxyz_public(Variable* args);
int script_set_shaders_vectorxyzw_public(Variable* args);
int script_set_shaders_matrix(Variable* args);
int script_set_shaders_vector_array(Variable* args);
int script_set_shaders_matrix_array(Variable* args);
int script_set_shaders_matrix_world_view_proj(Variable* args);
int script_set_shaders_matrix_world(Variable* args);
int script_set_shaders_matrix_viewproj(Variable* args);
int script_set_shaders_matrix_viewprojtex(Variable* args);
int script_set_shaders_matrix_view(Variable* args);
int script_set_shaders_matrix_invview(Variable* args);
int script_set_shaders_matrix_invviewproj(Variable* args);
int script_set_shaders_matrix_viewport(Variable* args);
int script_set_shaders_matrix_proj2d(Variable* args);
int script_set_shaders_matrix_reflection(Variable* args);
int script_load_shaders_matrix_reflection(Variable* args);
int script_set_shaders_vector_aspect(Variable* args);
int script_set_shaders_public(Variable* args);
int script_set_global_int_public(Variable* args);
int script_set_global_float_public(Variable* args);
int script_set_global_vector_public(Variable* args);
int script_shdmap_setvarname(Variable* args);
int script_shdmap_getsize1(Variable* args);
int script_shdmap_getsize4(Variable* args);
