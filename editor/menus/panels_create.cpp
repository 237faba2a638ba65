// The "Create Objects", "Modes" and "Object Functions" panels: their rows,
// handlers and the per-frame settings of "Modes".
#include "editor/menus/menus.h"
#include "editor/menus/panelmodes.h"
#include "editor/menus/panelrows.h"

PanelTable CreateObjectsPanel() { return {"Create Objects", nullptr, 0}; }
PanelTable ModesPanel() { return {"Modes", nullptr, 0}; }
PanelTable ObjectFunctionsPanel() { return {"Object Functions", nullptr, 0}; }

void command_create(unsigned int) {}
void command_modes(unsigned int) {}
void command_objectfunctions(unsigned int) {}

void ManagePanelPatch() {}
void ManagePanelModes() {}
