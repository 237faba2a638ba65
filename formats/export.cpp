// Model export, before any model writer exists.
#include "formats/export.h"

#include "foundation/hostwindows.h"  // Required for: POK_INFO

int doExportFile(const char*) {
  POK_INFO("Export is not available in this build.");
  return 0;
}
