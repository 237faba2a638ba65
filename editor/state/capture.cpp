// Frame capture state, idle at program load.
#include "editor/state/capture.h"

int SAVE_ANIM_DIRECTX_RENDERING = 0;
char SAVE_ANIM_DIRECTX_RENDERING_str[VELMORA_PATH_SIZE] = "";
float SAVE_ANIM_DIRECTX_RENDERING_LEVELEDIT_TIME_DT = 0;
FILE* FILE_EXPORT_MOVIE = nullptr;
int export_as_sequence = 0;
int TRI_screen_x = 320, TRI_screen_y = 200;
