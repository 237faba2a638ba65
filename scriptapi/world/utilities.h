// Matrix, vector and screen utilities of scene scripts: script matrices
// inverted, transposed and read from the renderer, Euler angles and bases from
// two axes, fast vector lengths, a 2D segment crossing, colours packed into
// floats, the screen's size and density, a few added-object queries, and the
// wait for the program's parallel functions.
#pragma once

#include "foundation/matrix.h"
#include "foundation/vector.h"

struct Variable;

// The point the last crossing intersectionSegment found (x, y).
extern float Inter2D_Point[2];
// What getPosition, getRotation and getMatrix give: nothing writes them, so
// they keep their start values (zero, zero, the identity).
extern CVector clone_Coo, clone_Rot;
extern CMatrix clone_M;

// |v| by the fast inverse root and one more Newton step; 0 below the smallest
// normal square. The normalising factor the same way.
float ScriptFastLength(const float* v);
float ScriptFastFactor(const float* v);

int script_invmatrix(Variable* args);
int script_inv3x3matrix(Variable* args);
int script_transposematrix(Variable* args);
int script_getviewmatrix(Variable* args);
int script_getprojmatrix(Variable* args);
int script_getviewportmatrix(Variable* args);
int script_get_matrix_eulers(Variable* args);
int script_get_matrix_trans(Variable* args);
int script_get_matrix_vectors(Variable* args);
int script_get_matrix_vectors_origin(Variable* args);
int script_get_eulers_vectors(Variable* args);
float script_norme(Variable* args);
int script_normalise(Variable* args);
float script_normalise_ret(Variable* args);
int script_base1(Variable* args);
int script_base2(Variable* args);
int script_int_seg(Variable* args);
float script_int_seg_x(Variable* args);
float script_int_seg_y(Variable* args);
float script_rgb_value(Variable* args);
float script_rgb_value16(Variable* args);
int script_value_rgb(Variable* args);
int script_value16_rgb(Variable* args);
int script_get_screen_x2(Variable* args);
int script_get_screen_y2(Variable* args);
int script_get_screen_x(Variable* args);
int script_get_screen_y(Variable* args);
float script_get_desktop_scale(Variable* args);
float script_get_screen_scale(Variable* args);
float script_get_screen_inches(Variable* args);
float script_get_screen_dpi(Variable* args);
float script_get_world_distance_ground(Variable* args);
float script_get_added_distance_ground(Variable* args);
int script_get_positionadded(Variable* args);
int script_get_rotationadded(Variable* args);
int script_get_tag(Variable* args);
int script_get_position(Variable* args);
int script_get_rotation(Variable* args);
int script_get_matrix(Variable* args);
int script_waitth(Variable* args);
