// The "petals" built-ins of scene scripts: bank selection, creation and
// destruction of particle systems, their parameters and getters, the step,
// the grid, the static buffer and drawing.
#pragma once

struct Variable;

int script_switch_particles_bank(Variable* args);
int script_get_particles_bank(Variable* args);
int script_log_particules(Variable* args);
int script_init(Variable* args);
int script_kill(Variable* args);
int script_reset(Variable* args);
int script_coo_particule(Variable* args);
int script_rot_particule(Variable* args);
int script_draw_particles(Variable* args);
int script_toggle_particles(Variable* args);
int script_petals_by_shader(Variable* args);
int script_set_shader_func(Variable* args);
int script_set_force(Variable* args);
int script_set_anim_func(Variable* args);
int script_petals_scale(Variable* args);
int script_petals_activity(Variable* args);
int script_petals_nbparts(Variable* args);
int script_petals_xyzpart(Variable* args);
int script_petals_xyzpart_prev(Variable* args);
int script_petals_xyzpart_prev2(Variable* args);
int script_petals_ntpart(Variable* args);
float script_petals_rpart(Variable* args);
float script_petals_tpart(Variable* args);
int script_downlimit(Variable* args);
int script_uplimit(Variable* args);
int script_petals_alpha(Variable* args);
int script_petals_delalphazero(Variable* args);
int script_petals_alpha_particles(Variable* args);
int script_set_start(Variable* args);
int script_set_radius(Variable* args);
int script_set_static(Variable* args);
int script_unset_static(Variable* args);
int script_calulate(Variable* args);
int script_ortho(Variable* args);
