// The programs' command line before they start: --help and --version, unknown
// options, and the paths given, each of which must be a file that can be read.
#pragma once

#include <stdio.h>  // Required for: FILE

namespace kit {

// What --help and --version tell; environment and files are lines of their own
// ("  NAME  what it does\n"), each section left out when empty.
struct ProgramUsage {
  const char* name;         // how its messages start ("editor")
  const char* program;      // the installed command ("velmora-editor")
  const char* version;      // "3.12.89"
  const char* arguments;    // what follows the options on the usage line ("[FILE]...")
  const char* summary;      // what the program does, a paragraph ending in a line feed
  const char* environment;  // the variables it reads
  const char* files;        // the files and folders it reads and writes
};

// -1 when the program goes on. Otherwise the exit status: 0 after --help (-h) or
// --version printed to out; 2 after an unknown option, 1 after a path that cannot
// be read, each told in one line on err.
int CheckCommandLine(int argc, char** argv, const ProgramUsage& usage, FILE* out, FILE* err);

}  // namespace kit
