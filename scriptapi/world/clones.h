// The clone table as scene scripts see it: the count and the records' placement,
// flags, values and derived properties, the line and mouse-ray sphere tests,
// and picking the nearest clone; with the clone index checks the other clone
// built-ins share.
#pragma once

#include "foundation/vector.h"

struct Clone;
struct Variable;
class CObject3D;
class QEL;

// Live clone c of the acting scene (0 <= c < count), or null with the
// Overbounds message (the count) blamed on name.
Clone* ScriptClone(int c, const char* name);
// Record c of the acting scene's table (0 <= c < 16,384), or null with the
// Overbounds message (the capacity) blamed on name.
Clone* ScriptCloneSlot(int c, const char* name);
// The object a clone places (world or added table by its kind), null when
// its number names none: a free slot or an object deleted since.
CObject3D* CloneObject(const QEL& q, const Clone& c);

// True when the whole line through a and b meets the sphere (o, r).
bool test_sphere_test(const CVector* a, const CVector* b, float x, float y, float z, float r);

int script_reset_clones(Variable* args);
int script_set_n_clones(Variable* args);

int script_set_clone_position(Variable* args);
int script_set_clone_positionV(Variable* args);
int script_set_clone_positionbot(Variable* args);
int script_set_clone_positionbot2(Variable* args);
int script_set_clone_position_ground(Variable* args);
int script_set_clone_position_groundV(Variable* args);
int script_set_clone_rotation(Variable* args);
int script_set_clone_rotationV(Variable* args);
int script_set_clone_scale(Variable* args);
int script_set_clone_scaleS(Variable* args);
int script_set_clone_height(Variable* args);
int script_get_clone_coo(Variable* args);
int script_get_clone_rot(Variable* args);
int script_get_clone_scale(Variable* args);
float script_get_clone_coo_dist(Variable* args);
float script_get_clone_coo_dist2(Variable* args);

int script_set_clone_draw_status(Variable* args);
int script_set_clone_shadow(Variable* args);
int script_set_clone_enviro(Variable* args);
int script_set_clone_shadows(Variable* args);

int script_set_clone_value(Variable* args);
int script_set_clone_fvalue(Variable* args);
int script_get_clone_value(Variable* args);
float script_get_clone_fvalue(Variable* args);
int script_set_clone_param(Variable* args);
int script_get_clone_param(Variable* args);

int script_get_clone_wo(Variable* args);
int script_get_clone_typ(Variable* args);
int script_get_clone_visible(Variable* args);
int script_get_clone_visiblecalc(Variable* args);
int script_get_clone_tag(Variable* args);
int script_get_clone_tagcalc(Variable* args);
float script_get_clone_radius(Variable* args);
int script_get_clone_light(Variable* args);

int script_is_selected_ball(Variable* args);
int script_is_selected_mouse_ball(Variable* args);
int script_get_pickvecteur(Variable* args);
int script_wich_clone_picked(Variable* args);
int script_wich_clone_picked_mouse(Variable* args);
int script_is_clone_picked(Variable* args);
