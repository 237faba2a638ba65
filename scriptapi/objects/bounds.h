// What objects measure, as scene scripts ask: boxes of world and added objects
// (world, local and key-frame positions), their largest height, and the
// planes a world object records.
#pragma once

struct Variable;

int script_bounds_world(Variable* args);
int script_bounds_added(Variable* args);
int script_bounds_world_stok(Variable* args);
int script_bounds_added_stok(Variable* args);
int script_bounds_world_morph(Variable* args);
int script_bounds_added_morph(Variable* args);
float script_get_object_size_y(Variable* args);
float script_get_added_size_y(Variable* args);
float script_get_object_key_size_y(Variable* args);
float script_get_added_key_size_y(Variable* args);
int script_get_object_nb_plane(Variable* args);
int script_get_object_plane_n(Variable* args);
float script_get_object_plane_n_a(Variable* args);
float script_get_object_plane_n_b(Variable* args);
float script_get_object_plane_n_c(Variable* args);
float script_get_object_plane_n_d(Variable* args);
