// Water, reflection and noise settings of scene scripts: the water effect's
// switches, level, surfaces and animation values, the blur of world objects'
// mirror planes, what reflections draw, the daylight's scale and spot, the
// noise texture of slot 999 and the added objects' lists of dynamically
// detailed textures.
#pragma once

struct Variable;
class QEL;

// The water and reflection surfaces and the reflection mode a scene script
// starts with (start 1) or leaves behind (start 0).
void WaterPlayValues(QEL* scene, int start);

int script_set_water_effect(Variable* args);
int script_set_water_effect_seuil(Variable* args);
int script_set_water_effect_lod(Variable* args);
int script_set_water_effect_aspect(Variable* args);
int script_set_water_effect_params_move(Variable* args);
int script_set_water_effect_params_wave(Variable* args);
int script_set_water_effect_params_speed(Variable* args);
int script_set_water_effect_params_hypnosis(Variable* args);
int script_set_water_effect_params_speed2(Variable* args);
int script_set_water_effect_params_hypnosis2(Variable* args);
int script_set_water_effect_params_reset(Variable* args);
int script_set_water_effect_details(Variable* args);
int script_set_reflec_effect_details(Variable* args);
int script_set_daylight_scale(Variable* args);
int script_set_daylight_spot(Variable* args);
int script_blur_reflect(Variable* args);
int script_blur_reflect_all(Variable* args);
int script_set_dynamiclights_draw_refl(Variable* args);
int script_set_secondaries_draw_refl(Variable* args);
int script_set_clones_draw_refl(Variable* args);
int script_texture_rand(Variable* args);
int script_reset_rand(Variable* args);
int script_shake_rand(Variable* args);
int script_get_prime_rand_texture1(Variable* args);
int script_get_prime_rand_texture2(Variable* args);
int script_ofs_rand(Variable* args);
int script_raz_rand(Variable* args);
int script_reset_added_textures_low(Variable* args);
