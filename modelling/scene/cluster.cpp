// Vertex clustering over the scene's texture slots, and texel reads and writes
// of a slot under a mapping.
#include "modelling/scene/cluster.h"

#include <stdlib.h>  // Required for: free()

#include <vector>  // Required for: std::vector

#include "mesh/object/object3d.h"
#include "modelling/decimate/cluster.h"
#include "scene/qel.h"  // Required for: Scene

namespace {

TextureSlot* SlotPixels(int slot) {
  if (slot < 0 || slot >= SCENE_SLOTS) return nullptr;
  TextureSlot& t = Scene.Textures[slot];
  return t.Present && t.Pixels && t.Width > 0 && t.Height > 0 ? &t : nullptr;
}

}  // namespace

void Delaunay(CObject3D* obj) {
  if (!obj) return;
  const int slot = Scene.GetIndexTextureNotUsed();
  if (slot < 0) return;
  std::vector<ClusterImage> images(SCENE_SLOTS);
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    const TextureSlot* t = SlotPixels(s);
    images[(size_t)s] = t ? ClusterImage{t->Pixels, t->Width, t->Height} : ClusterImage{nullptr, 0, 0};
  }
  ClusterTexture texture;
  if (!Delaunay(obj, images.data(), SCENE_SLOTS, slot, &texture)) return;
  // The slot takes the buffer over.
  if (texture.Pixels) Scene.UploadTexture(slot, (char*)texture.Pixels, texture.Side, texture.Side);
}

void ColorTex(int slot, float u, float v, int* r, int* g, int* b) {
  const TextureSlot* t = SlotPixels(slot);
  const ClusterImage image = t ? ClusterImage{t->Pixels, t->Width, t->Height} : ClusterImage{nullptr, 0, 0};
  ClusterSample(image, u, v, r, g, b);
}

void SetTex(int slot, int r, int g, int b, CVertex* vertex) {
  TextureSlot* t = SlotPixels(slot);
  if (!t || !vertex) return;
  unsigned char* p = t->Pixels + ClusterTexelOffset(t->Width, t->Height, vertex->Map.x, vertex->Map.y);
  p[0] = (unsigned char)r, p[1] = (unsigned char)g, p[2] = (unsigned char)b, p[3] = 255;
}
