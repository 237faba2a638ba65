// Matrix and Euler built-ins: script matrices made from angles in degrees and
// translations, two rotations combined, and matrices and directions turned back
// into angles or a position. They read and write only their arguments.
#pragma once

struct Variable;

int script_matrix_transform(Variable* args);
int script_matrix_translate(Variable* args);
int script_matrix_eulers(Variable* args);
int script_matrix_eulers_two(Variable* args);
int script_matrix_eulers_perso(Variable* args);
int script_combine_eulers(Variable* args);
int script_combine_eulers_rad(Variable* args);
int script_convertmatrix_to_eulers(Variable* args);
int script_convertmatrix_to_position(Variable* args);
int script_convertvector_to_eulers(Variable* args);
