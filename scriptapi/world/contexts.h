// Object and material shader contexts of scene scripts: a script effect in
// the place of the scene's own in each of an object's nine lighting contexts
// and its depth and edge passes, the same per texture material, the objects'
// two parameter vectors, and a script effect in the place of a built-in scene
// effect everywhere.
#pragma once

struct Variable;

int script_world_ambient_shader(Variable* args);
int script_world_light_shader(Variable* args);
int script_world_spotm_shader(Variable* args);
int script_world_daylight_shader(Variable* args);
int script_world_lightandamb_shader(Variable* args);
int script_world_one_shader(Variable* args);
int script_world_fourty_shader(Variable* args);
int script_world_spotlight_shader(Variable* args);
int script_world_spot_shader(Variable* args);
int script_added_ambient_shader(Variable* args);
int script_added_light_shader(Variable* args);
int script_added_spotm_shader(Variable* args);
int script_added_daylight_shader(Variable* args);
int script_added_lightandamb_shader(Variable* args);
int script_added_one_shader(Variable* args);
int script_added_fourty_shader(Variable* args);
int script_added_spotlight_shader(Variable* args);
int script_added_spot_shader(Variable* args);
int script_mat_ambient_shader(Variable* args);
int script_mat_light_shader(Variable* args);
int script_mat_spotm_shader(Variable* args);
int script_mat_daylight_shader(Variable* args);
int script_mat_lightandamb_shader(Variable* args);
int script_mat_one_shader(Variable* args);
int script_mat_fourty_shader(Variable* args);
int script_mat_spotlight_shader(Variable* args);
int script_mat_spot_shader(Variable* args);
int script_world_ambient_shader_null(Variable* args);
int script_added_ambient_shader_null(Variable* args);
int script_world_shaderzbuffer(Variable* args);
int script_added_shaderzbuffer(Variable* args);
int script_world_shaderzbuffermapping(Variable* args);
int script_added_shaderzbuffermapping(Variable* args);
int script_added_shaderedgesdg(Variable* args);
int script_mat_shaderzbuffer(Variable* args);
int script_mat_shaderzbuffermapping(Variable* args);
int script_mat_shaderedgesdg(Variable* args);
int script_world_reset_shaders(Variable* args);
int script_added_reset_shaders(Variable* args);
int script_mat_reset_shaders(Variable* args);
int script_mat_reset_shader(Variable* args);
int script_world_paramVS(Variable* args);
int script_added_paramVS(Variable* args);
int script_world_paramPS(Variable* args);
int script_added_paramPS(Variable* args);
int script_reference_shader(Variable* args);
int script_restore_reference_shader(Variable* args);
