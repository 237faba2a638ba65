// Secondary-scene slots for scripts: a slot made to share another's scene,
// program and containers, and a slot freed.
#pragma once

struct Variable;

// secondarySceneDuplicate(new, scn): slot new gets a record sharing slot scn's
// scene, program, containers and light-map list, both keeping clones of their
// own; 0. -1 with the Overbounds message for a slot outside the table, with
// "Parameters not initialized." for an empty scn, and with "Invalid parameter."
// for an occupied new (or new equal to scn).
int script_snd_scene_dup(Variable* args);
// secondarySceneFree(scn): frees the slot; 0 (also for an empty slot). -1 with
// "Parameters not initialized." for a slot outside the table or one in use.
int script_snd_scene_free(Variable* args);
