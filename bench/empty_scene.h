// The scene emptied between benchmark runs: the undo ring and the edit log
// reset, the world and all it held cleaned, no renderer, the world table shown.
#pragma once

#include "editor/core/undo/undo.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

inline void CleanScene() {
  ResetUndoAndEditLog();
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Renderer = nullptr;
  Scene.Clean();
  TOGGLE_ADDED = TOGGLE_SELECTION = 0;
}
