// Outlines of 2D bodies from the opaque pixels of an image region.
#include <stdlib.h>  // Required for: calloc(), free()

#include "mesh/object/object3d.h"
#include "mesh/volumes/marching2d.h"
#include "physics/physic2d.h"

namespace {

const unsigned char kOpaque = 16;  // alpha above this is part of a sprite

// trunc(f · size) cut to 0 .. size (a value that is no number gives 0).
int Cut(float f, int size) {
  const float v = f * float(size);
  if (!(v > 0)) return 0;
  if (v >= float(size)) return size;
  return int(v);
}

}  // namespace

int Physic2DAddSprite(CPhysicObject2D* body, const unsigned char* pixels, int W, int H, float x1, float y1, float x2,
                      float y2, int def, float scale) {
  if (!body || !pixels || W <= 0 || H <= 0) return 0;
  const int a = Cut(x1, W), c = Cut(y1, H);
  const int w = Cut(x2, W) - a, h = Cut(y2, H) - c;
  if (w <= 0 || h <= 0) return 0;
  if (def < 1) def = 1;
  char* mask = static_cast<char*>(calloc(size_t(w) * size_t(h), 4));
  if (!mask) return 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const unsigned char* p = pixels + (size_t(a + i) + size_t(W) * size_t(c + j)) * 4;
      if (p[3] > kOpaque) mask[(size_t(i) + size_t(w) * size_t(j)) * 4] = char(0xFF);
    }
  CObject3D* o = Marching2DCCC(mask, w, h, w / def + 1);
  free(mask);
  if (!o) return 0;
  o->SetF012();
  int added = 0;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    const int v[3] = {face.v0, face.v1, face.v2};
    const int across[3] = {face.f01, face.f12, face.f20};
    for (int k = 0; k < 3; ++k) {
      if (across[k] >= 0) continue;
      const CVector& p = o->Vertices[v[k]].Stok;
      const CVector& q = o->Vertices[v[(k + 1) % 3]].Stok;
      body->add(q.x * scale, -q.z * scale, p.x * scale, -p.z * scale);
      ++added;
    }
  }
  DeleteObject(o);
  return added;
}
