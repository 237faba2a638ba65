// Far distances, level of detail and the layered fog that scene scripts set:
// stored values that the scene drawing and the light and shadow passes read on
// the next frame.
#pragma once

struct Variable;

int script_zfar(Variable* args);
int script_zfar_shd(Variable* args);
int script_zfarparticles(Variable* args);
int script_zfarparticles_calc(Variable* args);
int script_zfarglow(Variable* args);
int script_zfarLOD(Variable* args);
int script_zfar_water(Variable* args);
int script_zshmp(Variable* args);
int script_min_dist_daylight(Variable* args);
int script_shadowsLOD(Variable* args);
int script_shadowsintLOD(Variable* args);
int script_is_shadows_clone(Variable* args);
int script_map_shadows_clone(Variable* args);
int script_set_fog(Variable* args);
int script_set_fog_noerase(Variable* args);
int script_unset_fog(Variable* args);
int script_set_detail_fog(Variable* args);
int script_set_color_fog(Variable* args);
