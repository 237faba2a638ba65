// Model export: the scene or the selection written in the chosen model format.
#pragma once

// Exports to path in the chosen export format: 1 when written. No model
// writer exists in this build: the information window says "Export is not
// available in this build." and 0 is returned, nothing written.
int doExportFile(const char* path);

// Export options, 0 or 1: the .3d and PCB exports list every used texture slot
// as textures and materials; the PCB export keeps its vertex records as they
// are unless this is 0.
extern int EXPORT_TEXTURES_NAMES;
extern int EXPORT_DO_NOT_MACHIN;
