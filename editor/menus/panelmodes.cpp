// The side-panel states the numbered commands reset or rewrite.
#include "editor/menus/panelmodes.h"

#include "editor/menus/menus.h"      // Required for: GetPanelByName(), GetPanelItem()
#include "editor/state/modes.h"      // Required for: SELECTION_ALPHA_QUADSELECT
#include "editor/toolkit/panel.h"    // Required for: WItem

void ResetAlphaSelect() {
  if (WItem* item = GetPanelItem(GetPanelByName("Mapper/Painting"), 60)) item->value = 0;
  SELECTION_ALPHA_QUADSELECT = -1;
}

void ManagePanelModes() {}
