// The script functions and shaders that take part in drawing clones: each
// clone's shader and the function setting its parameters, its polling,
// pre-shader and generation functions and its two shader parameters; the
// scene's eight hooks around the light passes with the four values they read;
// and the queries a hook makes of the pass being drawn.
#pragma once

struct Variable;
class QEL;

// The scene drawing runs the script functions of clones and passes through
// this (no arguments).
void InstallSceneFunctionRunner();

// The eight hooks and the reflection-interior function of the scene set to
// none: none of them outlives the program they point into.
void ForgetSceneHooks(QEL* scene);
// The same for the editor scene and every secondary scene.
void ForgetAllSceneHooks();

int script_set_clone_shader(Variable* args);
int script_set_clone_shader_p(Variable* args);
int script_set_clone_shader_shadowed(Variable* args);
int script_set_clone_shader_shadowed_p(Variable* args);
int script_set_clone_shader2(Variable* args);
int script_set_clone_shader2_p(Variable* args);
int script_get_clone_ns(Variable* args);
int script_get_clone_nsshd(Variable* args);
int script_run_clone_ns(Variable* args);
int script_run_clone_nsshd(Variable* args);

int script_set_clone_preshader(Variable* args);
int script_set_clone_preshader_shd(Variable* args);
int script_set_clone_preshader_p(Variable* args);
int script_set_clone_preshader_shd_p(Variable* args);
int script_set_clone_preshader_pP(Variable* args);
int script_set_clone_gen(Variable* args);

int script_set_clone_VSParam(Variable* args);
int script_set_clone_PSParam(Variable* args);
int script_set_clone_VSParamQ(Variable* args);
int script_set_clone_PSParamQ(Variable* args);
int script_set_clone_VSParamQNB(Variable* args);
int script_set_clone_PSParamQNB(Variable* args);
float script_get_clone_VSParam(Variable* args);
float script_get_clone_PSParam(Variable* args);

int script_set_preshader_exterior(Variable* args);
int script_set_preshader_light(Variable* args);
int script_set_preshader_dynamic(Variable* args);
int script_set_aftershader_exterior(Variable* args);
int script_set_aftershader_light(Variable* args);
int script_set_aftershader_dynamic(Variable* args);
int script_set_preshader_time(Variable* args);
int script_set_preshader_clones(Variable* args);
int script_reset_preshader(Variable* args);
int script_reset_aftershader(Variable* args);
int script_get_preshader_light(Variable* args);
int script_get_preshader_shadowing(Variable* args);
int script_get_preshader_details(Variable* args);
int script_get_preshader_type(Variable* args);

int script_set_clone_donotdraw(Variable* args);
int script_set_temp_wo_clone(Variable* args);
int script_is_while_draw_refl(Variable* args);
int script_is_while_drawing_amb(Variable* args);
int script_is_while_drawing_exterior(Variable* args);
int script_is_while_drawing_light(Variable* args);
int script_is_while_drawing_dyn(Variable* args);
int script_is_while_drawing_spot(Variable* args);
int script_is_while_drawing_spotmap(Variable* args);
int script_is_while_drawing_lightextern(Variable* args);
int script_is_while_drawing_dyn_snd(Variable* args);
