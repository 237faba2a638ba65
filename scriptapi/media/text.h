// Script text drawing: a list of up to 32 parameters filled before each draw
// (texts copied at the call), formats whose placeholders take them in order,
// texts drawn at fractions of the render target or at a projected 3D point,
// and textured triangles and 3D quads.
#pragma once

struct Variable;

enum { TEXT_PARAMS = 32, TEXT_OUT = 1024 };

// Formats format with the parameters from entry 0 into out (TEXT_OUT bytes):
// "%c" the int's low byte, "%d" the int, "%f" the float, "%s" the text; any
// other "%" is copied. Cut at TEXT_OUT - 1 characters.
void aaaText(const char* format, char* out);

int script_reset_text_param(Variable* args);
int script_set_i_text_param(Variable* args);
int script_set_f_text_param(Variable* args);
int script_set_s_text_param(Variable* args);
int script_draw_text_param(Variable* args);
int script_draw_right_text_param(Variable* args);
int script_draw_centered_text_param(Variable* args);
int script_draw_text3d_param(Variable* args);
int script_draw_triangle_mapping(Variable* args);
int script_draw_quad3d_mapping(Variable* args);
int script_draw_quad3d_mapping_uv(Variable* args);
