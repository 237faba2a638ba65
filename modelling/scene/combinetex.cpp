// Cylindrical re-texturing over the scene's slots: the pattern and the free
// slot are checked first, the canvas painted at the new mapping, then stored;
// a failed upload puts the object's mappings back.
#include "modelling/scene/combinetex.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include <vector>  // Required for: the saved mappings

#include "formats/colours.h"         // Required for: ColorMapping2(), TriMapColor()
#include "foundation/hostwindows.h"  // Required for: POK_INFO()
#include "image/imagedata.h"         // Required for: IMAGE_DATAS
#include "mesh/object/object3d.h"
#include "render/textureslot.h"  // Required for: LoadTextureIM()
#include "scene/qel.h"

namespace combinetex_detail {

const char kCtNoFreeSlot[] = "Can not insert a new texture.";

bool CtObjectUsable(const CObject3D* o) {
  return o && o->nFaces > 0 && o->Faces && o->nVertices > 0 && o->Vertices && AllFaceCornersValid(*o);
}

// The pattern slot's pixels, or null when it holds no image in memory.
const TextureSlot* CtPattern(int slot) {
  if (slot < 0 || slot >= SCENE_SLOTS) return nullptr;
  const TextureSlot& t = Scene.Textures[slot];
  if (!t.Present || !t.Pixels || t.Width < 1 || t.Height < 1) return nullptr;
  return &t;
}

}  // namespace combinetex_detail

using namespace combinetex_detail;

int RemodelizeCombineTex(CObject3D* obj, int pattern, int mode) {
  if (!CtObjectUsable(obj)) return -1;
  const TextureSlot* p = CtPattern(pattern);
  if (!p) return -1;
  const int slot = SceneSlotsBound(&Scene) ? Scene.GetIndexTextureNotUsed() : -1;
  if (slot < 0) {
    POK_INFO(kCtNoFreeSlot);
    return -1;
  }
  const int w = p->Width, h = p->Height;
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  unsigned char* canvas = static_cast<unsigned char*>(malloc(bytes));
  if (!canvas) return -1;
  memcpy(canvas, p->Pixels, bytes);

  const int n = obj->nVertices;
  std::vector<CVector2> maps(n), maps2(n);
  for (int i = 0; i < n; ++i) {
    CVertex& v = obj->Vertices[i];
    maps[i] = v.Map;
    maps2[i] = v.Map2;
    v.Map2 = v.Map;
  }
  obj->CylindricalMappingOrtho();

  const int old = obj->Faces[0].nT;
  const char* src = reinterpret_cast<const char*>(p->Pixels);
  for (int f = 0; f < obj->nFaces; ++f) {
    const CFace& face = obj->Faces[f];
    const CVertex& a = obj->Vertices[face.v0];
    const CVertex& b = obj->Vertices[face.v1];
    const CVertex& c = obj->Vertices[face.v2];
    TriMapColor(reinterpret_cast<char*>(canvas), src, w, h, a.Map, b.Map, c.Map, ColorMapping2(old, a.Map2),
                ColorMapping2(old, b.Map2), ColorMapping2(old, c.Map2), mode);
  }

  IMAGE_DATAS image = {canvas, w, h, 0, 1, 0};
  const int stored = LoadTextureIM(slot, &image, 100, 0, 0, 0, 0);
  free(canvas);
  if (!stored) {
    for (int i = 0; i < n; ++i) obj->Vertices[i].Map = maps[i], obj->Vertices[i].Map2 = maps2[i];
    return -1;
  }
  for (int f = 0; f < obj->nFaces; ++f) obj->Faces[f].nT = static_cast<short>(slot);
  obj->Modified = 1;
  return slot;
}
