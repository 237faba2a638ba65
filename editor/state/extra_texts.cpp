// Editor state the panels' live texts read, and their hook slots.
#include "editor/state/extra_texts.h"

CVector Cursor3D = {0, 0, 0};
PanelStatusLineFunction PanelStatusLineHook = nullptr;
PanelPlayTimeFunction PanelPlayTimeHook = nullptr;
PanelSceneProgramFunction PanelSceneProgramHook = nullptr;
AttributesInfosFunction AttributesInfosHook = nullptr;
