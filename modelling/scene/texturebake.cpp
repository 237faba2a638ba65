// The chart bakers over the scene's texture table: the slot is found first, the
// baking prepared from the slots' pixels, the atlas uploaded, then the target
// remapped.
#include "modelling/scene/texturebake.h"

#include <stdlib.h>  // Required for: free()

#include <algorithm>  // Required for: std::min
#include <vector>     // Required for: the slot views

#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "image/imagedata.h"         // Required for: IMAGE_DATAS
#include "mesh/object/object3d.h"
#include "modelling/scene/normalmaps.h"     // Required for: CalculateBumpMapColorRef
#include "modelling/scene/slotsampling.h"   // Required for: SceneTexturePixels()
#include "modelling/transfer/bakefixed.h"
#include "modelling/transfer/bakeref.h"
#include "render/api.h"          // Required for: getNumCores()
#include "render/textureslot.h"  // Required for: LoadTextureIM()
#include "scene/qel.h"

int COLREF_NB = -1;

namespace texturebake_detail {

const char kNoFreeSlot[] = "Can not insert a new texture.";

bool Usable(const CObject3D* o) { return o && o->nFaces > 0 && o->Faces && AllFaceCornersValid(*o); }

int FreeSlot() {
  const int slot = SceneSlotsBound(&Scene) ? Scene.GetIndexTextureNotUsed() : -1;
  if (slot < 0) POK_INFO(kNoFreeSlot);
  return slot;
}

// The atlas into the slot (and its heights into the slot's bump map, which then
// owns them); false when the upload failed.
bool Store(int slot, BakedAtlas& a) {
  IMAGE_DATAS image = {a.Pixels, a.Width, a.Height, 0, 1, 0};
  if (!LoadTextureIM(slot, &image, 100, 0, 0, 0, 0)) return false;
  if (a.Heights) {
    TextureSlot& b = Scene.BumpMaps[slot];
    free(b.Pixels);
    free(b.Packed);
    b.Packed = nullptr;
    b.PackedSize = 0;
    b.Present = 1;
    b.Width = a.Width, b.Height = a.Height;
    b.Pixels = a.Heights;
    a.Heights = nullptr;
    Scene.CreateBumpMap(slot, (char*)b.Pixels, b.Width, b.Height);
  }
  return true;
}

}  // namespace texturebake_detail

using namespace texturebake_detail;

bool GenerateTextureFromVerticesColorRef(CObject3D* target, CObject3D* reference, int workers) {
  if (!Usable(target) || !reference || !AllFaceCornersValid(*reference)) return false;
  const int slot = FreeSlot();
  if (slot < 0) return false;
  std::vector<TexturePixels> slots(SCENE_SLOTS);
  SceneTexturePixels(&Scene, slots.data(), SCENE_SLOTS);
  BakedAtlas a;
  if (BakeFromReference(target, reference, slots.data(), SCENE_SLOTS, CalculateBumpMapColorRef != 0, workers, &a) !=
      BAKE_OK)
    return false;
  if (!Store(slot, a)) return false;
  ApplyBakedAtlas(target, a, slot, false);
  return true;
}

bool GenerateTextureFromVerticesColorRef(CObject3D* target, CObject3D* reference) {
  if (COLREF_NB < 0) COLREF_NB = std::min(getNumCores(), 32) * 6;
  return GenerateTextureFromVerticesColorRef(target, reference, COLREF_NB / 6);
}

int GenerateTextureFromVerticesColorRefTotal(CObject3D* target, CObject3D* reference, int resolution, bool bones) {
  if (!Usable(target) || !reference || !AllFaceCornersValid(*reference) || resolution < 1) return -1;
  const int slot = FreeSlot();
  if (slot < 0) return -1;
  std::vector<TexturePixels> slots(SCENE_SLOTS);
  SceneTexturePixels(&Scene, slots.data(), SCENE_SLOTS);
  BakedAtlas a;
  if (BakeFixedResolution(target, reference, slots.data(), SCENE_SLOTS, resolution, bones, &a) != BAKE_OK) return -1;
  if (!Store(slot, a)) return -1;
  ApplyBakedAtlas(target, a, slot, true);
  return slot;
}

int GenerateTextureFromVerticesColorRefMapCoo(CObject3D* target, CObject3D* reference) {
  std::vector<TexturePixels> slots(SCENE_SLOTS);
  SceneTexturePixels(&Scene, slots.data(), SCENE_SLOTS);
  return TransferMappingFromReference(target, reference, slots.data(), SCENE_SLOTS) ? 1 : 0;
}
