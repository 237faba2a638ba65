// Vertex buffers of added objects rebuilt or refreshed for drawing, with the
// light bracket around the scene's box pass; the current object's keys; the
// objects' matrices and the switch to them; the rendering interface's world
// matrix and distances; and the four stored placements of added objects.
#pragma once

struct Variable;

// QEL::Boxes on the acting scene with its lights loaded in the rendering
// interface; the interface's lights, whatever their count, put back after.
void ScriptLightBracket();

int script_vertexbuffer(Variable* args);
int script_vertexbuffer_noshadow(Variable* args);
int script_vertexbufferblending(Variable* args);
int script_vertexbufferblending_noshadow(Variable* args);
int script_updatevertexbuffer(Variable* args);
int script_updatevertexbufferblending(Variable* args);
int script_init_keys(Variable* args);
int script_set_vertice_key(Variable* args);
int script_set_matrices(Variable* args);
int script_get_add_matrices(Variable* args);
int script_get_add_or_matrices(Variable* args);
int script_get_wld_matrices(Variable* args);
int script_get_wld_or_matrices(Variable* args);
int script_toggle_matrices(Variable* args);
int script_get_world_matrix(Variable* args);
float script_value_near(Variable* args);
float script_value_far(Variable* args);
int script_position1(Variable* args);
int script_position2(Variable* args);
int script_position3(Variable* args);
int script_position4(Variable* args);
int script_rotation1(Variable* args);
int script_rotation2(Variable* args);
int script_rotation3(Variable* args);
int script_rotation4(Variable* args);
int script_scaling1(Variable* args);
int script_scaling2(Variable* args);
int script_scaling3(Variable* args);
int script_scaling4(Variable* args);
