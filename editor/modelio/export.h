// Model export: the scene or its selected object written in the chosen export
// format (export_file_format).
#pragma once

#include "formats/basic3d.h"

// The interchange model rebuilt from the scene for each model export.
extern BASIC3D Export;

void doExportFile(const char* path);
// The ray-traced image of the current format, to path.
void ProcessRendering(const char* path);
