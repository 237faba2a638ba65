// Running secondary scenes: OPEN, LOOP and CLOSE of a slot's script with its
// scene acting meanwhile, class scenes loaded and opened (and closed and
// unregistered) in one call, which slot acts, its textures, and the play view.
#pragma once

struct Variable;

// Calls into slots nest at most this deep (the stack of entered slots).
enum { SECONDARY_NESTING = 8 };

// OPEN, the LOOP forms, CLOSE and UnloadClass: -1 with "Parameters not
// initialized." for an empty slot or one outside the table, with the Overbounds
// message (8) past the nesting; otherwise 0 (the LOOP forms: the animation
// result). Everything switched is put back, errors included.
int script_snd_scene_open(Variable* args);           // (scn)
int script_snd_scene_loop(Variable* args);           // (scn)
int script_snd_scene_loop_not(Variable* args);       // (scn): no camera
int script_snd_scene_loop_not_not(Variable* args);   // (scn): no camera, no animation; 0
int script_snd_scene_close(Variable* args);          // (scn)
int script_snd_scene_unloadclass(Variable* args);    // (scn)
// Class scenes: loaded (a file, or over the acting scene's objects with one of
// its texts or a given text), opened and drawn with the acting scene; 0 or -1.
int script_snd_scene_load_class(Variable* args);           // (scn, fname)
int script_snd_scene_class_from_script(Variable* args);    // (scn, script)
int script_snd_scene_class_from_script2(Variable* args);   // (scn, text)
// The first slot whose scene acts, or -1.
int script_snd_scene_actual_getid(Variable* args);
// -1 in the main scene, -666 in the running module's or none, else the slot.
int script_snd_scene_index(Variable* args);
// 1: the containers of the last slot whose scene acts; otherwise the defaults; 0.
int script_snd_scene_actual_textures(Variable* args);
// Rebuilds the play view; 0.
int script_camera_set(Variable* args);
