// Object sleep jobs and object methods for scripts: sleep, pack and awake jobs
// on single objects of the acting scene or on every object of a secondary
// scene, the wait for them, and the script functions attached to objects and
// clones with the switches that run them every frame.
#pragma once

#include "scriptapi/script_methods.h"  // Required for: tag_clone_or_added

struct Variable;

// One job on object n of the acting scene: 0, also when n is outside the
// table (the table's message). Refused on a script thread.
int script_actual_scene_awake(Variable* args);
int script_actual_scene_sleep(Variable* args);
int script_actual_scene_pack(Variable* args);
int script_actual_scene_awake_world(Variable* args);
int script_actual_scene_sleep_world(Variable* args);
int script_actual_scene_pack_world(Variable* args);
// One job on every object of secondary scene scn, then the wait: 0 (also for
// an empty slot, and with the Overbounds message outside the table).
int script_snd_scene_awake(Variable* args);
int script_snd_scene_sleep(Variable* args);
int script_snd_scene_pack(Variable* args);
int script_snd_scene_awake_world(Variable* args);
int script_snd_scene_sleep_world(Variable* args);
int script_snd_scene_pack_world(Variable* args);
// Returns when no job runs (or a stop ends the wait), the results attached: 0.
int script_waitworks(Variable* args);

// Object n's method := the script function named ("null" clears it; a name of
// no script function keeps it): 0; -1 with the Overbounds message outside
// 0 to 8191 (the clone form: 0 to the clone count - 1).
int script_set_added_method(Variable* args);
int script_set_added_method2(Variable* args);
int script_set_world_method(Variable* args);
int script_set_clone_method(Variable* args);
// The switches (0 off; 258 for objects also runs the hidden ones): 0.
int script_toggle_added_methods(Variable* args);
int script_toggle_world_methods(Variable* args);
int script_toggle_clone_methods(Variable* args);
// Every method and switch of the acting scene cleared: 0.
int script_reset_added_methods(Variable* args);
int script_clone_or_added_methods(Variable* args);

// Installs ResetAddedMethodsHook: the main scene's methods and switches cleared
// at the play start and before CLOSE.
void InstallObjectMethodHooks();
