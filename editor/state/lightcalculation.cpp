// The scene calculation's entry and its abort flag.
#include "editor/state/lightcalculation.h"

#include "editor/state/extra_menus.h"  // Required for: processing_world_illumination
#include "editor/state/messages.h"     // Required for: POK_NOTHING()

int EXITTH = 0;
SceneCalculationFunction SceneCalculationHook = nullptr;

void InitThreadProcessing() {
  if (!SceneCalculationHook) {
    processing_world_illumination = -1;
    POK_NOTHING();
    return;
  }
  EXITTH = 0;
  processing_world_illumination = 1;
  SceneCalculationHook();
  processing_world_illumination = -1;
}
