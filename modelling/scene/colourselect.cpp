// Texel colours and alpha of the scene's texture slots under an object's
// mapping, and the face selection grown by colour likeness.
#include "modelling/scene/colourselect.h"

#include <math.h>  // Required for: floor(), floorf(), fmod()

#include "mesh/object/object3d.h"
#include "scene/qel.h"

bool FaceTheSameColorStrict = true;

namespace {

const int WHITE = 0xFFFFFF;

const TextureSlot* SlotPixels(int slot) {
  if (slot < 0 || slot >= SCENE_SLOTS) return nullptr;
  const TextureSlot& t = Scene.Textures[slot];
  return t.Present && t.Pixels && t.Width > 0 && t.Height > 0 ? &t : nullptr;
}

int Colour(const TextureSlot& t, int x, int y) {
  const unsigned char* p = t.Pixels + ((size_t)y * (size_t)t.Width + (size_t)x) * 4;
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

// The texel of a face sample along an axis of n texels: trunc(c n + 100 n)
// modulo n, taken as a true modulo so that the tiling holds below -100 and past
// the int range.
int SampleTexel(float c, int n) {
  const float s = c * (float)n + 100.0f * (float)n;
  if (!(s == s)) return 0;
  const double x = floor((double)s);
  if (x > 1e15 || x < -1e15) return 0;
  double m = fmod(x, (double)n);
  if (m < 0) m += n;
  const int i = (int)m;
  return i < 0 ? 0 : i >= n ? n - 1 : i;
}

// The distinct colours of a face's 16 samples (at most 16), in the order met.
int FaceColours(const CObject3D& o, const CFace& f, const TextureSlot& t, int* out) {
  const CVector2 A = o.Vertices[f.v0].Map, B = o.Vertices[f.v1].Map, C = o.Vertices[f.v2].Map;
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    const CVector2 E = A + (B - A) * (i / 3.0f), F = A + (C - A) * (i / 3.0f);
    for (int j = 0; j < 4; ++j) {
      const CVector2 s = E + (F - E) * (j / 3.0f);
      const int c = Colour(t, SampleTexel(s.x, t.Width), SampleTexel(s.y, t.Height));
      int k = 0;
      while (k < n && out[k] != c) ++k;
      if (k == n) out[n++] = c;
    }
  }
  return n;
}

bool FaceOk(const CObject3D& o, int face) {
  return face >= 0 && face < o.nFaces && FaceCornersValid(o, o.Faces[face]);
}

}  // namespace

int ColorMapping(int slot, CVector2 mapping) {
  const TextureSlot* t = SlotPixels(slot);
  if (!t) return WHITE;
  const float u = mapping.x, v = mapping.y;
  if (!(u - u == 0.0f) || !(v - v == 0.0f)) return WHITE;
  // u - floor(u) is u - trunc(u) for u >= 0 and the true modulo below; a
  // coordinate just below an integer may round up to the next texel row.
  int x = (int)((float)t->Width * (u - floorf(u)));
  int y = (int)((float)t->Height * (v - floorf(v)));
  if (x >= t->Width) x = t->Width - 1;
  if (y >= t->Height) y = t->Height - 1;
  if (x < 0 || y < 0) return WHITE;
  return Colour(*t, x, y);
}

bool ObjectWithAlpha(CObject3D* obj) {
  if (!obj || !obj->Faces) return false;
  bool seen[SCENE_SLOTS] = {};
  for (int i = 0; i < obj->nFaces; ++i) {
    const int s = obj->Faces[i].nT;
    if (s < 0 || s >= SCENE_SLOTS || seen[s]) continue;
    seen[s] = true;
    const TextureSlot* t = SlotPixels(s);
    if (!t) continue;
    const size_t n = (size_t)t->Width * (size_t)t->Height;
    for (size_t k = 0; k < n; ++k)
      if (t->Pixels[k * 4 + 3] < 250) return true;
  }
  return false;
}

void COLORDATA::Add(int colour) {
  if (seen.empty()) seen.assign((size_t)1 << 18, 0);
  const unsigned k = (unsigned)colour & 0xFFFFFF;
  if ((seen[k >> 6] >> (k & 63)) & 1) return;
  seen[k >> 6] |= 1ULL << (k & 63);
  colours.push_back(colour);
  alikeTolerance = -1;
}

// The table holds one bit per colour of the 24-bit cube: set when the colour lies
// within the tolerance (sum of channel distances) of a listed colour.
bool COLORDATA::Alike(int colour, int tolerance) {
  if (alikeTolerance != tolerance) {
    alike.assign((size_t)1 << 18, 0);
    for (int c : colours) {
      const int r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
      for (int dr = -tolerance; dr <= tolerance; ++dr) {
        const int rr = r + dr;
        if (rr < 0 || rr > 255) continue;
        const int left = tolerance - (dr < 0 ? -dr : dr);
        for (int dg = -left; dg <= left; ++dg) {
          const int gg = g + dg;
          if (gg < 0 || gg > 255) continue;
          const int rest = left - (dg < 0 ? -dg : dg);
          for (int db = -rest; db <= rest; ++db) {
            const int bb = b + db;
            if (bb < 0 || bb > 255) continue;
            const unsigned k = (unsigned)(rr | (gg << 8) | (bb << 16));
            alike[k >> 6] |= 1ULL << (k & 63);
          }
        }
      }
    }
    alikeTolerance = tolerance;
  }
  const unsigned k = (unsigned)colour & 0xFFFFFF;
  return (alike[k >> 6] >> (k & 63)) & 1;
}

bool _FaceTheSameColorCD(CObject3D* obj, int face, COLORDATA* seeds, int normals, CVector& n) {
  if (!obj || !seeds || !FaceOk(*obj, face)) return false;
  const CFace& f = obj->Faces[face];
  const TextureSlot* t = SlotPixels(f.nT);
  if (!t) return false;
  int colours[16];
  const int count = FaceColours(*obj, f, *t, colours);
  const int tolerance = FaceTheSameColorStrict ? 3 : 7;
  bool found = false;
  for (int i = 0; i < count && !found; ++i) found = seeds->Alike(colours[i], tolerance);
  if (!found) return false;
  if (normals == 1) return f.Norm.x * n.x + f.Norm.y * n.y + f.Norm.z * n.z > 0.7f;
  return true;
}

bool FaceTheSameColorCD(CObject3D* obj, int face, COLORDATA* seeds, int normals, CVector& n) {
  if (!_FaceTheSameColorCD(obj, face, seeds, normals, n)) return false;
  const CFace& f = obj->Faces[face];
  for (int k : {f.f01, f.f12, f.f20})
    if (k >= 0 && !_FaceTheSameColorCD(obj, k, seeds, normals, n)) return false;
  return true;
}

void recursFaceTheSameColorCD(CObject3D* obj, int s, COLORDATA* seeds, int normals, CVector& n) {
  if (!obj || s < 0 || s >= obj->nFaces || obj->Faces[s].tag != 0) return;
  CFace* F = obj->Faces;
  const int nf = obj->nFaces;
  F[s].tag = 1;
  for (int d = 1;; ++d) {
    bool progress = false;
    for (int i = 0; i < nf; ++i) {
      if (F[i].tag != d) continue;
      for (int k : {F[i].f01, F[i].f12, F[i].f20}) {
        if (k < 0 || k >= nf || F[k].tag != 0) continue;
        if (FaceTheSameColorCD(obj, k, seeds, normals, n)) {
          F[k].tag = d + 1;
          progress = true;
        }
      }
    }
    if (!progress) break;
  }
  for (int i = 0; i < nf; ++i)
    if (F[i].tag > 0) F[i].tag = 1;
}

void SelectColouredBasic(CObject3D* obj, int normals, int whole, int partial) {
  if (!obj || obj->nFaces <= 0 || !obj->Faces || !AllFaceCornersValid(*obj)) return;
  COLORDATA seeds;
  CVector sum{0, 0, 0};
  int seedCount = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (f.tag2 == 0) continue;
    const TextureSlot* t = SlotPixels(f.nT);
    if (!t) continue;
    int colours[16];
    const int count = FaceColours(*obj, f, *t, colours);
    for (int k = 0; k < count; ++k) seeds.Add(colours[k]);
    sum += f.Norm;
    ++seedCount;
  }
  if (seedCount == 0) return;
  CVector n = sum;
  n.Normalise();
  FaceTheSameColorStrict = partial == 0;

  obj->SetF012Near();
  CFace* F = obj->Faces;
  for (int i = 0; i < obj->nFaces; ++i) F[i].tag = 0;
  if (whole == 0) {
    for (int i = 0; i < obj->nFaces; ++i)
      if (F[i].tag2 != 0 && F[i].tag == 0 && SlotPixels(F[i].nT))
        recursFaceTheSameColorCD(obj, i, &seeds, normals, n);
  } else {
    for (int i = 0; i < obj->nFaces; ++i)
      if (FaceTheSameColorCD(obj, i, &seeds, normals, n)) F[i].tag = 1;
  }
  for (int i = 0; i < obj->nFaces; ++i)
    if (F[i].tag != 0) F[i].tag2 = 1;
}

void SelectColoured(CObject3D* obj, int whole, int partial) { SelectColouredBasic(obj, 0, whole, partial); }

void SelectColouredNorm(CObject3D* obj, int whole, int partial) { SelectColouredBasic(obj, 1, whole, partial); }
