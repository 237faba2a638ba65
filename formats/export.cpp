// Model export, before any model writer exists.
#include "formats/export.h"

#include "foundation/hostwindows.h"  // Required for: POK_INFO

int EXPORT_TEXTURES_NAMES = 0;
int EXPORT_DO_NOT_MACHIN = 0;

int doExportFile(const char*) {
  POK_INFO("Export is not available in this build.");
  return 0;
}
