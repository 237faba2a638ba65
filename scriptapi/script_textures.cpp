// The frame step that brings changed texture and bump slots to the renderer.
#include "scriptapi/script_textures.h"

#include <stdlib.h>

#include "scene/qel.h"

void UpdateChangedTextures(QEL* q) {
  if (!q) return;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    TextureUpdate& u = q->TextureUpdates[s];
    if (u.TextureChanged == 1) q->UpdateTextureFromRaw(s);
    if (u.BumpChanged == 1) {
      TextureSlot& b = q->BumpMaps[s];
      q->CreateBumpMap(s, reinterpret_cast<char*>(b.Pixels), b.Width, b.Height);
      // The packed copies hold the heights before the change.
      free(b.Packed);
      free(b.PackedJ2K);
      b.Packed = b.PackedJ2K = nullptr;
      b.PackedSize = b.PackedJ2KSize = 0;
    }
    u.TextureChanged = u.BumpChanged = 0;
  }
}

PendingTextureFunction PendingTextureOperationHook = nullptr;
FinishedJobsFunction MediaFinishedJobsHook = nullptr;

void UPDATEMEGAZOB() {
  if (MediaFinishedJobsHook) MediaFinishedJobsHook();
  if (PendingTextureOperationHook) PendingTextureOperationHook();
  UpdateChangedTextures(&Scene);
}
