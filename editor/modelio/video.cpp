// Ray-traced animation video.
#include "editor/modelio/video.h"

void ANIM_ExportVIDEO(const char*, int, int, int) {}
