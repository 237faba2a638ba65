// Byte arithmetic and copies between the running script's char arrays, named
// by their variables, within both arrays; a path split at its last slash; and
// the test that a name is a file of the scene's folders.
#pragma once

class Program;
struct Variable;

int script_memcopy(Variable* args, Program* program);
int script_memcopyofs(Variable* args, Program* program);
int script_memadd(Variable* args, Program* program);
int script_memmul(Variable* args, Program* program);
int script_memsub(Variable* args, Program* program);
int script_memzero(Variable* args, Program* program);
int script_memset(Variable* args, Program* program);

int script_pathdir(Variable* args);
int script_pathfile(Variable* args);
int script_isafile(Variable* args);
