// The "Mapper/Painting" and "Metaballs Generation" panels: their rows and
// handlers.
#include "editor/menus/menus.h"
#include "editor/menus/panelmodes.h"
#include "editor/menus/panelrows.h"

#include "editor/state/modes.h"    // Required for: SELECTION_ALPHA_QUADSELECT
#include "editor/toolkit/panel.h"  // Required for: WItem

PanelTable MapperPaintingPanel() { return {"Mapper/Painting", nullptr, 0}; }
PanelTable MetaballsGenerationPanel() { return {"Metaballs Generation", nullptr, 0}; }

void command_mapper_painting(unsigned int) {}
void command_metaballs(unsigned int) {}

void ResetAlphaSelect() {
  if (WItem* item = GetPanelItem(GetPanelByName("Mapper/Painting"), 60)) item->value = 0;
  SELECTION_ALPHA_QUADSELECT = -1;
}
