// The "Informations", "Options Viewer", "Bones Edit", "Bones and Props",
// "Keyboard shortcuts" and "Contextual Informations" panels: their rows, live
// texts and the handler of "Options Viewer".
#include "editor/menus/menus.h"
#include "editor/menus/panelrows.h"

PanelTable InformationsPanel() { return {"Informations", nullptr, 0}; }
PanelTable OptionsViewerPanel() { return {"Options Viewer", nullptr, 0}; }
PanelTable BonesEditPanel() { return {"Bones Edit", nullptr, 0}; }
PanelTable BonesAndPropsPanel() { return {"Bones and Props", nullptr, 0}; }
PanelTable KeyboardShortcutsPanel() { return {"Keyboard shortcuts", nullptr, 0}; }
PanelTable ContextualInformationsPanel() { return {"Contextual Informations", nullptr, 0}; }

void command_panel2(unsigned int) {}

void ManagePanel1() {}
void ManagePanel2() {}
void ManagePanel3() {}
void ManagePanel4() {}
