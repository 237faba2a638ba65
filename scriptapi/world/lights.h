// Lights for scripts: the renderer's light table, the daylight and ambient
// colours, the two dynamic lights of every added object, the shadow-tree
// tests, single point, spot and spot-map passes over the drawn scene, the
// visible-light list and a light passed to a script shader.
#pragma once

struct Variable;

int script_get_type_object(Variable* args);
int script_set_dynamiclight(Variable* args);
int script_get_dynamiclight_pos(Variable* args);
int script_get_dynamiclight_worldpos(Variable* args);
int script_get_dynamiclight_color(Variable* args);
float script_get_dynamiclight_att(Variable* args);
int script_get_type_object2(Variable* args);
int script_set_dynamiclight2(Variable* args);
int script_get_dynamiclight_pos2(Variable* args);
int script_get_dynamiclight_worldpos2(Variable* args);
int script_get_dynamiclight_color2(Variable* args);
float script_get_dynamiclight_att2(Variable* args);

int script_get_ambient(Variable* args);
int script_set_ambient(Variable* args);
int script_get_ambient_snd(Variable* args);
int script_set_ambient_snd(Variable* args);
int script_set_prim_ambient(Variable* args);
int script_set_prim_ambient_snd(Variable* args);
int script_get_daylightcolor(Variable* args);
int script_set_daylightcolor(Variable* args);
int script_get_underwatercolor(Variable* args);
int script_set_underwatercolor(Variable* args);
int script_get_daylightposition(Variable* args);
int script_set_daylightposition(Variable* args);

int script_get_lightcolor(Variable* args);
int script_get_lightposition(Variable* args);
float script_get_lightatt(Variable* args);
float script_get_lightrange(Variable* args);
int script_set_lightcolor(Variable* args);
int script_set_lightposition(Variable* args);
int script_set_lightatt(Variable* args);
int script_set_lightrange(Variable* args);
int script_set_light(Variable* args);
int script_get_numlights(Variable* args);
int script_get_lightcloser(Variable* args);
int script_get_sndlightcloser(Variable* args);

int script_test_bspdaylight(Variable* args);
int script_test_bsplight(Variable* args);
int script_get_wo_insider(Variable* args);
int script_get_wo_status(Variable* args);

int script_draw_lighting(Variable* args);
int script_draw_lighting_range(Variable* args);
int script_draw_spot_lighting(Variable* args);
int script_draw_spot_lighting_range(Variable* args);
int script_draw_spot_map(Variable* args);
int script_draw_spot_map_range(Variable* args);
int script_light_discrim(Variable* args);
int script_draw_light_falloff(Variable* args);
int script_draw_light_vars(Variable* args);
int script_draw_lighting_envmap(Variable* args);

int script_vislight_calc(Variable* args);
int script_vislight_getnb(Variable* args);
int script_vislight_getindex(Variable* args);
int script_vislight_reset(Variable* args);

int script_shader_setdynamiclight(Variable* args);
int script_shader_setdynamiclight_s(Variable* args);

// Light nl of the renderer's table (0 to 1023); otherwise refused with the
// Overbounds message under name and false.
bool ScriptLightOk(int nl, const char* name);
