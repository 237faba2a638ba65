// Pictures that interface built-ins read by name: a file stored in the scene
// first, then a regular file under the scene's folder, then under the user data
// folder, by the script files' rule; folders named the same way.
#pragma once

#include <stddef.h>  // Required for: size_t

struct IMAGE_DATAS;

// Four bytes a pixel in out (malloc'd, the caller frees); false, with one log
// line naming the built-in when the name is refused, when nothing decodes.
// PNG pictures are read without the reader's placeholder.
bool MediaReadPicture(const char* builtin, const char* name, IMAGE_DATAS* out);

// The folder name names under the scene's folder, else under the user data
// folder: relative, no "..", each part a folder and none a symbolic link. True
// with the path in out; false (one log line) otherwise.
bool MediaFolderPath(const char* builtin, const char* name, char* out, size_t size);
