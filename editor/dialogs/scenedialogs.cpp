// The scene load, save and new-scene dialogs.
#include "editor/dialogs/registry.h"

void RegisterSceneDialogs() {}
