// The key-frame animation ray-traced frame by frame into a "PACK" video (or
// numbered image files).
#pragma once

#include <stdio.h>  // Required for: FILE

// Separate 0: one "PACK" file at path; otherwise one image per frame under path.
void ANIM_ExportVIDEO(const char* path, int width, int height, int separate);
