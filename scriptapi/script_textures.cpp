// The frame step that brings changed texture and bump slots to the renderer.
#include "scriptapi/script_textures.h"

#include <stdlib.h>

#include "foundation/globals.h"      // Required for: SCENEMODULE
#include "render/api.h"  // Required for: Render
#include "scene/qel.h"
#include "scene/secondaryscene.h"    // Required for: SCENES
#include "scriptapi/script_scenes.h"  // Required for: SelectSecondaryContainers()

namespace {

// The changed slots of q with the renderer's current containers; keepPacked:
// the bump slots' packed copies are left (a module's file keeps them).
void SlotPass(QEL* q, bool keepPacked) {
  if (!q) return;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    TextureUpdate& u = q->TextureUpdates[s];
    if (u.TextureChanged == 1) {
      u.TextureChanged = 0;
      q->UpdateTextureFromRaw(s);
    }
    if (u.BumpChanged == 1) {
      u.BumpChanged = 0;
      TextureSlot& b = q->BumpMaps[s];
      q->CreateBumpMap(s, reinterpret_cast<char*>(b.Pixels), b.Width, b.Height);
      if (keepPacked) continue;
      // The packed copies hold the heights before the change.
      free(b.Packed);
      free(b.PackedJ2K);
      b.Packed = b.PackedJ2K = nullptr;
      b.PackedSize = b.PackedJ2KSize = 0;
    }
  }
}

}  // namespace

void UpdateChangedTextures(QEL* q) { SlotPass(q, false); }

PendingTextureFunction PendingTextureOperationHook = nullptr;
FinishedJobsFunction MediaFinishedJobsHook = nullptr;

void UPDATEMEGAZOB() {
  if (MediaFinishedJobsHook) MediaFinishedJobsHook();
  if (PendingTextureOperationHook) PendingTextureOperationHook();
  SecondaryScene* module = static_cast<SecondaryScene*>(SCENEMODULE);
  // The containers current at the frame (the editor's defaults) come back after
  // the other scenes, with the light-map list the renderer holds.
  CTextureAPIContainer* textures = Render.textureContainer;
  CTextureAPIContainer* lightmaps = Render.lightmapContainer;
  CList<CLightmap>* list = Render.lightmaps;
  bool others = false;
  for (SecondaryScene* s : SCENES) {
    if (!s || !s->scene || s->scene == &Scene || s == module) continue;
    SelectSecondaryContainers(s);
    SlotPass(s->scene, false);
    others = true;
  }
  if (module && module->scene && module->scene != &Scene) {
    SelectSecondaryContainers(module);
    SlotPass(module->scene, true);
    others = true;
  }
  if (others) {
    Render.SetTextureContainer(textures ? textures : DefaultTextureContainer());
    Render.SetLightmapContainer(lightmaps ? lightmaps : DefaultLightmapContainer());
    Render.lightmaps = list;
  }
  SlotPass(&Scene, false);
}
