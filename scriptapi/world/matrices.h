// Matrices of scene scripts that draw for themselves: projections for the
// surface they draw into, views of their own, the renderer's matrices and the
// five products read into script matrices, points transformed to view, clip and
// screen space, and a linear interpolation of vectors.
#pragma once

struct CMatrix;
struct Variable;

// p (three floats) transformed by m, divided by w' as floats; w' is returned.
float ScriptTransformPoint(const CMatrix& m, float* p);

int script_set_matrix_projection(Variable* args);
int script_set_matrix_projection_xy(Variable* args);
int script_set_matrix_projection_ortho(Variable* args);
float script_get_Q(Variable* args);
int script_set_matrix_viewtc(Variable* args);
int script_set_matrix_viewtc_mat(Variable* args);
int script_set_matrix_view(Variable* args);
int script_set_matrix_world_id(Variable* args);
int script_load_matrices(Variable* args);
int script_load_view(Variable* args);
int script_load_proj(Variable* args);
int script_load_viewport(Variable* args);
int script_load_viewproj(Variable* args);
int script_load_viewprojviewport(Variable* args);
int script_mul_view(Variable* args);
int script_mul_world(Variable* args);
int script_mul_worldview(Variable* args);
int script_mul_viewproj(Variable* args);
int script_mul_viewprojport(Variable* args);
int script_mul_worldviewprojport(Variable* args);
float script_mul_viewz(Variable* args);
float script_mul_viewprojz(Variable* args);
float script_mul_viewprojportz(Variable* args);
float script_mul_viewprojrhw(Variable* args);
int script_interpole(Variable* args);
