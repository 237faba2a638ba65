// Probes and environment maps of scene scripts: views of a probe's six faces,
// probes and reflections rendered into texture slots or secondary surfaces,
// probes a script assembles from its own surfaces and turns into environment
// maps in its byte arrays, and the scene's environment drawn from a point.
#pragma once

struct Variable;

float script_set_view_with_probe(Variable* args);
int script_create_texture_with_probe(Variable* args);
int script_modify_texture_with_probe(Variable* args);
int script_create_texture_with_probe_own(Variable* args);
int script_modify_texture_with_probe_own(Variable* args);
int script_create_texture_with_refl(Variable* args);
int script_modify_texture_with_refl(Variable* args);
int script_create_texture_with_refl_own(Variable* args);
int script_modify_texture_with_refl_own(Variable* args);
int script_realtime_secondary_with_probe(Variable* args);
int script_realtime_secondary_with_probe_owner(Variable* args);
int script_realtime_secondary_with_probe4(Variable* args);
int script_realtime_secondary_with_probe_owner4(Variable* args);
int script_activate_fourty_probe(Variable* args);
int script_init_probe(Variable* args);
int script_free_probe(Variable* args);
int script_get_data_secondary(Variable* args);
int script_set_data_secondary_to_probe(Variable* args);
int script_create_envmap_from_probe(Variable* args);
int script_create_envmap_from_probe_flip(Variable* args);
int script_draw_enviro(Variable* args);
int script_drawing_enviro(Variable* args);
int script_setenviroprecalc(Variable* args);
int script_set_texture_enviro(Variable* args);
