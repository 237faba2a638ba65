// Slot views for the face samplers and texel writers.
#include "modelling/scene/slotsampling.h"

#include "mesh/object/object3d.h"
#include "render/textureslot.h"
#include "scene/qel.h"

TexturePixels SlotPixels(QEL* scene, int s) {
  TexturePixels t{nullptr, 0, 0};
  if (!scene || s < 0 || s >= SCENE_SLOTS) return t;
  const TextureSlot& slot = scene->Textures[s];
  if (!slot.Present || !slot.Pixels || slot.Width < 1 || slot.Height < 1) return t;
  t.Pixels = slot.Pixels;
  t.Width = slot.Width;
  t.Height = slot.Height;
  return t;
}

int SceneTexturePixels(QEL* scene, TexturePixels* out, int nbOut) {
  if (!out || nbOut < 0) return 0;
  for (int s = 0; s < nbOut; ++s) out[s] = SlotPixels(scene, s);
  return nbOut;
}

namespace slotsampling_detail {

TexturePixels FaceSlot(CObject3D* obj, int face) {
  if (!obj || !obj->Faces || face < 0 || face >= obj->nFaces) return TexturePixels{nullptr, 0, 0};
  return SlotPixels(&Scene, obj->Faces[face].nT);
}

}  // namespace slotsampling_detail

int FaceColorie(CObject3D* obj, int face, CVector p) {
  return FaceColorie(obj, face, p, slotsampling_detail::FaceSlot(obj, face));
}

void FaceColorieStok(CObject3D* obj, int face, CVector p, int& r, int& g, int& b) {
  FaceColorieStok(obj, face, p, slotsampling_detail::FaceSlot(obj, face), r, g, b);
}

void SetTex(int s, CRGBA& colour, CVector2& mapping) {
  TexturePixels t = SlotPixels(&Scene, s);
  SetTex(t, colour, mapping);
}

void SetTex(int s, CRGBA& colour, UCVector2& mapping) {
  TexturePixels t = SlotPixels(&Scene, s);
  SetTex(t, colour, mapping);
}
