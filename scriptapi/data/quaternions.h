// Quaternion built-ins of scene scripts (s, x, y, z): identity, arithmetic,
// products with vectors and scalars, norm, dot product, conjugate, inverse,
// axis-angle, Euler and matrix conversions and spherical interpolation. The
// first argument takes the result, written after every operand is read; the
// kinds of the arguments are checked by each built-in.
#pragma once

struct Variable;

int script_quat_id(Variable* args);
int script_quat_add(Variable* args);
int script_quat_sub(Variable* args);
int script_quat_mul_vect_float(Variable* args);
int script_quat_div(Variable* args);
int script_quat_normalise(Variable* args);
float script_quat_norme(Variable* args);
float script_quat_dot(Variable* args);
int script_quat_conjugate(Variable* args);
int script_quat_inverse(Variable* args);
int script_quat_axis_angle(Variable* args);
int script_quat_from_eulers(Variable* args);
int script_quat_from_eulers_deg(Variable* args);
int script_eulers_quat(Variable* args);
int script_eulers_quat_deg(Variable* args);
int script_quat_matrix(Variable* args);
int script_matrix_quat(Variable* args);
int script_quat_slerp(Variable* args);
