// The data folders, empty until the start-up and the settings set them.
#include "editor/state/folders.h"

char QEL_FILENAME[VELMORA_PATH_SIZE] = "";
char OBJECTS_DIRECTORY[VELMORA_PATH_SIZE] = "";
char TEXTURES_DIRECTORY[VELMORA_PATH_SIZE] = "";
char current_path_textures[VELMORA_PATH_SIZE] = "";
char RepertoireCAPTURES[VELMORA_PATH_SIZE] = "";
