// The files of script built-ins: a relative name under the scene's own folder
// or the user data folder, read through the path check (foundation/scriptfiles.h)
// or replaced whole, never through a symbolic link, never above the root. A
// refusal writes one log line naming the built-in and the name.
#pragma once

#include <stdio.h>  // Required for: FILE

class CFileReplace;

enum { SCRIPT_ROOT_SCENE = 0, SCRIPT_ROOT_USER = 1 };

// The root folder of a root code: str_directory_qel or parentdir ("" for others).
const char* ScriptFileRoot(int root);

// The root holding name as a regular file, the scene's first; -1 for neither.
int ScriptFileRootHolding(const char* builtin, const char* name);

// Opens name under the root for reading; null when refused (*size 0).
FILE* ScriptOpenFile(const char* builtin, int root, const char* name, long long* size);

// The whole of name under root in malloc'd bytes the caller frees, or null
// when refused or short (*size -1), empty (0) or above most bytes (the file's size).
unsigned char* ScriptReadFile(const char* builtin, int root, const char* name, long long most, long long* size);

// Begins replacing name under the root: the caller writes out->File() and
// commits. False when refused (dot-named parts, executable or hard-linked
// files are refused too).
bool ScriptReplaceFile(const char* builtin, int root, const char* name, CFileReplace* out);
