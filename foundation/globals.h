// Folder names, the in-memory scene image and the play flag: plain data that
// the application shell, the scene reader and the animation fill in.
#pragma once

enum { VELMORA_PATH_SIZE = 1024 };

// Folder in which the editor keeps its data (paths are "%s/name").
extern char ExecutablePath[VELMORA_PATH_SIZE];
// Folder of the swap files of sleeping objects, ending in "/"; empty at start.
extern char TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK[VELMORA_PATH_SIZE];

// In-memory image of a scene file: read position (null while scenes are read
// from files), first byte and length.
extern char* MyFILEBuffer;
extern char* MyFILEBufferStart;
extern int MyFILEBufferSize;

// Makes scene and chunk reads take their bytes from memory until the image is closed.
void SetQELTemporaryFile(char* data, int size);

// Non-zero while the animation and the scene script run.
extern int ANIM;
