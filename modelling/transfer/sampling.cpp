// Face weights and samplers, texel writers, face flood fills, the rim list of
// unfinished regions, the bit set and the growth pass.
#include "modelling/transfer/sampling.h"

#include <math.h>    // Required for: floor, fmod, isfinite, NAN
#include <stdint.h>  // Required for: int64_t
#include <stdlib.h>  // Required for: realloc, free

#include <vector>

#include "image/imagedata.h"
#include "mesh/object/object3d.h"

int* MapCoordFaces = nullptr;
int nbMapCoordFaces = 0;

namespace sampling_detail {

int gMapCoordCapacity = 0;

bool SampledFace(const CObject3D* obj, int face) {
  return obj && obj->Faces && obj->Vertices && face >= 0 && face < obj->nFaces &&
         FaceCornersValid(*obj, obj->Faces[face]);
}

bool NeighbourIn(const CObject3D* obj, int n) { return n >= 0 && n < obj->nFaces; }

CVector2 NanPair() {
  CVector2 m;
  m.Init(NAN, NAN);
  return m;
}

// Mapping at p with the weights from Calc (or Stok) positions; the largest weight in *wmax.
CVector2 MapAt(CObject3D* obj, int face, const CVector& p, bool stok, float* wmax) {
  if (!SampledFace(obj, face)) {
    if (wmax) *wmax = NAN;
    return NanPair();
  }
  const CFace& f = obj->Faces[face];
  const CVertex* v[3] = {&obj->Vertices[f.v0], &obj->Vertices[f.v1], &obj->Vertices[f.v2]};
  float w[3];
  FaceWeights(stok ? v[0]->Stok : v[0]->Calc, stok ? v[1]->Stok : v[1]->Calc, stok ? v[2]->Stok : v[2]->Calc, p, w);
  CVector2 m;
  m.Init(w[0] * v[0]->Map.x + w[1] * v[1]->Map.x + w[2] * v[2]->Map.x,
         w[0] * v[0]->Map.y + w[1] * v[1]->Map.y + w[2] * v[2]->Map.y);
  if (wmax) {
    float b = w[0];
    if (w[1] > b) b = w[1];
    if (w[2] > b) b = w[2];
    *wmax = b;
  }
  return m;
}

// The texel under a mapping, -1 when there is none: white for the samplers.
int64_t TexelAt(const TexturePixels& t, const CVector2& m) {
  if (!t.Pixels || t.Width < 1 || t.Height < 1) return -1;
  if (!isfinite(m.x) || !isfinite(m.y)) return -1;
  const float fu = (float)t.Width * (m.x - floorf(m.x));
  const float fv = (float)t.Height * (m.y - floorf(m.y));
  if (!(fu >= 0.0f) || !(fv >= 0.0f) || fu >= (float)t.Width || fv >= (float)t.Height) return -1;
  const int x = (int)fu, y = (int)fv;
  if (x >= t.Width || y >= t.Height) return -1;
  return (int64_t)x + (int64_t)t.Width * y;
}

const TexturePixels* SlotOf(CObject3D* obj, int face, const TexturePixels* slots, int nbSlots) {
  if (!SampledFace(obj, face) || !slots) return nullptr;
  const int nT = obj->Faces[face].nT;
  return nT >= 0 && nT < nbSlots ? &slots[nT] : nullptr;
}

int64_t SampleTexel(CObject3D* obj, int face, const CVector& p, bool stok, const TexturePixels* tex) {
  if (!tex || !SampledFace(obj, face)) return -1;
  return TexelAt(*tex, MapAt(obj, face, p, stok, nullptr));
}

int ColourOf(CObject3D* obj, int face, const CVector& p, const TexturePixels* t) {
  const int64_t i = SampleTexel(obj, face, p, false, t);
  if (i < 0) return 0xFFFFFF;
  const unsigned char* px = t->Pixels + 4 * i;
  return (px[0] << 16) | (px[1] << 8) | px[2];
}

void BytesOf(CObject3D* obj, int face, const CVector& p, const TexturePixels* t, int& r, int& g, int& b) {
  const int64_t i = SampleTexel(obj, face, p, true, t);
  if (i < 0) {
    r = g = b = 255;
    return;
  }
  const unsigned char* px = t->Pixels + 4 * i;
  r = px[0];
  g = px[1];
  b = px[2];
}

// A wrapped texel coordinate: (trunc(size c) + 16 size) mod size down to -16
// sizes, by floor below; -1 for a non-finite one.
int WrapCoord(float c, int size) {
  const float t = (float)size * c;
  if (!isfinite(t)) return -1;
  const double lo = -16.0 * size;
  if ((double)t >= lo && (double)t < 2147483647.0 + lo) return (int)(((int64_t)(int)t + 16 * (int64_t)size) % size);
  double m = fmod(floor((double)t), (double)size);
  if (m < 0) m += size;
  return (int)m;
}

unsigned char ChannelByte(float c) {
  const double v = (double)c * 255.0;
  if (!(fabs(v) < 9.0e18)) return 0;
  return (unsigned char)((int64_t)v & 0xFF);
}

void WriteTexel(unsigned char* px, const CRGBA& c) {
  px[0] = ChannelByte(c.r);
  px[1] = ChannelByte(c.g);
  px[2] = ChannelByte(c.b);
  px[3] = 255;
}

void WriteAt(unsigned char* pixels, int w, int h, const CRGBA& c, float u, float v) {
  if (!pixels || w < 1 || h < 1) return;
  const int x = WrapCoord(u, w), y = WrapCoord(v, h);
  if (x < 0 || y < 0) return;
  WriteTexel(pixels + 4 * ((int64_t)x + (int64_t)w * y), c);
}

// Depth-first like the recursive fill: every existing neighbour is pushed (last
// first) and judged when it is popped.
template <class Finished>
void RimFill(CObject3D* obj, int face, Finished finished) {
  if (!obj || !obj->Faces || face < 0 || face >= obj->nFaces) return;
  std::vector<int> stack(1, face);
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    CFace& f = obj->Faces[i];
    if (finished(i)) {
      AddMapCoordFace(i);
      f.tag = 1;
      continue;
    }
    if (f.tag != 0) continue;
    f.tag = 1;
    const int n[3] = {f.f01, f.f12, f.f20};
    for (int k = 2; k >= 0; --k)
      if (NeighbourIn(obj, n[k])) stack.push_back(n[k]);
  }
}

}  // namespace sampling_detail

using namespace sampling_detail;

bool FaceWeights(const CVector& c0, const CVector& c1, const CVector& c2, const CVector& p, float w[3]) {
  // p = w M with M's rows c0, c1, c2: w = p M^-1, M^-1 from the cofactors.
  const double m[3][3] = {{c0.x, c0.y, c0.z}, {c1.x, c1.y, c1.z}, {c2.x, c2.y, c2.z}};
  double inv[3][3];
  inv[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  inv[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  inv[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  inv[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  inv[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  inv[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  inv[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  inv[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  inv[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  const double det = m[0][0] * inv[0][0] + m[0][1] * inv[1][0] + m[0][2] * inv[2][0];
  const double q[3] = {p.x, p.y, p.z};
  double r[3];
  for (int j = 0; j < 3; ++j) r[j] = q[0] * inv[0][j] + q[1] * inv[1][j] + q[2] * inv[2][j];
  // The determinant cancels in the normalisation.
  const double s = r[0] + r[1] + r[2];
  if (det == 0.0 || s == 0.0 || !isfinite(det) || !isfinite(s)) {
    w[0] = w[1] = w[2] = NAN;
    return false;
  }
  bool ok = true;
  for (int j = 0; j < 3; ++j) {
    w[j] = (float)(r[j] / s);
    ok = ok && isfinite(w[j]);
  }
  return ok;
}

CVector2 FaceMapCoord(CObject3D* obj, int face, CVector& p) { return MapAt(obj, face, p, false, nullptr); }

CVector2 FaceMapCoordRemap(CObject3D* obj, int face, CVector& p, float* out) {
  float wmax = 0;
  const CVector2 m = MapAt(obj, face, p, false, &wmax);
  if (out) *out = wmax;
  return m;
}

int FaceColorie(CObject3D* obj, int face, CVector p, const TexturePixels* slots, int nbSlots) {
  return ColourOf(obj, face, p, SlotOf(obj, face, slots, nbSlots));
}

void FaceColorieStok(CObject3D* obj, int face, CVector p, const TexturePixels* slots, int nbSlots, int& r, int& g,
                     int& b) {
  BytesOf(obj, face, p, SlotOf(obj, face, slots, nbSlots), r, g, b);
}

int FaceColorie(CObject3D* obj, int face, CVector p, const TexturePixels& tex) { return ColourOf(obj, face, p, &tex); }

void FaceColorieStok(CObject3D* obj, int face, CVector p, const TexturePixels& tex, int& r, int& g, int& b) {
  BytesOf(obj, face, p, &tex, r, g, b);
}

void SetTex(TexturePixels& tex, CRGBA& colour, CVector2& mapping) {
  WriteAt(tex.Pixels, tex.Width, tex.Height, colour, mapping.x, mapping.y);
}

void SetTex(TexturePixels& tex, CRGBA& colour, UCVector2& mapping) {
  WriteAt(tex.Pixels, tex.Width, tex.Height, colour, mapping.x, mapping.y);
}

void SetTex(IMAGE_DATAS* image, CRGBA& colour, CVector2& mapping) {
  if (!image) return;
  WriteAt(image->data, image->width, image->height, colour, mapping.x, mapping.y);
}

void SetCol(char* rgba, int nbPixels, int i, CRGBA colour) {
  if (!rgba || i < 0 || i >= nbPixels) return;
  WriteTexel((unsigned char*)rgba + 4 * (int64_t)i, colour);
}

void TagCloseToCloseFacesN(CObject3D* obj, int face, int tag, float cosLimit) {
  if (!obj || !obj->Faces || face < 0 || face >= obj->nFaces || tag == 0) return;
  std::vector<int> stack(1, face);
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    CFace& f = obj->Faces[i];
    if (f.tag != 0) continue;
    f.tag = tag;
    const int n[3] = {f.f01, f.f12, f.f20};
    for (int k = 2; k >= 0; --k)
      if (NeighbourIn(obj, n[k]) && f.Norm.dot(obj->Faces[n[k]].Norm) > cosLimit) stack.push_back(n[k]);
  }
}

CVector NormalPlane(CObject3D* obj, int tag) {
  CVector n{0, 0, 0};
  for (int i = 0; obj && obj->Faces && i < obj->nFaces; ++i)
    if (obj->Faces[i].tag == tag) n += obj->Faces[i].Norm;
  n.Normalise();
  return n;
}

CVector NormalPlane2(CObject3D* obj, int tag) { return NormalPlane(obj, tag); }

int TagSelectingFacesCloseNear(CObject3D* obj) {
  if (!obj || !obj->Faces || obj->nFaces <= 0) return 1;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  int n = 1;
  for (int i = 0; i < obj->nFaces; ++i) {
    if (obj->Faces[i].tag != 0) continue;
    obj->TagCloseToCloseFaces2(i, i, n);
    obj->Faces[i].tag = n;
    ++n;
  }
  return n;
}

bool AddMapCoordFace(int face) {
  if (nbMapCoordFaces < 0) nbMapCoordFaces = 0;
  if (nbMapCoordFaces >= gMapCoordCapacity) {
    if (gMapCoordCapacity > (1 << 29)) return false;
    const int cap = gMapCoordCapacity < 8192 ? 8192 : 2 * gMapCoordCapacity;
    int* grown = (int*)realloc(MapCoordFaces, sizeof(int) * (size_t)cap);
    if (!grown) return false;
    MapCoordFaces = grown;
    gMapCoordCapacity = cap;
  }
  MapCoordFaces[nbMapCoordFaces++] = face;
  return true;
}

void FreeMapCoordFaces() {
  free(MapCoordFaces);
  MapCoordFaces = nullptr;
  nbMapCoordFaces = 0;
  gMapCoordCapacity = 0;
}

void TagCloseFaceMapCoord(CObject3D* obj, int face) {
  RimFill(obj, face, [obj](int i) { return obj->Faces[i].tag3 != 0; });
}

void TagCloseFaceMapCoord(CObject3D* obj, int face, const short* remapped) {
  if (!remapped) return;
  RimFill(obj, face, [remapped](int i) { return remapped[i] != 0; });
}

int HASHGET(unsigned char* bits, int x, int y, int n) {
  if (x < 0 || y < 0 || n < 0 || !bits) return 0;
  const int64_t i = (int64_t)y * n + x;
  if (i > (int64_t)n * n) return 666;
  return (bits[i >> 3] >> (i & 7)) & 1;
}

void HASHSET(unsigned char* bits, int x, int y, int n) {
  if (x < 0 || y < 0 || n < 0 || !bits) return;
  const int64_t i = (int64_t)y * n + x;
  if (i > (int64_t)n * n) return;
  bits[i >> 3] |= (unsigned char)(1u << (i & 7));
}

void Propagation(CVector2* grid, int w, int h) {
  if (!grid || w <= 2 || h <= 2) return;
  auto at = [grid, w](int x, int y) -> CVector2& { return grid[(int64_t)y * w + x]; };
  for (int x = 1; x <= w - 2; ++x)
    for (int y = 1; y <= h - 2; ++y) {
      const CVector2 c = at(x, y);
      if (!(c.x > -555.0f)) continue;
      const int nx[4] = {x - 1, x + 1, x, x};
      const int ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        CVector2& d = at(nx[k], ny[k]);
        if (d.x < -555.0f) d = c;
      }
    }
}
