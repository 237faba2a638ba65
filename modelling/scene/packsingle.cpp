// Packing an object's textures into a single atlas texture: the used slots
// become packer pieces in slot order, the smaller of a taller and a wider
// packing is kept, the texels are pasted (transposed for turned pieces), the
// atlas takes the first free slot and the mapping is rewritten through texcoo.
#include "modelling/scene/packsingle.h"

#include <stdlib.h>  // Required for: calloc(), free()

#include <vector>

#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "image/imagedata.h"         // Required for: IMAGE_DATAS
#include "mesh/object/object3d.h"
#include "modelling/atlas/texcoo.h"
#include "modelling/atlas/textureatlas.h"
#include "render/textureslot.h"  // Required for: LoadTextureIM()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

int PTTS_tex[PTTS_SLOTS];

namespace packsingle_impl {

const char kNothingToDo[] = "There is nothing to do with your selection.";
const char kNoFreeSlot[] = "Can not insert a new texture.";

// Whether slot s holds a picture to copy.
bool PsHasPixels(const TextureSlot& t) { return t.Present && t.Pixels && t.Width > 0 && t.Height > 0; }

// The chosen objects of the editor scene.
std::vector<CObject3D*> PsObjects() {
  std::vector<CObject3D*> objects;
  CObject3D** table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  int n = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  if (n > SCENE_OBJECTS) n = SCENE_OBJECTS;
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < n; ++i)
      if (WorldObjectSelected[i] && table[i]) objects.push_back(table[i]);
  } else if (Scene.Focus >= 0 && Scene.Focus < n && table[Scene.Focus]) {
    objects.push_back(table[Scene.Focus]);
  }
  return objects;
}

// One packing of the flagged slots; null when the packer cannot be made.
MyTexturePacker* PsPack(const std::vector<int>& slots, int mode, int& w, int& h) {
  MyTexturePacker* p = static_cast<MyTexturePacker*>(createTexturePacker());
  w = h = 0;
  if (!p) return nullptr;
  if (!p->setTextureCount((int)slots.size())) {
    releaseTexturePacker(p);
    return nullptr;
  }
  for (int s : slots) {
    const TextureSlot& t = Scene.Textures[s];
    if (PsHasPixels(t))
      p->addTexture(t.Width, t.Height);
    else
      p->addTexture(0, 0);
  }
  p->packTextures(w, h, true, false, mode);
  return p;
}

}  // namespace packsingle_impl

using namespace packsingle_impl;

void PTTS_tagtex(CObject3D* obj) {
  if (!obj || obj->nFaces <= 0 || !obj->Faces) return;
  for (int i = 0; i < obj->nFaces; ++i) {
    const int t = obj->Faces[i].nT;
    if (t >= 0 && t < PTTS_SLOTS) PTTS_tex[t] = 1;
  }
}

int PackTexturesToSingle() {
  for (int& f : PTTS_tex) f = 0;
  const std::vector<CObject3D*> objects = PsObjects();
  if (objects.empty()) {
    POK_INFO(kNothingToDo);
    return -1;
  }
  for (CObject3D* o : objects)
    if (!AllFaceCornersValid(*o)) return -1;
  for (CObject3D* o : objects) PTTS_tagtex(o);

  std::vector<int> slots;
  bool pictures = false;
  for (int s = 0; s < PTTS_SLOTS; ++s)
    if (PTTS_tex[s]) slots.push_back(s), pictures |= PsHasPixels(Scene.Textures[s]);
  if (!pictures) {
    POK_INFO(kNothingToDo);
    return -1;
  }
  const int target = Scene.GetIndexTextureNotUsed();
  if (target < 0) {
    POK_INFO(kNoFreeSlot);
    return -1;
  }

  int w0, h0, w1, h1;
  MyTexturePacker* a = PsPack(slots, 0, w0, h0);
  MyTexturePacker* b = PsPack(slots, 1, w1, h1);
  MyTexturePacker* kept = a;
  int W = w0, H = h0;
  if (!a || (b && (long long)w1 * h1 < (long long)w0 * h0)) kept = b, W = w1, H = h1;
  releaseTexturePacker(kept == a ? b : a);
  unsigned char* atlas = kept && W > 0 && H > 0 ? static_cast<unsigned char*>(calloc((size_t)W * H, 4)) : nullptr;
  if (!atlas) {
    releaseTexturePacker(kept);
    return -1;
  }

  // The placements are kept aside until the atlas is stored, so that a
  // refusal leaves texcoo as it was.
  std::vector<TexCooRecord> placed(slots.size());
  for (size_t k = 0; k < slots.size(); ++k) {
    int x, y, w, h;
    const bool turned = kept->getTextureLocation((int)k, x, y, w, h);
    const TextureSlot& t = Scene.Textures[slots[k]];
    if (w > 0 && h > 0) {
      if (turned)
        PTTS_PasteTexture90(t.Pixels, t.Width, t.Height, atlas, W, H, x, y, w, h);
      else
        PTTS_PasteTexture(t.Pixels, t.Width, t.Height, atlas, W, H, x, y, w, h);
    }
    placed[k] = {(float)x / W, (float)y / H, (float)w / W, (float)h / H, (unsigned char)(turned ? 1 : 0)};
  }
  releaseTexturePacker(kept);

  IMAGE_DATAS image = {atlas, W, H, 0, 1, 0};
  const int stored = LoadTextureIM(target, &image, 100, 0, 0, 0, 0);
  free(atlas);
  if (!stored) return -1;
  for (size_t k = 0; k < slots.size(); ++k) texcoo[slots[k]] = placed[k];
  for (CObject3D* o : objects) PTTS_remap(o, target);
  return target;
}
