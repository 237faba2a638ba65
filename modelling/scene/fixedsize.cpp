// Texture and bump-map slots brought to one fixed size.
#include "modelling/scene/fixedsize.h"

#include <stdlib.h>  // Required for: free()

#include <vector>

#include "image/imagedata.h"           // Required for: IMAGE_DATAS
#include "mesh/object/object3d.h"
#include "modelling/texture/resize.h"  // Required for: BoxShrinkPixels()
#include "render/textureslot.h"        // Required for: LoadTextureIM(), WaitTextureCompression()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace fixedsize_impl {

bool Exceeds(const TextureSlot& t, int w, int h) {
  return t.Present == 1 && t.Pixels && t.Width > 0 && t.Height > 0 && (t.Width > w || t.Height > h);
}

void DropPacked(TextureSlot& t) {
  free(t.Packed);
  free(t.PackedJ2K);
  t.Packed = t.PackedJ2K = nullptr;
  t.PackedSize = t.PackedJ2KSize = 0;
}

// A failed resample or rebuild leaves the slot as it was.
void ResizeTexture(int slot, int w, int h) {
  TextureSlot& t = Scene.Textures[slot];
  if (!Exceeds(t, w, h)) return;
  WaitTextureCompression(slot);
  unsigned char* pixels = BoxShrinkPixels(t.Pixels, t.Width, t.Height, 4, w, h);
  if (!pixels) return;
  const IMAGE_DATAS image = {pixels, w, h, 0, 1, 0};  // the alpha channel kept as it is
  const int colour = t.GlowColour;
  LoadTextureIM(slot, &image, t.Opacity, t.GlowMode, colour & 15, (colour >> 4) & 15, (colour >> 8) & 15);
  free(pixels);
}

void ResizeBump(int slot, int w, int h) {
  TextureSlot& b = Scene.BumpMaps[slot];
  if (!Exceeds(b, w, h)) return;
  unsigned char* heights = BoxShrinkPixels(b.Pixels, b.Width, b.Height, 1, w, h);
  if (!heights) return;
  free(b.Pixels);
  b.Pixels = heights;
  b.Width = w;
  b.Height = h;
  DropPacked(b);
  free(b.NormalMap);
  b.NormalMap = nullptr;
  Scene.CreateBumpMap(slot, (char*)b.Pixels, b.Width, b.Height);
}

void ResizeSlots(int w, int h, const std::vector<char>* use) {
  if (w < 1 || h < 1) return;
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (!use || (*use)[(size_t)s]) ResizeTexture(s, w, h);
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (!use || (*use)[(size_t)s]) ResizeBump(s, w, h);
}

}  // namespace fixedsize_impl

void ResizeTexturesToFixedSize(int w, int h) { fixedsize_impl::ResizeSlots(w, h, nullptr); }

void ResizeSelectedTexturesToFixedSize(int w, int h) {
  const int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  const int k = Scene.Focus;
  if (k < 0 || k >= count || k >= SCENE_OBJECTS) return;
  const CObject3D* o = TOGGLE_ADDED ? Scene.Added[k] : Scene.World[k];
  if (!o) return;
  std::vector<char> use(SCENE_SLOTS, 0);
  for (int i = 0; o->Faces && i < o->nFaces; ++i) {
    const int nt = o->Faces[i].nT;
    if (nt >= 0 && nt < SCENE_SLOTS) use[(size_t)nt] = 1;
  }
  fixedsize_impl::ResizeSlots(w, h, &use);
}
