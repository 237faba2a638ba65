// Clone-data files of scene scripts: the acting scene's whole clone table
// (placement, animation, shaders, script functions by number, bone pivots and
// script values) written to a file handle and read back.
#pragma once

struct Variable;

// fileWriteClonesData: the clone count, then each clone's fields; 1.
int script_file_write_clones_data(Variable* args);
// fileReadClonesData: the whole file checked first (at most 16,384 clones,
// every record whole), then the clones reset and read; the count read. A
// damaged file changes nothing and gives -1. A source outside its table or a
// kind outside 0 to 3 makes the clone free; a pivot count other than the
// source tree's node count leaves no pivots; function numbers outside the
// program's table read as none; shader numbers outside the script shader table
// as -1.
int script_file_read_clones_data(Variable* args);
