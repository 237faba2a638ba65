// Model export.
#include "editor/modelio/export.h"

BASIC3D Export;

void doExportFile(const char*) {}
void ProcessRendering(const char*) {}
