// Calls into secondary scenes: their script functions run with the slot's
// scene acting, calls back into the main scene's script and the caller's own,
// the stack of entered slots, the slots' base placement, their registration
// with the acting scene, and the switches of the acting scene and containers.
#pragma once

struct Variable;

// A slot outside 0 to 8191 or empty: "Parameters not initialized." and -1
// (-1.0), unless told otherwise. A script thread gets "Not allowed on a script thread."
// for every form that switches the acting scene or the containers.
//
// The calls: (scn, name) runs the function without arguments (0); the method
// forms (scn, name or index, arguments...) give the callee's result, 0 when
// the scene has no program or no such user function; an index at or past the
// program's function count gets the Overbounds message; fewer arguments than
// parameters, or one of another shape, "Parameters Invalid." and -1 with nothing
// switched. Arguments are shared: the callee writes into the caller's strings,
// vectors and structures.
int script_execute_secondary_function(Variable* args);
int script_execute_secondary_getmethodindex(Variable* args);
int script_execute_secondary_method(Variable* args);
float script_execute_secondary_method_float(Variable* args);
int script_execute_secondary_method_ptr(Variable* args);
float script_execute_secondary_method_float_ptr(Variable* args);
// (name, arguments...): a function of the running program, nothing switched.
int script_execute_function(Variable* args);
// (name, arguments...): from a slot's function, a function of the main scene's
// script with the main scene acting; "Calling main function already in main
// thread." and -1 from the main script.
int script_execute_mainclass_function(Variable* args);

// The stored camera, the stack, the placement of a slot and of the acting scene.
int script_secondary_camera(Variable* args);
int script_get_nb_secondarystack(Variable* args);
// The Overbounds message (8) and -1 for n outside 0 to 7.
int script_get_secondarystack(Variable* args);
int script_snd_scene_push(Variable* args);
int script_snd_scene_pop(Variable* args);
int script_snd_scene_set_coo(Variable* args);
int script_snd_scene_set_rot(Variable* args);
int script_snd_scene_set_matrix(Variable* args);
int script_snd_scene_get_coo2(Variable* args);
int script_snd_scene_get_rot2(Variable* args);
int script_snd_scene_get_matrix2(Variable* args);
int script_snd_scene_get_coo(Variable* args);
int script_snd_scene_get_rot(Variable* args);
int script_snd_scene_get_matrix(Variable* args);
// The Overbounds message (8192) for a slot outside the table; an empty slot is ignored; 0.
int script_set_afterbefore(Variable* args);
int script_snd_scene_dup_clones(Variable* args);

// Registration with the acting scene's list of scenes drawn with it.
int script_snd_scene_register(Variable* args);
int script_snd_scene_delete(Variable* args);
int script_snd_scene_register_asmain(Variable* args);
int script_snd_scene_delete_asmain(Variable* args);
int script_snd_scene_unregisterall(Variable* args);
// The acting scene: the main one and back (a SwitchBack without a
// SwitchParent changes nothing), a slot's, the module's (-666) or the main
// one (-1); sceneGet: -666, -1, the slot, or 111111. sceneSet and
// sceneSetContainers refuse an empty slot with "Parameters not initialized."
// and one outside the table with the Overbounds message (8192).
int script_snd_scene_switch_to_parent(Variable* args);
int script_snd_scene_switch_back(Variable* args);
int script_scene_set(Variable* args);
int script_scene_get(Variable* args);
int script_scene_set_containers(Variable* args);
