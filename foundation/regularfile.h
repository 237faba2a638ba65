// Opening named files for reading: regular files only. A device, a pipe, a
// socket or a folder is refused at once, so that no reader waits for a writer
// that never comes or reads a stream that never ends.
#pragma once

#include <stdio.h>  // Required for: FILE

// Opens path for reading (binary). Null when it cannot be opened or is not a
// regular file; with noLinks a symbolic link at path is refused too. *size,
// when given, gets the file's size at opening (0 on failure): readers bound
// their reads by it.
FILE* OpenRegularFile(const char* path, long long* size = nullptr, bool noLinks = false);

// The stream of a descriptor opened for reading (non-blocking, so that opening a
// pipe did not wait): null, with the descriptor closed, unless it is a regular
// file; blocking reads again otherwise. *size as for OpenRegularFile.
FILE* RegularFileStream(int fd, long long* size = nullptr);

// Bytes from f's position to its end when f is a regular file; -1 for any
// other stream (a pipe, a memory stream) or when the position is unknown.
long long RegularFileBytesLeft(FILE* f);
