// The 2D worlds of the scene scripts: the current world, the current body and
// the base frame of script points; the world, body and segment built-ins, the
// outline of a texture's opaque pixels; the part each scene tab keeps (its
// sixteen worlds, current body and base frame).
#pragma once

class CPhysic2D;
class CPhysicObject2D;
struct Variable;

enum { SCRIPT_PH2D_ITERATIONS_MAX = 1000 };

// The current world (one of PH2Ds, world 0 at start) and the current body (any
// world's, or null).
extern CPhysic2D* PH2D;
extern CPhysicObject2D* ph;
// The base frame: (x, y) maps to (px + x cos w + y sin w, py - x sin w + y cos w).
extern float base_ph_px, base_ph_py, base_ph_w;

// The world point of script point (x, y) by the base frame.
void Script2DBasePoint(float x, float y, float* wx, float* wy);
// Dynamic body n of the current world, or null: a number outside 0 .. 511 with
// the Overbounds message under name, an empty place with "Parameters not
// initialized.".
CPhysicObject2D* Script2DDynamic(int n, const char* name);
// The current body is forgotten when it belongs to world w.
void Script2DForget(const CPhysic2D* w);

int script_ph2d_choose(Variable* args);
int script_ph2d_init(Variable* args);
int script_ph2d_free(Variable* args);
int script_ph2d_reset(Variable* args);
int script_ph2d_process(Variable* args);
int script_ph2d_set_gravity(Variable* args);
int script_ph2d_set_iter(Variable* args);
int script_ph2d_levels(Variable* args);

int script_ph2d_add_static(Variable* args);
int script_ph2d_add_dynamic(Variable* args);
int script_ph2d_add_dynamic_ball(Variable* args);
int script_ph2d_del_dynamic(Variable* args);
int script_ph2d_del_static(Variable* args);
int script_ph2d_set_dynamic_instance(Variable* args);
int script_ph2d_set_static_instance(Variable* args);

int script_ph2d_set_coo_r(Variable* args);
int script_ph2d_set_vit_w(Variable* args);
int script_ph2d_set_force(Variable* args);
int script_ph2d_set_mass(Variable* args);
int script_ph2d_set_friction(Variable* args);
int script_ph2d_set_restitution(Variable* args);
int script_ph2d_set_el(Variable* args);
int script_ph2d_set_momentum(Variable* args);
int script_ph2d_enable_collision(Variable* args);
int script_ph2d_set_falling(Variable* args);
int script_ph2d_center(Variable* args);
int script_ph2d_add(Variable* args);
int script_ph2d_addsprite(Variable* args);

int script_ph2d_set_coo_default(Variable* args);
int script_ph2d_set_coo_default_deg(Variable* args);

float script_ph2d_get_x(Variable* args);
float script_ph2d_get_y(Variable* args);
float script_ph2d_get_w(Variable* args);
float script_ph2d_get_vx(Variable* args);
float script_ph2d_get_vy(Variable* args);
float script_ph2d_get_vw(Variable* args);
float script_ph2d_get_R(Variable* args);
int script_ph2d_is_ball(Variable* args);
int script_ph2d_static(Variable* args);
int script_ph2d_c_ground(Variable* args);
int script_ph2d_c_object(Variable* args);
int script_ph2d_get_nb_seg(Variable* args);
float script_ph2d_get_seg_x1(Variable* args);
float script_ph2d_get_seg_y1(Variable* args);
float script_ph2d_get_seg_x2(Variable* args);
float script_ph2d_get_seg_y2(Variable* args);
float script_ph2d_get_seg_x1a(Variable* args);
float script_ph2d_get_seg_y1a(Variable* args);
float script_ph2d_get_seg_x2a(Variable* args);
float script_ph2d_get_seg_y2a(Variable* args);

// The tab part: sixteen worlds, the current body and the base frame per tab.
long Physics2DTabBytes();
void SavePhysics2DTab(void* block);
void LoadPhysics2DTab(const void* block, int flag);
void ReleasePhysics2DTab(void* block);
