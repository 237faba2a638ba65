// Fire particles moved by a flickering drift, ribbons drawn through a list of
// points and their normals, and the scripts' side of the thunder-bolt banks.
#pragma once

struct Variable;
class CVertexBuffer;

enum { RIBBON_POINTS = 64 };

// The ribbon's buffer and effect, made on the first ribbon drawn.
extern CVertexBuffer *vb_ribbon, *vb_eff_ribbon;
extern const char* shader_ribbon_diffuse;

// The fast sine: about sin(pi a), for any finite a; a non-number for an infinity or a non-number.
float FastSinPi(float a);

float script_calc_fire(Variable* args);
float script_calc_fire_basic(Variable* args);
int script_draw_ribbons(Variable* args);
int script_draw_ribbons2(Variable* args);
int script_switch_bank_thunder(Variable* args);
int script_get_bank_thunder(Variable* args);
int script_kill_thunder(Variable* args);
int script_del_thunder(Variable* args);
int script_nb_thunder(Variable* args);
int script_alpha_thunder(Variable* args);
float script_getalpha_thunder(Variable* args);
int script_set_thunder(Variable* args);
int script_add_thunder(Variable* args);
int script_get_thunder_A(Variable* args);
int script_get_thunder_B(Variable* args);
