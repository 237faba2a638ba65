// Machine-state files of scene scripts: every global of the running program
// written to a file handle and read back, plain, with zlib-compressed data
// blocks, or without the globals of a list; and the numeric globals as text on
// the clipboard. Readers trust no count: a record is read only when the file
// holds it whole.
#pragma once

struct Variable;
class Fonction;

enum { MACHINE_STATE_NAME = 128, MACHINE_STATE_LOG = 32768 };

// 1 when name is one of the nb names of list (name i at byte i x size, read
// within size bytes), else 0.
int exceptionstr(const char* name, const char* list, int size, int nb);

// The lines logMachineState puts on the clipboard ("\t%s=%d;" and CR LF for ints,
// "\t%s=%10.10f;" for floats), only whole lines within size - 1 characters.
int MachineStateLog(const Fonction* f, char* out, int size);

int script_file_write_machine_state(Variable* args);
int script_file_read_machine_state(Variable* args);
int script_file_write_machine_state_zlib(Variable* args);
int script_file_read_machine_state_zlib(Variable* args);
int script_file_write_machine_state_ex(Variable* args);
int script_file_read_machine_state_ex(Variable* args);
int script_log_machine_state(Variable* args);
int script_log_script(Variable* args);
