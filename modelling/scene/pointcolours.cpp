// Texel reads of the scene's slots and the vertex colourings of scans.
#include "modelling/scene/pointcolours.h"

#include <math.h>

#include "modelling/pointcloud/colourclass.h"  // Required for: Colori()
#include "modelling/scene/slotsampling.h"      // Required for: SlotPixels()
#include "scene/qel.h"

CRGBA Couleur(const CVector2& uv, int slot) {
  CRGBA white;
  white.Init(1, 1, 1, 1);
  const TexturePixels t = SlotPixels(&Scene, slot);
  if (!t.Pixels) return white;
  const float fu = uv.x - floorf(uv.x), fv = uv.y - floorf(uv.y);
  const float fx = (float)t.Width * fu, fy = (float)t.Height * fv;
  if (!(fx >= 0 && fx < (float)t.Width && fy >= 0 && fy < (float)t.Height)) return white;
  const int x = (int)fx, y = (int)fy;
  if (x >= t.Width || y >= t.Height) return white;
  const unsigned char* p = t.Pixels + 4 * ((size_t)x + (size_t)t.Width * y);
  CRGBA c;
  c.Init(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
  return c;
}

namespace {

bool Usable(const CObject3D* o) { return o && o->nVertices >= 0 && (o->nVertices == 0 || o->Vertices); }

// Each face's mean corner colour on its three vertices, which get tag 1.
void ColourVertices(CObject3D* obj) {
  for (int i = 0; i < obj->nVertices; ++i) {
    obj->Vertices[i].tag = 0;
    obj->Vertices[i].flags = -1;
  }
  for (int f = 0; f < obj->nFaces; ++f) {
    const CFace& F = obj->Faces[f];
    if (!FaceCornersValid(*obj, F)) continue;
    CVertex* v[3] = {&obj->Vertices[F.v0], &obj->Vertices[F.v1], &obj->Vertices[F.v2]};
    CRGBA sum;
    sum.Init(0, 0, 0, 0);
    for (CVertex* x : v) {
      x->Diffuse = Couleur(x->Map, F.nT);
      sum.r += x->Diffuse.r, sum.g += x->Diffuse.g, sum.b += x->Diffuse.b, sum.a += x->Diffuse.a;
    }
    const float third = 1.0f / 3.0f;
    for (CVertex* x : v) {
      x->Diffuse.Init(sum.r * third, sum.g * third, sum.b * third, sum.a * third);
      x->tag = 1;
    }
  }
}

int Byte(float c) { return c >= 0 && c <= 1 ? (int)(c * 255) : c > 1 ? 255 : 0; }

}  // namespace

int Colorie(CObject3D* obj) {
  if (!Usable(obj)) return 7;
  ColourVertices(obj);
  int counts[8] = {0};
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (!v.tag) continue;
    const int k = Colori(Byte(v.Diffuse.r), Byte(v.Diffuse.g), Byte(v.Diffuse.b));
    v.flags = (short)k;
    ++counts[k];
  }
  int best = 7;
  for (int k = 6; k >= 1; --k)
    if (counts[k] > counts[best]) best = k;
  return counts[0] > counts[best] ? 0 : best;
}

int Intensity(CObject3D* obj) {
  if (!Usable(obj)) return 0;
  ColourVertices(obj);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (v.tag) v.flags = (short)((3 * Byte(v.Diffuse.r) + 6 * Byte(v.Diffuse.g) + Byte(v.Diffuse.b)) / 640);
  }
  return 0;
}
