// Script-built shaders: the scene's 64 slots compiled from a stored file, a
// file of the scene's folder or a text, with the vertex format of their kind,
// and freed after everything naming them has forgotten them.
#pragma once

struct Variable;

// The last compile failure, kept as the pending run-time error.
extern char debug_str_shader_compilation[1024];

// Slot n (args 0) from the file args 1 / the text args 1 with kind -1, 0, 1, 2
// or 55: 1, or -1 when refused or the compile fails.
int script_create_shaders_extended(Variable* args, int kind);
int script_create_shaders_from_str_extended(Variable* args, int kind);

int script_create_shaders(Variable* args);
int script_create_shaders_normal(Variable* args);
int script_create_shaders_morph(Variable* args);
int script_create_shaders_tree(Variable* args);
int script_create_shaders_quads(Variable* args);
int script_create_shaders_from_str(Variable* args);
int script_create_shaders_from_str_normal(Variable* args);
int script_create_shaders_from_str_morph(Variable* args);
int script_create_shaders_from_str_tree(Variable* args);
int script_create_shaders_from_str_quads(Variable* args);
int script_free_shaders(Variable* args);
int script_free_all_shaders(Variable* args);

// True for slot n of the acting scene holding an effect; otherwise "Error not a
// shader." (outside 0 to 63) or "Error shader not loaded." under name.
bool ScriptShaderSlotOk(int n, const char* name);
