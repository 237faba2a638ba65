// Drawing secondary scenes: a slot drawn with the play camera, or lit by one
// extra light (point, spot, or spot projecting a texture), and the switches
// of how the main scene draws a registered slot.
#pragma once

struct Variable;

// Each gives 0 and does nothing for a slot outside the table or without a
// scene; a script thread gets "Not allowed on a script thread." and 0. The slot's
// containers are current while it draws, the defaults after; the extra light
// takes the slot past the renderer's last light (range 12 unless given) and the
// light count is put back; a full light table draws nothing.
int script_snd_scene_draw(Variable* args);                // (scn)
int script_snd_scene_draw_light(Variable* args);          // (scn, position, color, att, shadows)
int script_snd_scene_draw_lightrange(Variable* args);     // (scn, position, color, att, range, shadows)
int script_snd_scene_draw_spotlight(Variable* args);      // (scn, position, color, dir, att, shadows)
int script_snd_scene_draw_spotlightrange(Variable* args); // (scn, position, color, dir, att, range, shadows)
int script_snd_scene_draw_spotmap(Variable* args);        // (scn, position, color, dir, att, nt, shadows)
int script_snd_scene_draw_spotmaprange(Variable* args);   // (scn, position, color, dir, att, range, nt, shadows)
// The record's lights, fixed lights and dynamic lights toggles, and its
// scene's no-zone (virtual) flag, set to onoff != 0; 0.
int script_snd_scene_lights(Variable* args);
int script_snd_scene_lights_fixed(Variable* args);
int script_snd_scene_dyn_lights(Variable* args);
int script_snd_scene_virtualize(Variable* args);
