// Folder names, the in-memory scene image and the play flag.
#include "foundation/globals.h"

char ExecutablePath[VELMORA_PATH_SIZE] = "";
char TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK[VELMORA_PATH_SIZE] = "";

char* MyFILEBuffer = nullptr;
char* MyFILEBufferStart = nullptr;
int MyFILEBufferSize = 0;

void SetQELTemporaryFile(char* data, int size) {
  MyFILEBuffer = data;
  MyFILEBufferStart = data;
  MyFILEBufferSize = data && size > 0 ? size : 0;
}

int ANIM = 0;
