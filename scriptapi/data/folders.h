// Folders of scene scripts and play control: files copied and imported, the
// scripts' current folder listed by extension, made, moved and read back (all
// through the path check, the process's working folder never moved), the frame
// timer restarted and the play stopped; a handle on a memory image.
#pragma once

struct Variable;
class Program;
struct WARPFILE;

// The editor's frame timer restart, installed by the editor (unset: only the
// frame time is set).
extern void (*ScriptResetFrameTimerHook)();

// A handle reading size bytes at data, which it does not own (WARPfclose
// leaves them); null for negative sizes or null data with a size.
WARPFILE* WARPfopenMem(const unsigned char* data, const char* ignored, int size);

int script_copy_file(Variable* args);
int script_import_file(Variable* args);
// listdirString(ext, table, size): the regular files of the current folder whose
// getExt is ext, names cut to cells of size bytes, until the table is full;
// their number. A missing table: "Error in scan format variables." and -1; a
// cell size outside 1 to the table's bytes: the Overbounds message and 0.
int script_get_files_list(Variable* args, Program* program);
int script_mkdir(Variable* args);
// chdir: 0, or -1 with the folder unchanged when the check refuses the move.
int script_chdir(Variable* args);
int script_getdir(Variable* args);
int script_timeinit(Variable* args);
int script_stop_anim(Variable* args);
