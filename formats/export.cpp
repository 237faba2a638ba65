// Model export options.
#include "formats/export.h"

int EXPORT_TEXTURES_NAMES = 0;
int EXPORT_DO_NOT_MACHIN = 0;
