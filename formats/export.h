// Model export: the scene or the selection written in the chosen model format.
#pragma once

// Exports to path in the chosen export format: 1 when written. No model
// writer exists in this build: the information window says "Export is not
// available in this build." and 0 is returned, nothing written.
int doExportFile(const char* path);
