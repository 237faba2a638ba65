// Light-map baking of one world object: for each light-map index seven layers
// (the on/off combinations of the three switchable lights, with the three
// always-on lights and the ambient) and a direction map, texel by texel, with
// shadows from the lights' shadow trees sampled 2 x 2 per texel.
#include <math.h>    // Required for: sqrtf()
#include <stdlib.h>  // Required for: malloc(), calloc(), free()
#include <string.h>  // Required for: memset()

#include "foundation/matrix.h"
#include "foundation/text.h"       // Required for: str_cmp_match()
#include "mesh/object/object3d.h"  // Required for: SIZE_LIGHTMAPS
#include "render/api.h"
#include "scene/lighting/bounds.h"
#include "scene/lighting/lightbsp.h"
#include "scene/lighting/lightmapshadows.h"
#include "scene/qel.h"
#include "world/vegetal.h"

using namespace scenebounds;

LightmapShadowSampler LightmapShadowSource;

namespace {

const int kDayLight = -666;

struct Rgb {
  float r, g, b;
};

enum SlotKind { kEmpty, kPoint, kDay };

struct Slot {
  SlotKind kind;
  const CLight3D* light;
  const CBSPLight* tree;  // null: lit everywhere
  unsigned char* mask;    // 2S x 2S, light-map shadows only
};

float Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

unsigned char Byte(float v) {
  const float m = v < 1.0f ? v : 1.0f;
  return m > 0.0f ? (unsigned char)(int)(m * 255.0f) : 0;
}

unsigned char DirectionByte(float v) {
  const float b = v;
  return b >= 255.0f ? 255 : b > 0.0f ? (unsigned char)(int)b : 0;
}

// The segment a-b against e's faces (world positions as Calculate left them),
// read-only: the first face in order that it crosses gives the meeting point.
bool Meets(const CObject3D* e, const CVector& a, const CVector& b, CVector& hit) {
  const CVector d = b - a;
  const int nv = Vertices(e);
  for (int f = 0; f < Faces(e); ++f) {
    const CFace& face = e->Faces[f];
    if (face.v0 < 0 || face.v0 >= nv || face.v1 < 0 || face.v1 >= nv || face.v2 < 0 || face.v2 >= nv) continue;
    const CVector p0 = e->Vertices[face.v0].Calc, e1 = e->Vertices[face.v1].Calc - p0,
                  e2 = e->Vertices[face.v2].Calc - p0;
    CVector h, q;
    h.cross(d, e2);
    const float det = Dot(e1, h);
    if (fabsf(det) < 1e-12f) continue;
    const float inv = 1.0f / det;
    const CVector s = a - p0;
    const float u = Dot(s, h) * inv;
    if (u < 0.0f || u > 1.0f) continue;
    q.cross(s, e1);
    const float v = Dot(d, q) * inv;
    if (v < 0.0f || u + v > 1.0f) continue;
    const float t = Dot(e2, q) * inv;
    if (t < 0.0f || t > 1.0f) continue;
    hit = a + t * d;
    return true;
  }
  return false;
}

// The day-light colour seen at p through e, with e's matrices already computed.
Rgb Emitance(const QEL* q, const CObject3D* e, const CVector& p) {
  Rgb c = {0, 0, 0};
  const CVector end = e->Coo - 100.0f * q->DayLightVector;
  CVector hit;
  if (!Meets(e, p, end, hit)) return c;
  const int nv = Vertices(e);
  for (int f = 0; f < Faces(e); ++f) {
    const CFace& face = e->Faces[f];
    if (face.nT < 0 || face.nT >= SCENE_SLOTS) continue;
    const TextureSlot& t = q->Textures[face.nT];
    if (!t.Present || t.TextureKind != 2 || !t.Pixels || t.Width < 1 || t.Height < 1) continue;
    if (face.v0 < 0 || face.v0 >= nv || face.v1 < 0 || face.v1 >= nv || face.v2 < 0 || face.v2 >= nv) continue;
    const CVertex &a = e->Vertices[face.v0], &b = e->Vertices[face.v1], &d = e->Vertices[face.v2];
    CMatrix rows;
    rows.Id();
    const CVector r[3] = {a.Calc, b.Calc, d.Calc};
    for (int k = 0; k < 3; ++k) {
      rows.m[4 * k] = r[k].x;
      rows.m[4 * k + 1] = r[k].y;
      rows.m[4 * k + 2] = r[k].z;
    }
    if (fabsf(rows.Determinant3x3()) < 1e-20f) continue;
    CMatrix inverse;
    inverse.Inverse3x3(rows.Transpose());
    inverse.m[12] = inverse.m[13] = inverse.m[14] = 0;
    const CVector w = hit * inverse;
    const float sum = w.x + w.y + w.z;
    if (!(fabsf(sum) > 0.0f)) continue;
    const float u = (w.x * a.Map.x + w.y * b.Map.x + w.z * d.Map.x) / sum;
    const float v = (w.x * a.Map.y + w.y * b.Map.y + w.z * d.Map.y) / sum;
    if (!(fabsf(u) < 1e6f) || !(fabsf(v) < 1e6f)) continue;
    const int column = modulo((int)((float)t.Width * u), t.Width), row = modulo((int)((float)t.Height * v), t.Height);
    const unsigned char* texel = t.Pixels + 4 * ((size_t)row * (size_t)t.Width + (size_t)column);
    c = {texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f};
  }
  return c;
}

Rgb AmbientOf(const QEL* q, const CObject3D* o, bool shadows, bool underwater) {
  const CRGBA& a = q->Ambient;
  const CRGBA& s = q->AmbientSecond;
  const Rgb none = {0, 0, 0}, first = {a.r, a.g, a.b}, second = {s.r, s.g, s.b};
  if (shadows) return underwater ? none : o->Status != 0 ? first : second;
  if (underwater) return o->Status == 2 ? none : second;
  return o->Status == 2 ? first : second;
}

}  // namespace

void QEL::BoxVegetal(CVegetal* v) {
  if (!v) return;
  CVector lo = {10000000.0f, 10000000.0f, 10000000.0f}, hi = {-10000000.0f, -10000000.0f, -10000000.0f};
  const int meshes = v->params ? v->params->levels + 1 : 0;
  for (int m = 0; m < meshes && m < VEGETAL_LEVELS; ++m) {
    const CObject3D* o = v->objects[m];
    for (int k = 0; k < Vertices(o); ++k) {
      const CVector p = 1.5f * o->Vertices[k].Stok + v->position;
      lo.Init(p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z);
      hi.Init(p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z);
    }
  }
  v->boxMin = lo;
  v->boxMax = hi;
  v->boxCentre = 0.5f * (lo + hi);
  v->boxFlag = 1;
}

CObject3D* QEL::CubeVegetal(CVegetal* v) {
  if (!v) return nullptr;
  CVector lo = {10000000.0f, 10000000.0f, 10000000.0f}, hi = {-10000000.0f, -10000000.0f, -10000000.0f};
  const int meshes = v->params ? v->params->levels + 1 : 0;
  bool any = false;
  for (int m = 0; m < meshes && m < VEGETAL_LEVELS; ++m) {
    const CObject3D* o = v->objects[m];
    for (int k = 0; k < Vertices(o); ++k) {
      const CVector p = 1.05f * o->Vertices[k].Stok;
      lo.Init(p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z);
      hi.Init(p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z);
      any = true;
    }
  }
  if (!any) lo = hi = CVector{0, 0, 0};
  CObject3D* box = new CObject3D;
  box->CubeWorld(lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
  box->Coo = v->position;
  return box;
}

void QEL::CalcLightingEmitance(CObject3D* e, CVector p, float* r, float* g, float* b) {
  if (r) *r = 0;
  if (g) *g = 0;
  if (b) *b = 0;
  if (!e) return;
  e->Calculate();
  const Rgb c = Emitance(this, e, p);
  if (r) *r = c.r;
  if (g) *g = c.g;
  if (b) *b = c.b;
}

void QEL::PrepareLightmapWorkers() {
  for (int k = 0; k < nbVegetals && k < SCENE_OBJECTS; ++k)
    for (CVegetal* v : {Vegetals[k].Near, Vegetals[k].Far})
      if (v && !v->boxFlag) BoxVegetal(v);
  for (int e = 0; e < WorldCount(this); ++e)
    if (World[e] && World[e]->EnvPhysic) World[e]->Calculate();
}

bool QEL::BakeLightmapIndex(int i, int t, int n, unsigned char* images[8]) {
  const int S = SIZE_LIGHTMAPS;
  if (i < 0 || i >= SCENE_OBJECTS || !World[i] || !WorldLightmapRecords[i] || S < 2 || S > 4096) return false;
  if (n < 1 || n > WorldLightGroup[i][1] || t >= SCENE_THREADS) return false;
  const CObject3D* o = World[i];
  const CVector* rec = WorldLightmapRecords[i] + 6 * (size_t)n;
  const bool shadows = ShadowsInLightmaps != 0;
  const int used = SingleLight ? 1 : 6;
  const bool underwater = str_cmp_match(o->Name, "UNDERWATER") == 1;

  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot);
  M.Translation(o->Coo);
  const CMatrix Rot = M.Transform();

  const CVector P0 = rec[0], EA = rec[1] - rec[0], EB = rec[2] - rec[0], J = rec[4], K = rec[5];
  CVector N = rec[3] * Rot;
  if (o->Status != 0) N.neg();
  const float sign = J.x * K.y - J.y * K.x > 0.0f ? 1.0f : -1.0f;
  const float lenA = EA.Norme(), lenB = EB.Norme();

  // Slots: a light number the table does not hold is empty; one without a
  // shadow tree is lit everywhere.
  Slot slots[6] = {};
  const int lights = Renderer ? (Renderer->lightCount < RENDER_LIGHTS ? Renderer->lightCount : RENDER_LIGHTS) : 0;
  const size_t side = 2 * (size_t)S, cells = side * side;
  unsigned char* masks = shadows ? (unsigned char*)malloc(cells * (size_t)used) : nullptr;
  if (shadows && !masks) return false;
  const LightmapShadowSampler sampler = LightmapShadowSource;
  for (int j = 0; j < used; ++j) {
    const int v = o->Properties[j];
    Slot& s = slots[j];
    if (v >= 0 && v < lights) {
      s.kind = kPoint;
      s.light = &Renderer->lights[v];
      s.tree = v < SCENE_LIGHTS ? (t >= 0 ? LightBSPCopies[t][v] : BSPLights[v]) : nullptr;
    } else if (v == kDayLight) {
      s.kind = kDay;
      s.tree = t >= 0 ? DayLightBSPCopies[t] : BSPDayLight;
    }
    if (!shadows) continue;
    s.mask = masks + cells * (size_t)j;
    memset(s.mask, 0, cells);
    if (s.kind == kEmpty) continue;
    for (size_t l = 0; l < side; ++l)
      for (size_t k = 0; k < side; ++k) {
        const float fk = (float)k / (float)side, fl = (float)l / (float)side;
        const CVector local = {P0.x + fk * EA.x + fl * EB.x, P0.y + fk * EA.y + fl * EB.y,
                               P0.z + fk * EA.z + fl * EB.z};
        const CVector p = local * M;
        const bool seen = sampler.lit ? sampler.lit(sampler.context, t, v, p) : !s.tree || s.tree->Lighted(p);
        s.mask[l * side + k] = seen ? 255 : 0;
      }
  }

  const Rgb G = AmbientOf(this, o, shadows, underwater);
  const CVector D = DayLightVector;
  const float dLen = D.Norme();
  const CVector Dn = dLen > 0.0f ? CVector{D.x / dLen, D.y / dLen, D.z / dLen} : CVector{0, 0, 0};
  const CRGBA& dayColour = underwater ? UnderwaterColor : DayLightColor;
  const float R = LightFadeRadius;
  const float span = (float)(S - 1);

  for (int r = 0; r < S; ++r)
    for (int c = 0; c < S; ++c) {
      const float fr = (float)r / span, fc = (float)c / span;
      const CVector local = {P0.x + fr * EB.x + fc * EA.x, P0.y + fr * EB.y + fc * EA.y, P0.z + fr * EB.z + fc * EA.z};
      const CVector p = local * M;
      CVector acc = {0, 0, 1};
      Rgb C[6] = {};
      for (int j = 0; j < used; ++j) {
        const Slot& s = slots[j];
        if (s.kind == kEmpty) continue;
        float lit = 1.0f;
        if (shadows) {
          const unsigned char* m = s.mask + 2 * (size_t)r * side + 2 * (size_t)c;
          lit = (float)(m[0] + m[1] + m[side] + m[side + 1]) / 1020.0f;
        }
        if (s.kind == kPoint) {
          const CLight3D& L3 = *s.light;
          const CVector L = {L3.pos[0] - p.x, L3.pos[1] - p.y, L3.pos[2] - p.z};
          const float d2 = L.x * L.x + L.y * L.y + L.z * L.z;
          const float len = sqrtf(d2);
          const float d = d2 < 1.1754944e-38f ? 0.0f : len;
          const CVector Ln = len > 0.0f ? CVector{L.x / len, L.y / len, L.z / len} : CVector{0, 0, 0};
          const float cosine = Dot(N, Ln);
          float a = 0.0f;
          if (!(d > L3.range)) a = cosine > 0.0f ? 1.0f / (L3.attenuation * d * attenuationScale) : 0.0f;
          if (d > 0.7f * R) a = d >= R ? 0.0f : a * (1.0f - sqrtf((d - 0.7f * R) / (0.3f * R)));
          if (cosine > 0.0f) {
            C[j] = {L3.color[0] * cosine, L3.color[1] * cosine, L3.color[2] * cosine};
            if (shadows) C[j] = {C[j].r * lit, C[j].g * lit, C[j].b * lit};
            C[j] = {C[j].r * a, C[j].g * a, C[j].b * a};
          }
          CVector dir = {sign * Dot(Ln, EA) / lenA, Dot(Ln, EB) / lenB, cosine};
          dir.Normalise();
          if (dir.z >= 0.0f) {
            const float w = shadows ? 5.0f * lit / sqrtf(d) : 1.0f;
            acc += w * dir;
          }
        } else {
          const float facing = Dot(N, D);
          if (!(facing > 0.0f)) {
            const float lambda = -facing;
            const CVector dir = {sign * -Dot(Dn, EA) / lenA, -Dot(Dn, EB) / lenB, lambda};
            if (shadows) {
              C[j] = {dayColour.r * lit * lambda, dayColour.g * lit * lambda, dayColour.b * lit * lambda};
              acc += lit * dir;
            } else {
              C[j] = {dayColour.r * lambda, dayColour.g * lambda, dayColour.b * lambda};
              acc += dir;
            }
          }
          if (shadows)
            for (int e = 0; e < WorldCount(this); ++e)
              if (World[e] && World[e]->EnvPhysic) C[j] = Emitance(this, World[e], p);
        }
      }
      const size_t at = 4 * ((size_t)r * (size_t)S + (size_t)c);
      for (int m = 1; m <= 7; ++m) {
        Rgb v = G;
        if (SingleLight) {
          if (m & 1) v = {v.r + C[0].r, v.g + C[0].g, v.b + C[0].b};
        } else {
          for (int b = 0; b < 3; ++b)
            if (m & (1 << b)) v = {v.r + C[b].r, v.g + C[b].g, v.b + C[b].b};
          for (int b = 3; b < 6; ++b) v = {v.r + C[b].r, v.g + C[b].g, v.b + C[b].b};
        }
        unsigned char* out = images[m == 1 ? 0 : m] + at;
        out[0] = Byte(v.r);
        out[1] = Byte(v.g);
        out[2] = Byte(v.b);
        out[3] = 255;
      }
      acc.Normalise();
      unsigned char* out = images[1] + at;
      out[0] = DirectionByte(128.0f - 127.0f * acc.x);
      out[1] = DirectionByte(128.0f - 127.0f * acc.y);
      out[2] = DirectionByte(128.0f + 127.0f * acc.z);
      out[3] = 128;
    }
  free(masks);
  return true;
}

namespace {

// The eight full-size images of one object, in one block; null without memory.
unsigned char* Images(unsigned char* images[8]) {
  const size_t one = (size_t)SIZE_LIGHTMAPS * (size_t)SIZE_LIGHTMAPS * 4;
  unsigned char* block = SIZE_LIGHTMAPS >= 2 ? (unsigned char*)malloc(one * 8) : nullptr;
  for (int j = 0; j < 8; ++j) images[j] = block ? block + one * (size_t)j : nullptr;
  return block;
}

}  // namespace

// A set whose images could not be made keeps its numbers: the upload fills it
// with the ambient colour.
void QEL::CreateLightmapWorldObject2(int t, int i) {
  if (i < 0 || i >= SCENE_OBJECTS || !World[i]) return;
  CObject3D* o = World[i];
  o->Properties[6] = o->Properties[7] = o->Properties[8] = 0;
  if (WorldLightingMode[i] == 1) return;
  unsigned char* images[8];
  unsigned char* block = Images(images);
  for (int n = 1; n <= WorldLightGroup[i][1]; ++n) {
    const bool baked = block && BakeLightmapIndex(i, t, n, images);
    FinishLightmapSet(i, n, baked ? images : nullptr, false);
  }
  free(block);
  delete[] WorldLightmapRecords[i];
  WorldLightmapRecords[i] = nullptr;
}

void QEL::CreateLightmapWorldObject(int i) {
  if (i < 0 || i >= SCENE_OBJECTS || !World[i]) return;
  CObject3D* o = World[i];
  o->Properties[6] = o->Properties[7] = o->Properties[8] = 0;
  if (WorldLightingMode[i] == 1 || Faces(o) == 0) return;
  PrepareLightmapWorkers();
  delete[] WorldLightmapRecords[i];
  WorldLightmapRecords[i] = o->CalculateLightmapCoordinates(1);
  int h = 0;
  if (WorldLightmapRecords[i])
    for (int f = 0; f < Faces(o); ++f)
      if (o->Faces[f].tag > h) h = o->Faces[f].tag;
  WorldLightGroup[i][1] = h;
  unsigned char* images[8];
  unsigned char* block = Images(images);
  for (int n = 1; n <= h; ++n) {
    const bool baked = block && BakeLightmapIndex(i, -1, n, images);
    FinishLightmapSet(i, n, baked ? images : nullptr, true);
  }
  free(block);
  delete[] WorldLightmapRecords[i];
  WorldLightmapRecords[i] = nullptr;
}
