// Frame captures: the movie or picture-sequence capture under way and the size
// of the captured image.
#pragma once

#include <stdio.h>  // Required for: FILE

#include "foundation/globals.h"  // Required for: VELMORA_PATH_SIZE

// -1 requested, 0 idle, 1 started (the first frame is not captured), k + 2 once k frames are written.
extern int SAVE_ANIM_DIRECTX_RENDERING;
extern char SAVE_ANIM_DIRECTX_RENDERING_str[VELMORA_PATH_SIZE];  // target path, '\' turned into '/'
extern float SAVE_ANIM_DIRECTX_RENDERING_LEVELEDIT_TIME_DT;     // fixed frame time while capturing
extern FILE* FILE_EXPORT_MOVIE;   // the open movie file, null when none
extern int export_as_sequence;    // 1: one PNG file per frame instead of a movie
extern int TRI_screen_x, TRI_screen_y;  // captured image size (settings; 320 x 200 at start)
