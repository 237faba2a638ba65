// The slot forms of the 2x upscalers and their batch over every slot.
#include "modelling/scene/upscale.h"

#include <stdlib.h>  // Required for: free()

#include "modelling/hooks.h"            // Required for: ModellingWait(), ModellingProgressInit() ...
#include "modelling/texture/fsr.h"      // Required for: FSRUpscaleRGBA2x(), FSRUpscaleBUMP2x()
#include "modelling/texture/upscale.h"  // Required for: UpscaleTextureX2(), UpscaleBumpX2()
#include "render/textureslot.h"         // Required for: TextureSlot, WaitTextureCompression()
#include "scene/qel.h"                  // Required for: Scene

UpscalePlainFunction UpscalePlainHook = nullptr;

namespace slotupscale_impl {

bool Plain() { return UpscalePlainHook && UpscalePlainHook(); }

// The slot's record when it holds an image no larger than limit on either side.
TextureSlot* Upscalable(TextureSlot* table, int slot, int limit) {
  if (slot < 0 || slot >= SCENE_SLOTS) return nullptr;
  TextureSlot& t = table[slot];
  if (t.Present != 1 || !t.Pixels || t.Width < 1 || t.Height < 1) return nullptr;
  if (t.Width > limit || t.Height > limit) return nullptr;
  return &t;
}

void Replace(TextureSlot& t, int slot, unsigned char* pixels) {
  WaitTextureCompression(slot);
  free(t.Pixels);
  t.Pixels = pixels;
  t.Width *= 2;
  t.Height *= 2;
}

}  // namespace slotupscale_impl

bool UpscaleResolutionSingleTexture(int slot, int limit) {
  using namespace slotupscale_impl;
  TextureSlot* t = Upscalable(Scene.Textures, slot, limit);
  if (!t) return false;
  unsigned char* out =
      Plain() ? UpscaleTextureX2(t->Pixels, t->Width, t->Height) : FSRUpscaleRGBA2x(t->Pixels, t->Width, t->Height);
  if (!out) return false;
  Replace(*t, slot, out);
  return true;
}

bool UpscaleResolutionSingleTexture(int slot) { return UpscaleResolutionSingleTexture(slot, 512); }

bool UpscaleResolutionSingleBump(int slot, int limit) {
  using namespace slotupscale_impl;
  TextureSlot* t = Upscalable(Scene.BumpMaps, slot, limit);
  if (!t) return false;
  unsigned char* out =
      Plain() ? UpscaleBumpX2(t->Pixels, t->Width, t->Height) : FSRUpscaleBUMP2x(t->Pixels, t->Width, t->Height);
  if (!out) return false;
  Replace(*t, slot, out);
  free(t->NormalMap);
  t->NormalMap = nullptr;
  return true;
}

bool UpscaleResolutionSingleBump(int slot) { return UpscaleResolutionSingleBump(slot, 512); }

int UpscaleResolutionSlots(UpscaleBatch batch, int limit, UpscaleReloadFunction reload) {
  ModellingWait();
  ModellingProgressInit("Upscale...");
  int changed = 0;
  for (int slot = 0; slot < SCENE_SLOTS; ++slot) {
    bool done = false, withBump = false;
    if (batch == UPSCALE_BUMPS) {
      done = withBump = UpscaleResolutionSingleBump(slot, limit);
    } else {
      done = UpscaleResolutionSingleTexture(slot, limit);
      // The bump map follows only a doubled texture.
      if (done && batch == UPSCALE_TEXTURES_AND_BUMPS) {
        UpscaleResolutionSingleBump(slot, limit);
        withBump = true;
      }
    }
    if (done) {
      ++changed;
      if (reload) reload(slot, withBump);
    }
    ModellingProgressSet(slot * 0.002232143f);
  }
  ModellingProgressEnd();
  return changed;
}

bool UpscaleSlotCommand(int slot, UpscaleBatch what, UpscaleReloadFunction reload) {
  if (slot < 0 || slot >= SCENE_SLOTS) return false;
  const bool texture = Scene.Textures[slot].Present == 1, bump = Scene.BumpMaps[slot].Present == 1;
  const bool texturePart = what != UPSCALE_BUMPS, bumpPart = what != UPSCALE_TEXTURES;
  if (!(texturePart && texture) && !(bumpPart && bump)) return false;
  Scene.SaveBackupTexture(slot);
  if (texturePart && texture) UpscaleResolutionSingleTexture(slot, 4096);
  if (bumpPart && bump) UpscaleResolutionSingleBump(slot, 4096);
  if (reload) reload(slot, what != UPSCALE_TEXTURES);
  return true;
}
