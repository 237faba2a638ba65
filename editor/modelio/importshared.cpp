// What the scene and bank imports share.
#include "editor/modelio/importshared.h"

#include "editor/menus/menus.h"  // Required for: GetPanelByName(), GetPanelItem()
#include "editor/tabs/animkeys.h"  // Required for: ANIM_SetNbFrames()
#include "editor/toolkit/panel.h"  // Required for: WItem
#include "formats/basic3d.h"
#include "formats/import.h"
#include "scene/anim.h"  // Required for: Anim

namespace {

const char kRenderPanel[] = "Render Parameters / Animations";

void SetItem(WPanel* panel, int id, int value, const int* max) {
  WItem* item = panel ? GetPanelItem(panel, id) : nullptr;
  if (!item) return;
  if (max) item->second = *max;
  item->value = value;
}

}  // namespace

int ImportAnimationLength(BASIC3D* model) {
  int frames = 0;
  for (int i = getIndexSubSelected(-1); i >= 0; i = getIndexSubSelected(i)) {
    const BASIC3D_Mesh* mesh = model->GetMesh(getSubStringAt(i));
    if (mesh && mesh->frames && mesh->frameCount > frames) frames = mesh->frameCount;
  }
  if (frames <= 0) return 0;
  const int last = frames - 1;
  ANIM_SetNbFrames(last);
  WPanel* panel = GetPanelByName(kRenderPanel);
  SetItem(panel, 10, last, nullptr);
  SetItem(panel, 3, Anim.key, &last);
  SetItem(panel, 4, Anim.key, &last);
  SetItem(panel, 8, Anim.speed, nullptr);
  return frames;
}
