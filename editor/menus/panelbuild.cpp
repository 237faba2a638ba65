// Filling a built-in panel from its row table.
#include "editor/menus/panelrows.h"

#include "editor/toolkit/fonte.h"  // Required for: font, fontzg
#include "editor/toolkit/panel.h"
#include "render/api.h"  // Required for: Render

void BuildPanel(WPanel* panel, const PanelTable& table) {
  if (!panel) return;
  panel->itemCount = 0;
  panel->nextItemId = 0;
  panel->open = false;
  for (int k = 0; k < 3; k++) panel->pendingIcons[k] = nullptr;
  panel->init(table.title, 1, 0, &Render, &font, &fontzg);
  for (int r = 0; table.rows && r < table.count; r++) {
    const PanelRow& row = table.rows[r];
    for (int k = 0; k < 3; k++) panel->img(k, row.icons[k]);
    const int i = panel->add(row.text, row.kind, row.value, row.first, row.second, row.third, row.condition);
    if (i < 0) break;
    panel->items[i].command = row.id;
  }
}
