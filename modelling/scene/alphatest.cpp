// Alpha tests of a scene texture slot under a face's mapping, and the face
// marks that follow from them.
#include "modelling/scene/alphatest.h"

#include "mesh/object/object3d.h"
#include "modelling/texture/alphascan.h"
#include "scene/qel.h"

namespace {

const TextureSlot* AlphaSlot(int texture) {
  if (texture < 0 || texture >= SLOT_COUNT) return nullptr;
  const TextureSlot& t = Scene.Textures[texture];
  if (!t.Present || !t.Pixels || t.Width <= 0 || t.Height <= 0) return nullptr;
  return &t;
}

bool AlphaTaggable(const CObject3D* obj) { return obj && AllFaceCornersValid(*obj); }

template <typename Test>
void ForEachAlphaFace(CObject3D* obj, Test test) {
  CVertex* v = obj->Vertices;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    test(f, v[f.v0].Map, v[f.v1].Map, v[f.v2].Map);
  }
}

}  // namespace

bool AlphaTest(int texture, CVector2& uv0, CVector2& uv1, CVector2& uv2) {
  const TextureSlot* t = AlphaSlot(texture);
  return t && AlphaScanAnyClear(t->Pixels, t->Width, t->Height, uv0, uv1, uv2);
}

bool AlphaFullTest(int texture, CVector2& uv0, CVector2& uv1, CVector2& uv2) {
  const TextureSlot* t = AlphaSlot(texture);
  return !t || AlphaScanNoneOpaque(t->Pixels, t->Width, t->Height, uv0, uv1, uv2);
}

bool AlphaTest(int texture, CVector2& uv0, CVector2& uv1, CVector2& uv2, float threshold) {
  const TextureSlot* t = AlphaSlot(texture);
  if (!t) return false;
  long long texels = 0, clear = 0;
  AlphaScanCount(t->Pixels, t->Width, t->Height, uv0, uv1, uv2, &texels, &clear);
  return (float)texels * threshold < (float)clear;
}

float AlphaTagThreshold(bool shift, bool control) {
  if (shift && control) return 0.3f;
  if (shift) return 0.9f;
  if (control) return 0.6f;
  return 0.0f;
}

bool TagFacesAlpha(CObject3D* obj, float threshold) {
  if (!AlphaTaggable(obj)) return false;
  ForEachAlphaFace(obj, [threshold](CFace& f, CVector2& a, CVector2& b, CVector2& c) {
    f.tag2 = 0;
    if (threshold > 0.0f ? AlphaTest(f.nT, a, b, c, threshold) : AlphaTest(f.nT, a, b, c)) f.tag2 = 1;
  });
  obj->Modified = 1;
  return true;
}

bool TagFacesFullAlpha(CObject3D* obj) {
  if (!AlphaTaggable(obj)) return false;
  ForEachAlphaFace(
      obj, [](CFace& f, CVector2& a, CVector2& b, CVector2& c) { f.tag = AlphaFullTest(f.nT, a, b, c) ? 1 : 0; });
  return true;
}

bool UntagFacesWithoutAlpha(CObject3D* obj) {
  if (!AlphaTaggable(obj)) return false;
  ForEachAlphaFace(obj, [](CFace& f, CVector2& a, CVector2& b, CVector2& c) {
    if (f.tag2 && !AlphaTest(f.nT, a, b, c)) f.tag2 = 0;
  });
  return true;
}
