// The model import, image loading and export operations, installed into the
// slots the dialogs call them through.
#pragma once

void InstallModelIOHooks();
// The point clouds' re-meshing resolution: 280 while right Shift is held, else
// 70 while left Shift is, else 140.
int EditorPointCloudResolution();
