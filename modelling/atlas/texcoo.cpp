// The atlas placement table, the mapping rewrites through it and the pastes of
// a texture's texels into an atlas, straight or transposed.
#include "modelling/atlas/texcoo.h"

#include <string.h>  // Required for: memcpy

#include "mesh/object/object3d.h"

TexCooRecord texcoo[TEXCOO_COUNT];

namespace texcoo_impl {

inline CVector2 TcPlace(const TexCooRecord& r, CVector2 m, bool wrap) {
  if (wrap) m = modUN(m);
  CVector2 o;
  if (r.turned)
    o.Init(m.v * r.w + r.x, m.u * r.h + r.y);
  else
    o.Init(m.u * r.w + r.x, m.v * r.h + r.y);
  return o;
}

bool TcRemapVertices(CObject3D* obj, int slot, bool wrap) {
  if (!obj || !AllFaceCornersValid(*obj)) return false;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
  for (int f = 0; f < obj->nFaces; ++f) {
    CFace& face = obj->Faces[f];
    if (face.nT < 0) continue;
    const TexCooRecord& r = texcoo[face.nT];
    const int corners[3] = {face.v0, face.v1, face.v2};
    for (int c : corners) {
      CVertex& v = obj->Vertices[c];
      if (v.tag != 0) continue;
      v.Map = TcPlace(r, v.Map, wrap);
      v.tag = 1;
    }
    face.nT = (short)slot;
  }
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
  obj->Modified = 1;
  return true;
}

// Whether the w x h rectangle at (x, y) lies inside a width x height image.
inline bool TcInside(int x, int y, int w, int h, int width, int height) {
  return x >= 0 && y >= 0 && w >= 0 && h >= 0 && (long long)x + w <= width && (long long)y + h <= height;
}

}  // namespace texcoo_impl

using namespace texcoo_impl;

bool PTTS_remap(CObject3D* obj, int slot) { return TcRemapVertices(obj, slot, true); }

bool PTTS_remapNoMod(CObject3D* obj, int slot) { return TcRemapVertices(obj, slot, false); }

bool PTTS_remapMps(CObject3D* obj, int slot) {
  if (!obj || !AllFaceCornersValid(*obj)) return false;
  for (int f = 0; f < obj->nFaces; ++f) {
    CFace& face = obj->Faces[f];
    if (face.nT < 0) continue;
    const TexCooRecord& r = texcoo[face.nT];
    face.mp0 = TcPlace(r, face.mp0, true);
    face.mp1 = TcPlace(r, face.mp1, true);
    face.mp2 = TcPlace(r, face.mp2, true);
    face.nT = (short)slot;
  }
  obj->Modified = 1;
  return true;
}

bool PTTS_PasteTexture(const unsigned char* pixels, int width, int height, unsigned char* atlas, int atlasWidth,
                       int atlasHeight, int x, int y, int w, int h) {
  if (!pixels || !atlas || !TcInside(x, y, w, h, atlasWidth, atlasHeight) || w > width || h > height) return false;
  for (int i = 0; i < h; ++i)
    memcpy(atlas + ((size_t)(y + i) * atlasWidth + x) * 4, pixels + (size_t)i * width * 4, (size_t)w * 4);
  return true;
}

bool PTTS_PasteTexture90(const unsigned char* pixels, int width, int height, unsigned char* atlas, int atlasWidth,
                         int atlasHeight, int x, int y, int w, int h) {
  if (!pixels || !atlas || !TcInside(x, y, w, h, atlasWidth, atlasHeight) || w > height || h > width) return false;
  for (int i = 0; i < h; ++i) {
    unsigned char* row = atlas + ((size_t)(y + i) * atlasWidth + x) * 4;
    // Atlas row i is source column i, read down the source's rows.
    for (int j = 0; j < w; ++j) memcpy(row + (size_t)j * 4, pixels + ((size_t)j * width + i) * 4, 4);
  }
  return true;
}
