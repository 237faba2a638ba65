// The editor's data folders and paths, absolute. ExecutablePath, parentdir and
// current_path are in foundation/globals.h.
#pragma once

#include "foundation/globals.h"  // Required for: VELMORA_PATH_SIZE

extern char QEL_FILENAME[VELMORA_PATH_SIZE];           // scene file being edited; empty for a new scene
extern char OBJECTS_DIRECTORY[VELMORA_PATH_SIZE];      // models folder (settings)
extern char TEXTURES_DIRECTORY[VELMORA_PATH_SIZE];     // textures folder (settings)
extern char current_path_textures[VELMORA_PATH_SIZE];  // start folder of the texture file browsers
extern char RepertoireCAPTURES[VELMORA_PATH_SIZE];     // "%s/captures" in ExecutablePath
