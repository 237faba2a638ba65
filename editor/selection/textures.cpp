// The per-slot refresh marks the next frame uploads from.
#include "editor/selection/textures.h"

#include "editor/state/extra_viewport.h"  // Required for: TAG_BUMP_TEXTURE
#include "scene/qel.h"

void AddNT(int slot) {
  if (slot < 0 || slot >= SCENE_SLOTS) return;
  if (TAG_BUMP_TEXTURE == 1)
    Scene.TextureUpdates[slot].BumpChanged = 1;
  else
    Scene.TextureUpdates[slot].TextureChanged = 1;
}
