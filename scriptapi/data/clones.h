// Clones and bump maps of secondary scenes: a slot's clones edited, read,
// counted and reset (its saved clone set loaded before and saved after every
// change), clones given an object or a shader of the calling script, and the
// bump maps of the scenes flattened.
#pragma once

struct Variable;

// A slot outside the table or empty: "Parameters not initialized." and -1
// (-1.0); a clone outside those in use: the Overbounds message with the count
// and -1. Nothing changes on a refusal.
int script_set_snd_clone_position(Variable* args);      // (scn, clone, v)
int script_set_snd_clone_scale(Variable* args);
int script_set_snd_clone_rotation(Variable* args);
int script_set_snd_clone_position_xyz(Variable* args);  // (scn, clone, x, y, z)
int script_set_snd_clone_scale_xyz(Variable* args);
int script_set_snd_clone_rotation_xyz(Variable* args);
int script_set_snd_clone_anim(Variable* args);          // (scn, clone, key1, key2, t): the keys' low 16 bits
int script_set_snd_clone_shadow(Variable* args);        // the low byte of on
int script_set_snd_clone_enviro(Variable* args);        // on != 0
int script_get_snd_clone_position(Variable* args);      // (scn, clone, v)
int script_get_snd_clone_scale(Variable* args);
int script_get_snd_clone_rotation(Variable* args);
int script_get_snd_clone_anim_get_key1(Variable* args);
int script_get_snd_clone_anim_get_key2(Variable* args);
float script_get_snd_clone_anim_get_t(Variable* args);
int script_snd_get_nb_clones(Variable* args);
int script_get_nb_clones(Variable* args);
int script_snd_reset_clones(Variable* args);
int script_reset_all_clones(Variable* args);
// (scn, clone, object): clone below 16384 (else the Overbounds message with
// 16384) takes the object when it fits the form (a world object without
// vertex keys, one with keys, an added object, an added one with keys), else
// stays as it was; 0.
int script_set_snd_wo_clone(Variable* args);
int script_set_snd_wo_clone_as_morph(Variable* args);
int script_set_snd_wo_clone_as_added(Variable* args);
int script_set_snd_woadd_clone_as_morph(Variable* args);
// (scn, clone, ns, name): a loaded script shader ns (0 to 63, else -1 and no
// message) with the calling script's function of that name.
int script_set_snd_clone_shader(Variable* args);
int script_set_snd_clone_shader_shadowed(Variable* args);
// Every used bump map of the acting scene (scn < 0) or the slot's scene, or of
// all of them, flattened to 16 x 16 pixels of 127; 0. A script thread gets
// "Not allowed on a script thread.".
int script_delete_bumpmaps(Variable* args);
int script_delete_all_bumpmaps(Variable* args);
