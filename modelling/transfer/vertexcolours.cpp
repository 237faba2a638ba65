// Vertex colours to texture blocks: the square grid and the packed atlas.
#include "modelling/transfer/vertexcolours.h"

#include <math.h>    // Required for: sqrt(), trunc(), fmod()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memset()

#include "image/imagedata.h"  // Required for: IMAGE_DATAS, ImageBytes()
#include "mesh/object/object3d.h"
#include "modelling/atlas/textureatlas.h"

namespace vcolour_detail {

// (int)(v) keeping the low 8 bits, with values no int holds (and NaN) taken
// modulo 256 of their truncation (NaN: 0) instead of overflowing.
unsigned char VcLowByte(float v) {
  const double t = trunc((double)v);
  if (!(t == t) || t > 1e300 || t < -1e300) return 0;
  double m = fmod(t, 256.0);
  if (m < 0) m += 256.0;
  return (unsigned char)(int)m;
}

// The four texels of a face's block: corners 0, 1, 2, then the mean.
struct VcBlock {
  unsigned char c[4][4];
};

void VcBlockOf(const CObject3D* o, const CFace& f, VcBlock* b) {
  const CRGBA& a = o->Vertices[f.v0].Diffuse;
  const CRGBA& p = o->Vertices[f.v1].Diffuse;
  const CRGBA& q = o->Vertices[f.v2].Diffuse;
  const CRGBA* corners[3] = {&a, &p, &q};
  for (int k = 0; k < 3; ++k) {
    b->c[k][0] = VcLowByte(corners[k]->r * 255.0f);
    b->c[k][1] = VcLowByte(corners[k]->g * 255.0f);
    b->c[k][2] = VcLowByte(corners[k]->b * 255.0f);
    b->c[k][3] = 255;
  }
  b->c[3][0] = VcLowByte((a.r + p.r + q.r) * 85.0f);
  b->c[3][1] = VcLowByte((a.g + p.g + q.g) * 85.0f);
  b->c[3][2] = VcLowByte((a.b + p.b + q.b) * 85.0f);
  b->c[3][3] = 255;
}

inline void VcPut(unsigned char* pixels, int width, int x, int y, const unsigned char* c) {
  unsigned char* p = pixels + ((size_t)y * width + x) * 4;
  p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = c[3];
}

bool VcUsable(const CObject3D* o) { return o && o->nFaces > 0 && o->Faces && AllFaceCornersValid(*o); }

}  // namespace vcolour_detail

using namespace vcolour_detail;

int VerticesColorGridK(int n) {
  if (n <= 0) return 0;
  int k = (int)(sqrt((double)n) * 0.0625 + 0.9375);
  // The rounding rule leaves fewer blocks than faces just above a square of 16 m.
  while ((long long)(16 * k) * (16 * k) < n) ++k;
  return k;
}

namespace vcolour_detail {

// The side of the grid for the object, 0 when it gives none.
int VcGridSide(const CObject3D* obj) {
  if (!VcUsable(obj)) return 0;
  const int k = VerticesColorGridK(obj->nFaces);
  return k > VCOLOR_GRID_MAX_SIDE / 32 ? 0 : 32 * k;
}

}  // namespace vcolour_detail

unsigned char* VerticesColorGridImage(const CObject3D* obj, int* side) {
  const int s = VcGridSide(obj);
  const size_t bytes = s ? ImageBytes(s, s, 4) : 0;
  unsigned char* pixels = bytes ? static_cast<unsigned char*>(malloc(bytes)) : nullptr;
  if (!pixels) return nullptr;
  memset(pixels, 255, bytes);
  // The pairs point at texel centres, so the texel rule of the mapping lands
  // on the block's own texels: they are written directly.
  const int row = s / 2;
  for (int i = 0; i < obj->nFaces; ++i) {
    VcBlock b;
    VcBlockOf(obj, obj->Faces[i], &b);
    const int x = 2 * (i % row), y = 2 * (i / row);
    VcPut(pixels, s, x, y, b.c[0]);
    VcPut(pixels, s, x + 1, y, b.c[1]);
    VcPut(pixels, s, x + 1, y + 1, b.c[2]);
    VcPut(pixels, s, x, y + 1, b.c[3]);
  }
  if (side) *side = s;
  return pixels;
}

bool VerticesColorGridMapping(CObject3D* obj, int slot) {
  const int s = VcGridSide(obj);
  if (!s) return false;
  const int row = s / 2;
  const float fs = (float)s;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    const int x = 2 * (i % row), y = 2 * (i / row);
    f.mp0.Init((x + 0.5f) / fs, (y + 0.5f) / fs);
    f.mp1.Init((x + 1.5f) / fs, (y + 0.5f) / fs);
    f.mp2.Init((x + 1.5f) / fs, (y + 1.5f) / fs);
    f.nT = (short)slot;
  }
  obj->SetMappingVerticesFromFaces();
  return true;
}

bool GenerateTextureFromVerticesColorImageDatas(CObject3D* obj, IMAGE_DATAS* out) {
  if (!out || !VcUsable(obj) || obj->nFaces > PACKER_MAX_PIECES) return false;
  const int n = obj->nFaces;
  TexturePacker* packer = createTexturePacker();
  if (!packer) return false;
  int W = 0, H = 0;
  bool ok = packer->setTextureCount(n);
  for (int i = 0; ok && i < n; ++i) ok = packer->addTexture(2, 2);
  if (ok) packer->packTextures(W, H, true, false, 0);
  const size_t bytes = ok ? ImageBytes(W, H, 4) : 0;
  unsigned char* atlas = bytes ? static_cast<unsigned char*>(malloc(bytes)) : nullptr;
  if (!atlas) {
    releaseTexturePacker(packer);
    return false;
  }
  for (size_t p = 0; p < bytes; p += 4) atlas[p] = 0, atlas[p + 1] = 0, atlas[p + 2] = 0, atlas[p + 3] = 255;

  const float fw = (float)W, fh = (float)H;
  for (int i = 0; i < n; ++i) {
    CFace& f = obj->Faces[i];
    int x, y, w, h;
    packer->getTextureLocation(i, x, y, w, h);
    VcBlock b;
    VcBlockOf(obj, f, &b);
    // Tile texel (c, r): corner 0, corner 1 / corner 2, mean.
    const unsigned char* tile[2][2] = {{b.c[0], b.c[1]}, {b.c[2], b.c[3]}};
    for (int r = 0; r < 2 && r < h; ++r)
      for (int c = 0; c < 2 && c < w; ++c)
        if (x + c >= 0 && x + c < W && y + r >= 0 && y + r < H) VcPut(atlas, W, x + c, y + r, tile[r][c]);
    f.mp0.Init((x + 0.5f) / fw, (y + 0.5f) / fh);
    f.mp1.Init((x + 1.5f) / fw, (y + 0.5f) / fh);
    f.mp2.Init((x + 0.5f) / fw, (y + 1.5f) / fh);
    f.nT = 0;
  }
  releaseTexturePacker(packer);
  out->data = atlas;
  out->width = W;
  out->height = H;
  out->alpha = 1;
  out->grayscale = 0;
  obj->SetMappingVerticesFromFaces();
  return true;
}
