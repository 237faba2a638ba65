// The particles of a physics environment: the array made, emptied and freed,
// the interaction, viscosity, time-step and grid settings, particles added and
// steered by wind, pushes and gravity, one particle read and written, and the
// active ones appended to the quick-ball list.
#pragma once

struct Variable;

int script_init_particles(Variable* args);
int script_free_particles(Variable* args);
int script_reset_particles(Variable* args);
int script_init_particles_bounds(Variable* args);
int script_set_particle_it(Variable* args);
int script_set_particle_inter(Variable* args);
int script_set_particle_mul(Variable* args);
int script_viscosity_particles(Variable* args);
int script_add_particle(Variable* args);
int script_set_particle_wind(Variable* args);
int script_set_particle_gravity(Variable* args);
int script_set_particle_push(Variable* args);
int script_set_particle_pushall(Variable* args);
int script_add_quickballs_env(Variable* args);
int script_get_particles_pos(Variable* args);
int script_get_particles_vit(Variable* args);
int script_set_particles_pos(Variable* args);
int script_set_particles_vit(Variable* args);
int script_get_particles_active(Variable* args);
int script_set_particles_active(Variable* args);
int script_set_particles_ydep(Variable* args);
float script_get_particles_time(Variable* args);
int script_set_particles_time(Variable* args);
