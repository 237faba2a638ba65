// Opening named files for reading: regular files only. A device, a pipe, a
// socket or a folder is refused at once, so that no reader waits for a writer
// that never comes or reads a stream that never ends. Files named relative to
// one root folder (script includes and the files of script built-ins), read
// and written.
#pragma once

#include <stddef.h>  // Required for: size_t
#include <stdio.h>   // Required for: FILE

// Opens path for reading (binary). Null when it cannot be opened or is not a
// regular file; with noLinks a symbolic link at path is refused too. *size,
// when given, gets the file's size at opening (0 on failure): readers bound
// their reads by it.
FILE* OpenRegularFile(const char* path, long long* size = nullptr, bool noLinks = false);

// A gate on the calling thread's opens: while one is set, OpenRegularFile opens
// path through it (a descriptor, or -1 when the gate refuses) and reads the file
// the gate checked. Returns the gate it replaces (null: none).
typedef int (*RegularFileGate)(const char* path);
RegularFileGate SetRegularFileGate(RegularFileGate gate);

// The stream of a descriptor opened for reading (non-blocking, so that opening a
// pipe did not wait): null, with the descriptor closed, unless it is a regular
// file; blocking reads again otherwise. *size as for OpenRegularFile.
FILE* RegularFileStream(int fd, long long* size = nullptr);

// Bytes from f's position to its end when f is a regular file; -1 for any
// other stream (a pipe, a memory stream) or when the position is unknown.
long long RegularFileBytesLeft(FILE* f);

// Opens name for reading under folder (the working folder when empty): a
// relative name whose parts are folders and, last, a regular file, none of
// them a symbolic link and none "..". Nothing waits: a pipe or a device is
// refused at once. Null when refused; *size gets the file's size.
FILE* OpenUnderFolder(const char* folder, const char* name, long long* size);

// The write form's rule for name under folder: relative, no ".." and no part
// named with a leading dot, no symbolic link on the way, and the last part
// either missing or a regular file with no execute bit and no other hard
// link. True with folder/name in path (size bytes); false, path empty, when
// refused or too long. The caller writes path through a whole-file replace.
bool WritableUnderFolder(const char* folder, const char* name, char* path, size_t size);
