// The Android build scripts of the user's player project, run without a shell
// command line: /bin/sh with a fixed argument vector, in the script's folder.
#pragma once

// Runs "/bin/sh ./<script>" (script "get.sh" or "set.sh", nothing else) with its
// working folder set to folder, standard input from /dev/null, output and errors
// appended to folder/build.log, and no descriptor of ours beyond the three.
// While it runs, pump (when set) is called about every millisecond. Returns the
// script's exit status, 128 + the signal for a killed script, -1 when it could
// not be started or the script name is not one of the two.
int RunApkScript(const char* folder, const char* script, void (*pump)());
