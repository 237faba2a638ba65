// The start-up's data copy of the resources' data folders into the user data
// folder (the settings file is editor/core/interface/settings.h's).
#pragma once

// Makes the folder to/name (0700) and copies the tree from/name into it:
// regular files and real folders only (links and devices are left out), each
// file only when its copy is missing, of another size or older than the source,
// written under a temporary name and renamed. Paths are absolute and bounded;
// the working folder is not changed. Returns the number of files written, or
// -1 when a path is too long or the target cannot be made.
int CopyDirectoryIfChanged(const char* from, const char* to, const char* name);
