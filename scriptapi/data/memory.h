// Scripts' variables reached by number: indices of the running function's
// locals and of the program's globals, variable pointers (a local index, or
// 32,768 + a global index) and function pointers (65,536 + a function's
// position), and blocks of arrays and strings filled and copied through them,
// with conversions between types. Indices, offsets and counts are checked
// against the tables and the variables' element counts.
#pragma once

struct Variable;

enum { SCRIPT_GLOBAL_POINTER = 32768 };

int script_get_var_ptr(Variable* args);
int script_get_varg_ptr(Variable* args);
int script_get_ptr(Variable* args);
int script_get_fn_ptr(Variable* args);
int script_get_fn_number(Variable* args);
int script_set_memory_vi(Variable* args);
int script_set_memory_vf(Variable* args);
int script_set_memory_vgi(Variable* args);
int script_set_memory_vgf(Variable* args);
int script_copy_memory_vi(Variable* args);
int script_copy_memory_vf(Variable* args);
int script_copy_memory_vgi(Variable* args);
int script_copy_memory_vgf(Variable* args);
int script_set_memory_i(Variable* args);
int script_set_memory_f(Variable* args);
int script_copy_memory(Variable* args);
