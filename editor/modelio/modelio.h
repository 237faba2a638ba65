// The model import, image loading and export operations, installed into the
// slots the dialogs call them through.
#pragma once

void InstallModelIOHooks();
